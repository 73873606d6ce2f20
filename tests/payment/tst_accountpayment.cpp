// The other-account and takeaway-platform dialogs: the account buttons and tiles, choosing and
// clearing a choice, prefilling from an existing line, the check of 确定, the line they build,
// platform icons and the takeaway amount field.
#include "core/resources.h"
#include "payment/POS_Dlg_Payment_Other.h"
#include "payment/POS_Dlg_Payment_Takeout.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace PaymentFixtures;

namespace {

// Builds a shop detail whose account list starts with one CASH account and then holds count
// accounts of the given type, with ids counting up from 9001 and labels 账户0, 账户1 and so on. For
// example, count 7 gives ids 9001 to 9007. The leading CASH entry makes the dialogs skip kinds
// other than their own, so button 0 must map to 9001 and not to 6001.
QJsonObject detailWithAccounts(const QString &type, int count)
{
    QJsonArray accounts { account("6001", "CASH", "现金") };
    for (int i = 0; i < count; ++i)
        accounts.append(account(QString::number(9001 + i), type, QStringLiteral("账户%1").arg(i)));
    QJsonObject detail = shopDetail();
    detail.insert("shopAccountList", accounts);
    return detail;
}

// Returns the cell of each item in the dialog's "gridLayout", in the layout's item order, as
// QPoint(column, row), so x is the column. Spans are read but dropped.
QList<QPoint> gridPositions(QWidget *dialog)
{
    auto *grid = dialog->findChild<QGridLayout *>("gridLayout");
    QList<QPoint> positions;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        positions << QPoint(column, row);
    }
    return positions;
}

// A missing button is named in the test log, and the null still goes back to the caller. Callers
// either dereference it or go through click(), which turns the null into a recorded failure.
QPushButton *button(QWidget *dialog, const QString &name)
{
    auto *found = dialog->findChild<QPushButton *>(name);
    if (!found)
        qWarning("no button %s", qPrintable(name));
    return found;
}

// QVERIFY in this helper records the failure and returns from the helper only, so the calling test
// is marked failed while its later steps still run.
void click(QWidget *dialog, const QString &name)
{
    QPushButton *target = button(dialog, name);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

// Builds a line as a dialog would hand one back: type and payment method are the same string, the
// amount is 30 yuan (shown as "30.00"), and the summary is 午餐. The prefill and unchecking tests
// start from it.
PaymentLineCreateRequest existingLine(const QString &type, const QString &accountId)
{
    PaymentLineCreateRequest line;
    line.setType(type);
    line.setPaymentMethod(type);
    line.setCapitalAccountId(accountId);
    line.setAmount(Money::fromYuan(30.0));
    line.setSummary(QStringLiteral("午餐"));
    return line;
}

// Sets only the amount, with no type or account, so the dialog opens with nothing chosen and an
// empty remark.
PaymentLineCreateRequest newLine(double amount)
{
    PaymentLineCreateRequest line;
    line.setAmount(Money::fromYuan(amount));
    return line;
}

// createPaymentLine of either account dialog.
PaymentLineCreateRequest build(QDialog *dialog, bool takeout)
{
    // QDialog has no createPaymentLine, so the flag chooses the class to cast to. The flag must
    // match the dialog's real type, because static_cast does not check it.
    return takeout ? static_cast<POS_Dlg_Payment_Takeout *>(dialog)->createPaymentLine()
                   : static_cast<POS_Dlg_Payment_Other *>(dialog)->createPaymentLine();
}

// Gives the line's parameter names as a sorted list, so that they can be compared with the sorted
// literal lists in the tests.
QStringList keys(const PaymentLineCreateRequest &line)
{
    QStringList names = line.params.keys();
    names.sort();
    return names;
}

} // namespace

class TestAccountPayment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { posInitResources(); }
    // Each test starts from the shared fixture detail; tests that need other accounts call
    // useDetail again before they construct a dialog, since the tests expect the account buttons
    // to exist right after construction, with no open() needed.
    void init() { useDetail(shopDetail()); }
    void cleanup() { DialogDriver::reset(); }

    // Seven accounts fill the five columns of row 0 and then wrap to row 1. Each button is a fixed
    // 120x60, can be checked, takes no focus and carries its whole account object.
    void otherButtonsInRowsOfFive()
    {
        useDetail(detailWithAccounts("OTHER", 7));
        POS_Dlg_Payment_Other dialog(newLine(0));
        dialog.open();
        // Read as (column, row): {4, 0} is the fifth button, the last one in row 0, and {0, 1} is
        // the sixth, which starts row 1.
        QCOMPARE(gridPositions(&dialog),
            (QList<QPoint> {
                { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 0, 1 }, { 1, 1 } }));
        QPushButton *first = button(&dialog, "btn_account_0");
        QCOMPARE(first->text(), QStringLiteral("账户0"));
        QCOMPARE(first->size(), QSize(120, 60));
        QVERIFY(first->isCheckable());
        // Qt::NoFocus keeps keyboard focus on the amount or remark field when an account button is
        // clicked.
        QCOMPARE(first->focusPolicy(), Qt::NoFocus);
        // The property holds the account object itself. Button 0 holds 9001 and not the leading
        // CASH account 6001, which shows that the list is filtered by type before the buttons are
        // numbered.
        QCOMPARE(first->property("PROPERTY_JSONOBJECT").toJsonObject(),
            account("9001", "OTHER", "账户0"));
    }

    // Six takeaway accounts give six grid items. The first four take columns 1 to 4 of row 0, cell
    // (0, 0) holds no item, and the fifth and sixth wrap to columns 0 and 1 of row 1.
    void takeoutTilesFromTheSecondColumn()
    {
        useDetail(detailWithAccounts("TAKEOUT", 6));
        POS_Dlg_Payment_Takeout dialog(newLine(0));
        dialog.open();
        QCOMPARE(gridPositions(&dialog),
            (QList<QPoint> { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 0, 1 }, { 1, 1 } }));
        auto *tile = dialog.findChild<QLabel *>("lbl_platform_0");
        QCOMPARE(tile->size(), QSize(110, 110));
        QCOMPARE(tile->property("PROPERTY_JSONOBJECT").toJsonObject(),
            account("9001", "TAKEOUT", "账户0"));
        // The button sits inside its 110x110 tile label and not in the grid, so the grid holds one
        // item per account.
        QCOMPARE(button(&dialog, "btn_platform_0")->parentWidget(), tile);
    }

    // Only the shop's accounts of the dialog's kind, in list order.
    void accountsOfTheKind()
    {
        // No open() is called, so this relies on the buttons being built in the constructor. The
        // fixture is expected to hold exactly two OTHER accounts, which is why btn_account_2 must
        // be absent.
        POS_Dlg_Payment_Other other(newLine(0));
        QCOMPARE(button(&other, "btn_account_0")->text(), QStringLiteral("挂账"));
        QCOMPARE(button(&other, "btn_account_1")->text(), QStringLiteral("员工餐"));
        QVERIFY(!other.findChild<QPushButton *>("btn_account_2"));

        POS_Dlg_Payment_Takeout takeout(newLine(0));
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << button(&takeout, QStringLiteral("btn_platform_%1").arg(i))->toolTip();
        QCOMPARE(names, (QStringList { "美团账户", "饿了么账户", "自营外卖" }));
        QVERIFY(!takeout.findChild<QPushButton *>("btn_platform_3"));
    }

    // A second click on the checked account clears the choice, so no account is left checked. The
    // fixture's first OTHER account is 7101, which is what the last build must carry.
    void otherChoiceClearedByClickingAgain()
    {
        POS_Dlg_Payment_Other dialog(newLine(0));
        dialog.open();
        QPushButton *a = button(&dialog, "btn_account_0");
        QPushButton *b = button(&dialog, "btn_account_1");
        click(&dialog, "btn_account_0");
        QVERIFY(a->isChecked());
        // Checking button 1 while button 0 is checked unchecks button 0, so at most one account is
        // ever chosen.
        click(&dialog, "btn_account_1");
        QVERIFY(!a->isChecked());
        QVERIFY(b->isChecked());
        click(&dialog, "btn_account_1");
        QVERIFY(!b->isChecked());
        QVERIFY(!a->isChecked());
        click(&dialog, "btn_account_0");
        QVERIFY(a->isChecked());
        QCOMPARE(dialog.createPaymentLine().getCapitalAccountId(), QStringLiteral("7101"));
    }

    // The check mark of a takeaway tile is shown only while that tile's button is checked. The
    // second fixture platform is 7202, and clearing the choice leaves the built line with no
    // capital account id.
    void takeoutChoiceShowsTheMarkAndClears()
    {
        POS_Dlg_Payment_Takeout dialog(newLine(0));
        dialog.open();
        QPushButton *first = button(&dialog, "btn_platform_0");
        QPushButton *second = button(&dialog, "btn_platform_1");
        auto *firstMark = dialog.findChild<QLabel *>("lbl_mark_0");
        auto *secondMark = dialog.findChild<QLabel *>("lbl_mark_1");
        // The mark starts at x 76 and is 34 wide, and 76 + 34 = 110, so it sits flush in the
        // top-right corner of the 110x110 tile.
        QCOMPARE(firstMark->geometry(), QRect(76, 0, 34, 34));
        // isVisible needs the dialog shown, which is why open() comes first; the mark stays hidden
        // until its tile is chosen.
        QVERIFY(!firstMark->isVisible());

        click(&dialog, "btn_platform_0");
        QVERIFY(first->isChecked());
        QVERIFY(firstMark->isVisible());
        click(&dialog, "btn_platform_1");
        QVERIFY(!first->isChecked());
        QVERIFY(!firstMark->isVisible());
        QVERIFY(secondMark->isVisible());
        QCOMPARE(dialog.createPaymentLine().getCapitalAccountId(), QStringLiteral("7202"));
        click(&dialog, "btn_platform_1");
        QVERIFY(!second->isChecked());
        QVERIFY(!secondMark->isVisible());
        QVERIFY(!dialog.createPaymentLine().hasCapitalAccountId());
    }

    // An existing line: its account checked, amount and remark shown; 确定 accepts at once and the
    // line comes back the same.
    void existingLineAcceptedAtOnce_data()
    {
        QTest::addColumn<bool>("takeout");
        QTest::newRow("other") << false;
        QTest::newRow("takeout") << true;
    }
    // The dialog is held as a QDialog so that one body serves both kinds. The ids 7202 and 7102
    // are the second fixture account of each kind, so a checked btn_*_1 shows that the prefill
    // matches the account by id and not by position 0.
    void existingLineAcceptedAtOnce()
    {
        QFETCH(bool, takeout);
        const QString type = takeout ? "TAKEOUT" : "OTHER";
        const QString id = takeout ? "7202" : "7102";
        std::unique_ptr<QDialog> dialog;
        if (takeout)
            dialog.reset(new POS_Dlg_Payment_Takeout(existingLine(type, id)));
        else
            dialog.reset(new POS_Dlg_Payment_Other(existingLine(type, id)));
        // The spy is attached before open() so that no finished signal can be missed.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->open();
        QCOMPARE(dialog->findChild<QLineEdit *>("ldt_pay")->text(), QStringLiteral("30.00"));
        QCOMPARE(dialog->findChild<QLineEdit *>("ldt_summary")->text(), QStringLiteral("午餐"));
        const QString chosen = takeout ? "btn_platform_1" : "btn_account_1";
        QVERIFY(button(dialog.get(), chosen)->isChecked());

        // No message answer is prepared, because with an account already chosen 确定 must accept
        // straight away without a prompt. A result of 1 is QDialog::Accepted.
        click(dialog.get(), "btn_enter");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        const PaymentLineCreateRequest line = build(dialog.get(), takeout);
        // The request method is set whatever the dialog kind or the choice; linesWithoutChoice
        // checks that it stays set even when the params are empty.
        QCOMPARE(line.method, QStringLiteral("api.retail.paymentLine.create"));
        QCOMPARE(line.getCapitalAccountId(), id);
        QCOMPARE(line.getAmount(), 30.0);
        QCOMPARE(line.getSummary(), QStringLiteral("午餐"));
        QCOMPARE(line.getType(), type);
        QCOMPARE(line.getPaymentMethod(), type);
    }

    // Unchecking the account of an existing line still accepts (the line handed in had one); the
    // built line has no account, so the checkout drops it.
    void existingLineUnchecked()
    {
        POS_Dlg_Payment_Other other(existingLine("OTHER", "7101"));
        QSignalSpy otherFinished(&other, &QDialog::finished);
        other.open();
        // 7101 is the fixture's first OTHER account, so this click clears the prefilled choice
        // instead of moving it.
        click(&other, "btn_account_0");
        click(&other, "btn_enter");
        QCOMPARE(otherFinished.count(), 1);
        QCOMPARE(otherFinished.at(0).at(0).toInt(), 1);
        // With no account chosen, an other-account line carries no params at all, while the
        // takeaway line below keeps every key except capitalAccountId.
        QCOMPARE(other.createPaymentLine().params, QJsonObject());

        POS_Dlg_Payment_Takeout takeout(existingLine("TAKEOUT", "7201"));
        QSignalSpy takeoutFinished(&takeout, &QDialog::finished);
        takeout.open();
        click(&takeout, "btn_platform_0");
        click(&takeout, "btn_enter");
        QCOMPARE(takeoutFinished.count(), 1);
        QCOMPARE(keys(takeout.createPaymentLine()),
            (QStringList { "amount", "paymentMethod", "summary", "type" }));
    }

    void newLineNeedsAnAccount_data()
    {
        QTest::addColumn<bool>("takeout");
        QTest::newRow("other") << false;
        QTest::newRow("takeout") << true;
    }
    // A new 25.5 line is shown as "25.50", with an empty remark and no account checked. Pressing
    // 确定 then raises a message and leaves the dialog open; once an account is chosen, 确定 accepts
    // with 1.
    void newLineNeedsAnAccount()
    {
        QFETCH(bool, takeout);
        std::unique_ptr<QDialog> dialog;
        if (takeout)
            dialog.reset(new POS_Dlg_Payment_Takeout(newLine(25.5)));
        else
            dialog.reset(new POS_Dlg_Payment_Other(newLine(25.5)));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->open();
        QCOMPARE(dialog->findChild<QLineEdit *>("ldt_pay")->text(), QStringLiteral("25.50"));
        QCOMPARE(dialog->findChild<QLineEdit *>("ldt_summary")->text(), QString());
        for (QPushButton *choice : dialog->findChildren<QPushButton *>()) {
            if (choice->isCheckable())
                QVERIFY(!choice->isChecked());
        }

        // The answer is armed before the click, because the message comes up while the click is
        // being handled. Afterwards it holds the title, text and visible buttons of the box it
        // answered.
        auto answer = DialogDriver::answerMessage();
        click(dialog.get(), "btn_enter");
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, QStringLiteral("错误"));
        QCOMPARE(answer->text, QStringLiteral("请选择资金账户!"));
        // The box must have no btn_no, so it is a one-button notice and not a question.
        QVERIFY(!answer->visibleButtons.contains("btn_no"));
        QCOMPARE(finished.count(), 0);
        // Without an account the dialog neither finishes nor hides, so the cashier can still pick
        // an account and press 确定 again.
        QVERIFY(dialog->isVisible());

        click(dialog.get(), takeout ? "btn_platform_0" : "btn_account_0");
        click(dialog.get(), "btn_enter");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
    }

    // The keys of the built line: "summary" empty for another account, absent for a takeaway
    // platform when the remark is blank.
    void createdLines_data()
    {
        QTest::addColumn<bool>("takeout");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("summary");
        // The two expected key sets differ only in "summary": the other-account line always
        // carries it, while the takeaway line drops it when the trimmed remark is empty.
        const QStringList all { "amount", "capitalAccountId", "paymentMethod", "summary", "type" };
        const QStringList noSummary { "amount", "capitalAccountId", "paymentMethod", "type" };
        // The remark is trimmed: "  外送  " is stored as "外送".
        QTest::newRow("other, remark") << false << "12.5"
                                       << "  外送  " << all << 12.5 << "外送";
        QTest::newRow("other, blank remark") << false << "12.5"
                                             << "   " << all << 12.5 << "";
        QTest::newRow("other, amount not a number") << false << "abc"
                                                    << "" << all << 0.0 << "";
        // "1e3" would be 1000 under a general float parse. The expected 0 shows that the
        // other-account amount is read only as a plain decimal, and that any text that fails to
        // parse gives 0.
        QTest::newRow("other, exponent is not an amount") << false << "1e3"
                                                          << "" << all << 0.0 << "";
        QTest::newRow("takeout, remark") << true << "12.5"
                                         << " 外送 " << all << 12.5 << "外送";
        QTest::newRow("takeout, blank remark") << true << "12.5"
                                               << "   " << noSummary << 12.5 << "";
        QTest::newRow("takeout, empty amount") << true << ""
                                               << "" << noSummary << 0.0 << "";
        // "12." gets past the takeaway field's pattern while typing and builds an amount of 12.0.
        QTest::newRow("takeout, trailing point") << true << "12."
                                                 << "" << noSummary << 12.0 << "";
    }
    void createdLines()
    {
        QFETCH(bool, takeout);
        QFETCH(QString, amountText);
        QFETCH(QString, remark);
        QFETCH(QStringList, keys);
        QFETCH(double, amount);
        QFETCH(QString, summary);
        std::unique_ptr<QDialog> dialog;
        if (takeout)
            dialog.reset(new POS_Dlg_Payment_Takeout(newLine(0)));
        else
            dialog.reset(new POS_Dlg_Payment_Other(newLine(0)));
        dialog->open();
        QCOMPARE(dialog->findChild<QLineEdit *>("ldt_pay")->text(), QString());
        auto *pay = dialog->findChild<QLineEdit *>("ldt_pay");
        QTest::keyClicks(pay, amountText);
        // Before any build, this confirms that the field's pattern let the whole text through, so
        // each row's amount really comes from amountText.
        QCOMPARE(pay->text(), amountText);
        typeText(dialog->findChild<QLineEdit *>("ldt_summary"), remark);
        click(dialog.get(), takeout ? "btn_platform_0" : "btn_account_0");

        const PaymentLineCreateRequest line = build(dialog.get(), takeout);
        // The :: prefix reaches the helper in the anonymous namespace, because the QStringList
        // keys fetched above hides it.
        QCOMPARE(::keys(line), keys);
        QCOMPARE(line.getAmount(), amount);
        QCOMPARE(line.getSummary(), summary);
        QCOMPARE(line.getCapitalAccountId(), takeout ? QStringLiteral("7201") : "7101");
        QCOMPARE(line.getType(), takeout ? QStringLiteral("TAKEOUT") : "OTHER");
        QCOMPARE(line.getPaymentMethod(), line.getType());
        // Building the line changes nothing in the dialog: a second build is the same.
        QCOMPARE(build(dialog.get(), takeout).params, line.params);
    }

    // With no account chosen, an other-account line holds nothing; a takeaway line holds its kind.
    void linesWithoutChoice()
    {
        // Both dialogs get an amount of 5. Only the takeaway line keeps it (5.0) with no account
        // chosen, while the other-account line's params stay empty even though its method is still
        // set.
        POS_Dlg_Payment_Other other(newLine(5));
        QCOMPARE(other.createPaymentLine().params, QJsonObject());
        QCOMPARE(other.createPaymentLine().method, QStringLiteral("api.retail.paymentLine.create"));
        POS_Dlg_Payment_Takeout takeout(newLine(5));
        QCOMPARE(
            keys(takeout.createPaymentLine()), (QStringList { "amount", "paymentMethod", "type" }));
        QCOMPARE(takeout.createPaymentLine().getAmount(), 5.0);
    }

    // Each known code maps to its own picture under base. An unknown code, an empty code, a code
    // in another letter case, or an account with no link to any takeaway entry all fall back to
    // the 其他外卖 picture.
    void platformIcons_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("icon");
        const QString base = QStringLiteral(":/takeout/Resource/takeout/");
        const QList<QPair<QString, QString>> codes { { "eleme", "饿了么" }, { "baidu", "百度外卖" },
            { "meituan", "美团外卖" }, { "koubei", "口碑" }, { "waimaichaoren", "外卖超人" },
            { "pailequ", "派乐趣" }, { "daojia", "京东到家" }, { "dianwoba", "点我吧" },
            { "dianping", "大众点评" } };
        for (const auto &code : codes)
            QTest::newRow(qPrintable(code.first))
                << code.first << true << base + code.second + ".png";
        QTest::newRow("unknown code") << "ubereats" << true << base + "其他外卖.png";
        QTest::newRow("empty code") << "" << true << base + "其他外卖.png";
        QTest::newRow("code is case-sensitive") << "Meituan" << true << base + "其他外卖.png";
        QTest::newRow("no link") << "meituan" << false << base + "其他外卖.png";
    }
    // The expected icon comes from a chain of lookups: the tile's account 7301, then its
    // capitalAccountList item, then that item's takeoutId, then the takeoutList entry with that
    // id, and finally that entry's code. The extra entries 8100 and 7300 show that each lookup
    // matches by id and not by list position. Without a link, only 7300 points at 8101, so 7301
    // finds no item and gets the fallback picture even though 8101's code is known.
    void platformIcons()
    {
        QFETCH(QString, code);
        QFETCH(bool, linked);
        QFETCH(QString, icon);
        QJsonObject detail = shopDetail();
        detail.insert("shopAccountList", QJsonArray { account("7301", "TAKEOUT", "平台账户") });
        detail.insert("takeoutList",
            QJsonArray { QJsonObject { { "id", "8100" }, { "code", "other" } },
                QJsonObject { { "id", "8101" }, { "code", code } } });
        if (linked)
            detail.insert("capitalAccountList",
                QJsonArray { QJsonObject { { "id", "7300" }, { "takeoutId", "8100" } },
                    QJsonObject { { "id", "7301" }, { "takeoutId", "8101" } } });
        else
            detail.insert("capitalAccountList",
                QJsonArray { QJsonObject { { "id", "7300" }, { "takeoutId", "8101" } } });
        useDetail(detail);

        POS_Dlg_Payment_Takeout dialog(newLine(0));
        if (linked)
            QCOMPARE(dialog.iconPath(code), icon);
        auto *tile = dialog.findChild<QLabel *>("lbl_platform_0");
        QVERIFY(tile);
        const QImage expected = QPixmap(icon).toImage();
        // If the expected image were null, comparing it with an empty tile pixmap could pass, so
        // the resource must load.
        QVERIFY2(!expected.isNull(), qPrintable(icon));
        QCOMPARE(tile->pixmap(Qt::ReturnByValue).toImage(), expected);
        QVERIFY(tile->hasScaledContents());
        QCOMPARE(button(&dialog, "btn_platform_0")->text(), QStringLiteral("平台账户"));
    }

    // The fixture's tiles: meituan, eleme and the account without a link.
    void fixtureTiles()
    {
        // The fixture's three takeaway accounts are expected to lead to meituan, to eleme and to
        // no link, in that order.
        POS_Dlg_Payment_Takeout dialog(newLine(0));
        const QString base = QStringLiteral(":/takeout/Resource/takeout/");
        const QStringList icons { base + "美团外卖.png", base + "饿了么.png",
            base + "其他外卖.png" };
        for (int i = 0; i < icons.size(); ++i) {
            auto *tile = dialog.findChild<QLabel *>(QStringLiteral("lbl_platform_%1").arg(i));
            QCOMPARE(tile->pixmap(Qt::ReturnByValue).toImage(), QPixmap(icons.at(i)).toImage());
        }
        // The icons are not all alike, so the comparisons above tell them apart.
        QVERIFY(QPixmap(icons.at(0)).toImage() != QPixmap(icons.at(2)).toImage());
        QVERIFY(QPixmap(icons.at(0)).toImage() != QPixmap(icons.at(1)).toImage());
    }

    // In the fixture's capital accounts, 7201 links to 8001, 7202 links to 8002 and 7203 has no
    // link. An unknown or empty id gives an item whose takeoutId is empty.
    void findLinks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("takeoutId");
        QTest::newRow("first link") << "7201"
                                    << "8001";
        QTest::newRow("second link") << "7202"
                                     << "8002";
        QTest::newRow("no link") << "7203"
                                 << "";
        QTest::newRow("empty id") << ""
                                  << "";
    }
    void findLinks()
    {
        QFETCH(QString, id);
        QFETCH(QString, takeoutId);
        QCOMPARE(findCapitalAccountListItem(shopDetail(), id).getTakeoutId(), takeoutId);
        // A detail with no capitalAccountList gives an item with an empty json instead of a
        // failure.
        QCOMPARE(findCapitalAccountListItem(QJsonObject(), id).json, QJsonObject());
    }

    // Each row is what the takeaway field keeps after each key is typed one by one. For example,
    // "01" keeps "0" because a digit after a leading zero is refused, "1.234" stops at "1.23", the
    // eleventh integer digit is dropped, and letters and the minus sign are refused while the
    // digits around them still get in.
    void takeoutAmountPattern_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.5") << "0.5"
                             << "0.5";
        QTest::newRow("12. while typing") << "12."
                                          << "12.";
        QTest::newRow("12.34") << "12.34"
                               << "12.34";
        QTest::newRow("ten integer digits") << "1234567890"
                                            << "1234567890";
        QTest::newRow("digit after a leading zero") << "01"
                                                    << "0";
        QTest::newRow("third decimal") << "1.234"
                                       << "1.23";
        QTest::newRow("eleventh integer digit") << "12345678901"
                                                << "1234567890";
        QTest::newRow("letters") << "a1b"
                                 << "1";
        QTest::newRow("minus") << "-5"
                               << "5";
    }
    void takeoutAmountPattern()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        POS_Dlg_Payment_Takeout dialog(newLine(0));
        dialog.open();
        auto *pay = dialog.findChild<QLineEdit *>("ldt_pay");
        // keyClicks sends one key at a time, so each refused character is dropped on its own and
        // the later characters are still tried.
        QTest::keyClicks(pay, typed);
        QCOMPARE(pay->text(), shown);

        // The other-account field takes any text.
        POS_Dlg_Payment_Other other(newLine(0));
        other.open();
        auto *otherPay = other.findChild<QLineEdit *>("ldt_pay");
        QTest::keyClicks(otherPay, typed);
        QCOMPARE(otherPay->text(), typed);
    }

    void elidedCaptions_data()
    {
        QTest::addColumn<bool>("takeout");
        QTest::addColumn<int>("width");
        QTest::newRow("other") << false << 110;
        QTest::newRow("takeout") << true << 80;
    }
    // The long name must be cut to fit the width (110 for other accounts, 80 for takeaway), end in
    // U+2026, keep a true prefix of the name, and keep the full name in the tool tip. A short name
    // is shown as it is.
    void elidedCaptions()
    {
        QFETCH(bool, takeout);
        QFETCH(int, width);
        const QString longName = QStringLiteral("这是一个名字非常非常非常长的资金账户");
        const QString type = takeout ? "TAKEOUT" : "OTHER";
        QJsonObject detail = shopDetail();
        detail.insert("shopAccountList",
            QJsonArray { account("7401", type, longName), account("7402", type, "短") });
        useDetail(detail);
        std::unique_ptr<QDialog> dialog;
        if (takeout)
            dialog.reset(new POS_Dlg_Payment_Takeout(newLine(0)));
        else
            dialog.reset(new POS_Dlg_Payment_Other(newLine(0)));
        const QString prefix = takeout ? "btn_platform_" : "btn_account_";
        QPushButton *longButton = button(dialog.get(), prefix + "0");
        QPushButton *shortButton = button(dialog.get(), prefix + "1");

        QVERIFY(longButton->text() != longName);
        QVERIFY(longButton->text().endsWith(QChar(0x2026)));
        // chopped(1) removes the trailing ellipsis, leaving the part of the name that must start
        // longName.
        QVERIFY(longName.startsWith(longButton->text().chopped(1)));
        QVERIFY(QFontMetrics(longButton->font()).horizontalAdvance(longButton->text()) <= width);
        QCOMPARE(longButton->toolTip(), longName);
        QCOMPARE(shortButton->text(), QStringLiteral("短"));
        QCOMPARE(shortButton->toolTip(), QStringLiteral("短"));
    }

    // The 返回 and close buttons end the dialog with -1, which differs from Escape's 0, the value
    // QDialog::reject gives. Enter on the amount field accepts with 1, because the existing line
    // already has its account chosen.
    void endings_data()
    {
        QTest::addColumn<bool>("takeout");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        for (const bool takeout : { false, true }) {
            const char *kind = takeout ? "takeout" : "other";
            QTest::addRow("%s 返回", kind) << takeout << "btn_cancel" << -1;
            QTest::addRow("%s close", kind) << takeout << "btn_close" << -1;
            QTest::addRow("%s Escape", kind) << takeout << "Escape" << 0;
            QTest::addRow("%s Enter on the amount", kind) << takeout << "Enter" << 1;
        }
    }
    void endings()
    {
        QFETCH(bool, takeout);
        QFETCH(QString, how);
        QFETCH(int, result);
        std::unique_ptr<QDialog> dialog;
        // An existing line is used so that Enter accepts without raising the missing-account
        // message.
        if (takeout)
            dialog.reset(new POS_Dlg_Payment_Takeout(existingLine("TAKEOUT", "7201")));
        else
            dialog.reset(new POS_Dlg_Payment_Other(existingLine("OTHER", "7101")));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->open();
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(dialog->findChild<QLabel *>("lbl_name")->text(),
            takeout ? QStringLiteral("外卖平台") : QStringLiteral("其它资金账户"));
        auto *pay = dialog->findChild<QLineEdit *>("ldt_pay");
        // The key is sent to the amount field, so Escape and Return are handled as they arrive
        // from that field.
        if (how == "Escape") {
            QTest::keyClick(pay, Qt::Key_Escape);
        } else if (how == "Enter") {
            QTest::keyClick(pay, Qt::Key_Return);
        } else {
            click(dialog.get(), how);
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
    }
};

POS_TEST_APP_MAIN(TestAccountPayment)

#include "tst_accountpayment.moc"
