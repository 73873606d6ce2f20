// The button-grid chooser, driven as a cashier would: touches on the choice buttons, then 确定,
// 返回, the close button or Escape; and the order-channel and other-account choices built on it.
#include "checkout/POS_Dlg_Select.h"
#include "checkout/POS_Dlg_Select_OrderChannel.h"
#include "checkout/POS_Dlg_Select_Other_Payment.h"
#include "core/resources.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The chooser buttons in grid order.
QList<QPushButton *> choiceButtons(QWidget *dialog)
{
    // Walks the items of the layout named gridLayout in layout order and keeps those whose widget
    // is a push button; if the dialog has no such layout, the list is empty. The grid test checks
    // that this order matches the order in which createButton was called.
    QList<QPushButton *> buttons;
    auto *grid = dialog->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    for (int i = 0; grid && i < grid->count(); ++i) {
        // Layout items that hold no widget (spacers, nested layouts) give a null widget, which
        // qobject_cast turns into null, so they are skipped.
        if (auto *button = qobject_cast<QPushButton *>(grid->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

// Returns ascending positions in choiceButtons, so expected lists are sorted whatever order the
// touches came in: touches {2, 0} give {0, 2}.
QList<int> checkedIndexes(QWidget *dialog)
{
    QList<int> checked;
    const QList<QPushButton *> buttons = choiceButtons(dialog);
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            checked.append(i);
    }
    return checked;
}

void touch(QPushButton *button)
{
    // Clicks at the centre of the button's own rectangle so that press and release both land
    // inside it, which toggles a checkable button as a real touch would.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Touches the chooser buttons by grid index, then presses the named dialog button.
DialogDriver::AnswerPtr chooseAndPress(const QList<int> &touches, const QString &buttonName)
{
    // The lambda touches the listed buttons in order and then presses buttonName. An index past
    // the last button records a failure message and closes the dialog with TimedOut instead, so
    // the test's exec result and answer both show the bad index. Negative indexes are not checked.
    return DialogDriver::onModal<POS_Dlg_Select>(
        [touches, buttonName](POS_Dlg_Select *dialog, DialogDriver::Answer &answer) {
            const QList<QPushButton *> buttons = choiceButtons(dialog);
            for (int index : touches) {
                if (index >= buttons.size()) {
                    answer.failure = QStringLiteral("no chooser button %1").arg(index);
                    dialog->done(DialogDriver::TimedOut);
                    return;
                }
                touch(buttons.at(index));
            }
            DialogDriver::clickButton(dialog, buttonName, answer);
        });
}

// A null id leaves out the "id" key entirely, which lets rows describe a channel without an id; an
// empty but non-null id would still be inserted.
QJsonObject channel(const QString &id, const QString &name)
{
    QJsonObject object { { "name", name } };
    if (!id.isNull())
        object.insert(QStringLiteral("id"), id);
    return object;
}

} // namespace

class TestSelect : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so the channel and account lists that orderChannel and
    // otherPayment put on the application do not carry over into later tests.
    void cleanup()
    {
        DialogDriver::reset();
        POS_App::instance()->setPosDetail(PosDetail());
    }

    // In single choice a touch on another button moves the check, and a touch on the checked one
    // clears it. For example, touches 0, 0, 2 check a, clear it, then check c, leaving {2} and the
    // value "c".
    void touches_data()
    {
        QTest::addColumn<bool>("multiSelect");
        QTest::addColumn<QList<int>>("touches");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QStringList>("values");

        QTest::newRow("single: one")
            << false << QList<int> { 0 } << QList<int> { 0 } << QStringList { "a" };
        QTest::newRow("single: another unchecks the first")
            << false << QList<int> { 0, 1 } << QList<int> { 1 } << QStringList { "b" };
        QTest::newRow("single: touch on the checked leaves none")
            << false << QList<int> { 1, 1 } << QList<int>() << QStringList();
        QTest::newRow("single: choose again after none")
            << false << QList<int> { 0, 0, 2 } << QList<int> { 2 } << QStringList { "c" };
        QTest::newRow("multiple: each toggles")
            << true << QList<int> { 2, 0 } << QList<int> { 0, 2 } << QStringList { "a", "c" };
        QTest::newRow("multiple: touch again unchecks")
            << true << QList<int> { 0, 1, 2, 1 } << QList<int> { 0, 2 } << QStringList { "a", "c" };
        QTest::newRow("multiple: none")
            << true << QList<int> { 0, 0 } << QList<int>() << QStringList();
    }
    void touches()
    {
        QFETCH(bool, multiSelect);
        QFETCH(QList<int>, touches);
        QFETCH(QList<int>, checked);
        QFETCH(QStringList, values);

        // Each button's value is the lower-case letter and its text is the upper-case one, so
        // values reads "a" while the buttons show "A".
        POS_Dlg_Select dialog(QStringLiteral("外卖平台"), multiSelect);
        for (const char *value : { "a", "b", "c" }) {
            QPushButton *button = dialog.createButton(
                QString::fromLatin1(value).toUpper(), QJsonValue(QLatin1String(value)), false);
            // The hidden ✓ label is the corner mark; the final check expects its visibility to
            // follow the button's checked state in multiple choice.
            auto *mark = new QLabel(QStringLiteral("✓"), button);
            mark->hide();
        }
        // The dialog must be shown and exposed before clicks are delivered, and so that isVisible
        // on the marks can become true.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QPushButton *> buttons = choiceButtons(&dialog);
        QCOMPARE(buttons.size(), 3);
        for (int index : touches)
            touch(buttons.at(index));

        QCOMPARE(checkedIndexes(&dialog), checked);
        // Values come back in grid order, not touch order: touches 2, 0 in multiple choice give
        // "a", "c".
        QCOMPARE(dialog.getCheckedObjects(), values);
        // The takeaway platforms' corner marks (multiple choice) follow each button's choice.
        if (multiSelect) {
            for (QPushButton *button : buttons)
                QCOMPARE(button->findChild<QLabel *>()->isVisible(), button->isChecked());
        }
    }

    // A value that is no JSON string reads as empty text.
    void checkedObjectsOfObjects()
    {
        // Multiple choice lets both buttons, created checked, stay checked together.
        POS_Dlg_Select dialog(QStringLiteral("t"), true);
        dialog.createButton(QStringLiteral("A"), QJsonObject { { "id", "1" } }, true);
        dialog.createButton(QStringLiteral("B"), QJsonValue(QStringLiteral("b")), true);
        QCOMPARE(dialog.getCheckedObjects(), (QStringList { QString(), "b" }));
    }

    // Seven buttons fill five columns per row: button i sits at row i / 5, column i % 5, so button
    // 4 is at (0, 4) and button 5 wraps to (1, 0).
    void grid()
    {
        POS_Dlg_Select dialog(QStringLiteral("订单来源"), false);
        QList<QPushButton *> made;
        for (int i = 0; i < 7; ++i)
            made.append(dialog.createButton(QString::number(i), QJsonValue(i), i == 3));
        QCOMPARE(choiceButtons(&dialog), made);

        auto *grid = dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
        QVERIFY(grid);
        const auto cellOf = [grid](QPushButton *button) {
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
            return qMakePair(row, column);
        };
        QCOMPARE(cellOf(made.at(4)), qMakePair(0, 4));
        QCOMPARE(cellOf(made.at(5)), qMakePair(1, 0));
        QCOMPARE(cellOf(made.at(6)), qMakePair(1, 1));

        QPushButton *button = made.at(3);
        // Each choice button gets a fixed 120×60 size, is checkable, takes no keyboard focus,
        // keeps its value in the PROPERTY_JSONOBJECT property and shows its full name as the
        // tooltip.
        QCOMPARE(button->size(), QSize(120, 60));
        QVERIFY(button->isCheckable());
        QVERIFY(button->isChecked());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->property("PROPERTY_JSONOBJECT").toJsonValue(), QJsonValue(3));
        QCOMPARE(button->toolTip(), QStringLiteral("3"));
        QCOMPARE(button->text(), QStringLiteral("3"));
    }

    // A name too wide for the button is cut to a prefix plus an ellipsis that fits within 110
    // pixels. The tooltip and the value keep the whole name.
    void longNameElided()
    {
        POS_Dlg_Select dialog(QStringLiteral("订单来源"), false);
        const QString name = QStringLiteral("这是一个非常非常非常长的订单来源名称");
        QPushButton *button = dialog.createButton(name, QJsonValue(name), false);
        QVERIFY(button->text() != name);
        QVERIFY2(button->text().endsWith(QChar(0x2026)), qPrintable(button->text()));
        QVERIFY(name.startsWith(button->text().chopped(1)));
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= 110);
        QCOMPARE(button->toolTip(), name);
        // The value keeps the full name.
        button->setChecked(true);
        QCOMPARE(dialog.getCheckedObjects(), QStringList { name });
    }

    // 确定 ends the dialog with 1, and 返回 and the close button with -1. Escape goes through
    // QDialog's default rejection, which gives 0.
    void results_data()
    {
        QTest::addColumn<QString>("press"); // a button's object name, or "Escape"
        QTest::addColumn<int>("result");
        QTest::newRow("确定") << "btn_enter" << 1;
        QTest::newRow("返回") << "btn_cancel" << -1;
        QTest::newRow("close") << "btn_close" << -1;
        QTest::newRow("Escape") << "Escape" << 0;
    }
    void results()
    {
        QFETCH(QString, press);
        QFETCH(int, result);

        POS_Dlg_Select dialog(QStringLiteral("订单来源"), false);
        dialog.createButton(QStringLiteral("堂食"), QJsonValue(QStringLiteral("1")), true);
        // The driver is set before exec because exec blocks until the dialog closes; the lambda
        // acts on the dialog once it is shown.
        auto answer = DialogDriver::onModal<POS_Dlg_Select>(
            [press](POS_Dlg_Select *shown, DialogDriver::Answer &answer) {
                if (press == QLatin1String("Escape"))
                    QTest::keyClick(shown, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(shown, press, answer);
            });
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The choice is still there to read; callers act only on 1.
        QCOMPARE(dialog.getCheckedObjects(), QStringList { "1" });
    }

    // The current channel is matched to a listed one by id. "012" does not match "12", so nothing
    // is checked. A current without an id checks the listed channel that has none (index 1 in that
    // row). An empty list gives no buttons and an empty result.
    void orderChannel_data()
    {
        QTest::addColumn<QJsonArray>("channels");
        QTest::addColumn<QString>("currentId"); // null: no "id"
        QTest::addColumn<QList<int>>("checked"); // shown checked
        QTest::addColumn<QList<int>>("touches"); // before 确定
        QTest::addColumn<QJsonObject>("chosen");

        const QJsonArray three { channel("11", "堂食"), channel("12", "外卖"),
            channel("13", "电话") };
        QTest::newRow("current shown checked")
            << three << "12" << QList<int> { 1 } << QList<int>() << channel("12", "外卖");
        QTest::newRow("another chosen")
            << three << "12" << QList<int> { 1 } << QList<int> { 2 } << channel("13", "电话");
        // A touch on the checked channel clears it in single choice, so 确定 returns an empty
        // channel.
        QTest::newRow("touch on the current leaves none")
            << three << "12" << QList<int> { 1 } << QList<int> { 1 } << QJsonObject();
        QTest::newRow("no current")
            << three << QString() << QList<int>() << QList<int>() << QJsonObject();
        QTest::newRow("id compared as text")
            << three << "012" << QList<int>() << QList<int>() << QJsonObject();
        QTest::newRow("listed channel without id matches no current")
            << QJsonArray { channel("11", "堂食"), channel(QString(), "散客") } << QString()
            << QList<int> { 1 } << QList<int>() << channel(QString(), "散客");
        QTest::newRow("empty list")
            << QJsonArray() << "12" << QList<int>() << QList<int>() << QJsonObject();
    }
    void orderChannel()
    {
        QFETCH(QJsonArray, channels);
        QFETCH(QString, currentId);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, touches);
        QFETCH(QJsonObject, chosen);

        // The buttons are read right after construction, so the channel list must already be on
        // the application before the dialog is built.
        POS_App::instance()->setPosDetail(
            PosDetail(QJsonObject { { "orderChannelList", channels } }));
        OrderChannel current;
        // A null currentId leaves the current channel without an id.
        if (!currentId.isNull())
            current.setId(currentId);

        POS_Dlg_Select_OrderChannel dialog(current);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbl_name"))->text(),
            QStringLiteral("订单来源"));
        QCOMPARE(choiceButtons(&dialog).size(), channels.size());
        QCOMPARE(checkedIndexes(&dialog), checked);

        auto answer = chooseAndPress(touches, QStringLiteral("btn_enter"));
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        const OrderChannel result = dialog.getCheckedOrderChannel();
        QCOMPARE(result.toJsonObject(), chosen);
        // The result must have an id exactly when the chosen JSON has one, so a channel listed
        // without an id stays without one.
        QCOMPARE(result.hasId(), chosen.contains(QStringLiteral("id")));
    }

    // Of the three accounts only the two of type OTHER get buttons, in list order (储值卡, then 礼品卡).
    // The current a3 is therefore index 1.
    void otherPayment()
    {
        const QJsonObject cash { { "id", "a1" }, { "capitalAccountType", "CASH" },
            { "capitalAccountName", "现金" } };
        const QJsonObject voucher { { "id", "a2" }, { "capitalAccountType", "OTHER" },
            { "capitalAccountName", "储值卡" } };
        const QJsonObject gift { { "id", "a3" }, { "capitalAccountType", "OTHER" },
            { "capitalAccountName", "礼品卡" } };
        POS_App::instance()->setPosDetail(
            PosDetail(QJsonObject { { "shopAccountList", QJsonArray { cash, voucher, gift } } }));

        // The current account carries only an id; matching is by that id.
        POS_Dlg_Select_Other_Payment dialog(CapitalAccount(QJsonObject { { "id", "a3" } }));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbl_name"))->text(),
            QStringLiteral("其他资金账户"));
        const QList<QPushButton *> buttons = choiceButtons(&dialog);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->toolTip(), QStringLiteral("储值卡"));
        QCOMPARE(checkedIndexes(&dialog), QList<int> { 1 });

        auto answer = chooseAndPress({ 0 }, QStringLiteral("btn_enter"));
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The result is the full listed account object, not just the id that was touched.
        QCOMPARE(dialog.getCheckedCapitalAccount().toJsonObject(), voucher);
        // The checked state stays as chosen after the dialog closes.
        QCOMPARE(checkedIndexes(&dialog), QList<int> { 0 });
    }
};

POS_TEST_APP_MAIN(TestSelect)

#include "tst_select.moc"
