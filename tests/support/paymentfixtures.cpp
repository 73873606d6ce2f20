/*
 * Builds the JSON terminal record the payment dialogs read, and drives dialogs through their named
 * children with simulated mouse clicks and key events. Helpers that check a child with QVERIFY2
 * return early on failure and leave the test marked failed, while the caller keeps running.
 * answerMessageUnderCover hands its result back through a shared flag that is filled when the box
 * opens.
 */
#include "support/paymentfixtures.h"

#include "dialogs/POS_Dlg_Message.h"
#include "session/POS_App.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace PaymentFixtures {

QJsonObject account(const QString &capitalAccountId, const QString &type, const QString &name)
{
    // The id is written both as "id" and as "capitalAccountId".
    return QJsonObject { { "id", capitalAccountId }, { "capitalAccountId", capitalAccountId },
        { "capitalAccountType", type }, { "capitalAccountName", name } };
}

QJsonObject shopDetail()
{
    // Kinds alternate in the list, so the accounts of one kind are not adjacent; only 7201 and
    // 7202 get a platform link below.
    const QJsonArray accounts { account("6001", "CASH", "现金"), account("7001", "MALL", "商场卡A"),
        account("7101", "OTHER", "挂账"), account("7201", "TAKEOUT", "美团账户"),
        account("7002", "MALL", "商场卡B"), account("7202", "TAKEOUT", "饿了么账户"),
        account("7102", "OTHER", "员工餐"), account("7203", "TAKEOUT", "自营外卖") };
    const QJsonArray links { QJsonObject { { "id", "7201" }, { "takeoutId", "8001" } },
        QJsonObject { { "id", "7202" }, { "takeoutId", "8002" } } };
    const QJsonArray platforms { QJsonObject { { "id", "8001" }, { "code", "meituan" } },
        QJsonObject { { "id", "8002" }, { "code", "eleme" } } };
    return QJsonObject { { "pos", QJsonObject { { "id", "1201" } } },
        { "shopAccountList", accounts }, { "capitalAccountList", links },
        { "takeoutList", platforms } };
}

void useDetail(const QJsonObject &detail)
{
    POS_App::instance()->setPosDetail(PosDetail(detail));
}

QString labelText(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

void clickChild(QWidget *dialog, const char *name)
{
    auto *widget = dialog->findChild<QWidget *>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
    QTest::mouseClick(widget, Qt::LeftButton);
}

CoveredMessage answerMessageUnderCover(QWidget *dialog)
{
    CoveredMessage message;
    message.covered = std::make_shared<bool>(false);
    // A QPointer turns null if the dialog is destroyed before the box shows, which leaves covered
    // false.
    QPointer<QWidget> owner(dialog);
    message.answer = DialogDriver::onModal<POS_Dlg_Message>(
        [owner, covered = message.covered](POS_Dlg_Message *box, DialogDriver::Answer &answer) {
            // The cover counts only when it is visible, has exactly the dialog's rect and carries
            // this exact style sheet text.
            const auto *cover = owner ? owner->findChild<QLabel *>("lbl_cover") : nullptr;
            *covered = cover && cover->isVisible() && cover->geometry() == owner->rect()
                && cover->styleSheet() == "background-color: rgba(50, 50, 50,50);";
            answer.title = box->findChild<QLabel *>("lbl_title")->text();
            answer.text = box->findChild<QLabel *>("lbl_content")->text();
            DialogDriver::clickButton(box, "btn_yes", answer);
        });
    return message;
}

void pressKeys(QWidget *dialog, const QString &script)
{
    static const QMap<QString, QString> names { { "00", "btn_num00" }, { ".", "btn_dot" },
        { "<", "btn_Backspace" }, { "C", "btn_reset" }, { "E", "btn_enter" },
        { "X", "btn_cancel" } };
    const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        // Tokens missing from the map become "btn_num" plus the token: "C 1 2 . 5" presses
        // btn_reset, btn_num1, btn_num2, btn_dot, btn_num5.
        const QString name = names.value(token, QStringLiteral("btn_num") + token);
        auto *button = dialog->findChild<QPushButton *>(name);
        // A missing button stops the remaining keys of the script.
        QVERIFY2(button, qPrintable(QStringLiteral("no key button ") + name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void typeText(QWidget *field, const QString &text)
{
    QVERIFY2(field, "no field to type into");
    // Each character goes as the key event's text with Key_unknown, so characters with no key
    // code, Chinese ones included, still arrive.
    for (const QChar character : text)
        QTest::sendKeyEvent(
            QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

void addVouchers(
    QWidget *dialog, const QString &remark, const QList<QPair<QString, QString>> &vouchers)
{
    typeText(dialog->findChild<QLineEdit *>(QStringLiteral("ledt_summary")), remark);
    for (const auto &voucher : vouchers) {
        // The amount field is clicked first so the keypad types into it, and "C " clears it: a
        // value of "5 0" becomes "C 5 0".
        clickChild(dialog, "ledt_amount");
        pressKeys(dialog, QStringLiteral("C ") + voucher.second);
        clickChild(dialog, "ledt_group_code");
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("ledt_group_code")), voucher.first);
        clickChild(dialog, "btn_add");
    }
    clickChild(dialog, "btn_finish");
}

} // namespace PaymentFixtures
