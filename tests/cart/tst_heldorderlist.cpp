// The order popup's codes, and the held-order list on a seeded table: only the cashier's orders of
// the shift, by number; the first shown; Up and Down wrapping (nothing on an empty list); delete
// with yes and no; 取消 and Escape and the picked number; 确定 taking the order out of the table;
// printing only with the switch; a locked table that keeps the order where it is.
#include "cart/POS_Dlg_Gua.h"
#include "cart/POS_Dlg_Order_Operate.h"
#include "orders/HeldOrderContent.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/heldorderfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString USER = QStringLiteral("u'1"); // a quote in the id must not change the SQL

// Holds a sample order of the given number; returns false when it was not stored.
bool seed(qint64 number, const QString &userId = USER, const QString &shift = "EARLY",
    const QString &memberId = QString())
{
    return HeldOrderFixtures::holdSample(number, userId, shift, memberId);
}

QStringList numbersInTable()
{
    QStringList numbers;
    for (const QJsonValue &row : PosGuadanTable().heldOrders("EARLY", USER))
        numbers << row.toObject().value("ORDER_NUMBER").toString();
    return numbers;
}

QTreeWidget *list(const POS_Dlg_Gua &dialog)
{
    return dialog.findChild<QTreeWidget *>("treeWidget");
}

QStringList listed(const POS_Dlg_Gua &dialog)
{
    QStringList numbers;
    for (int row = 0; row < list(dialog)->topLevelItemCount(); ++row)
        numbers << list(dialog)->topLevelItem(row)->text(0);
    return numbers;
}

QString selected(const POS_Dlg_Gua &dialog)
{
    const QList<QTreeWidgetItem *> items = list(dialog)->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

// The detail rows' item names.
QStringList detailNames(const POS_Dlg_Gua &dialog)
{
    QStringList names;
    auto *detail = dialog.findChild<QTreeWidget *>("treewg_detailed");
    for (int row = 0; row < detail->topLevelItemCount(); ++row)
        names << detail->topLevelItem(row)->text(1);
    return names;
}

} // namespace

class TestHeldOrderList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(preparePosDatabase());
        POS_App *app = POS_App::instance();
        app->setPassport(Passport(QJsonObject { { "userId", USER }, { "userName", "张三" } }));
        app->shiftType = QStringLiteral("EARLY");
        HeldOrderContent::setPickedHeldOrderNumber(0);
        CheckoutFixtures::useDeviceConfig(QJsonObject());
    }
    void cleanup()
    {
        DialogDriver::reset();
        posDbConnection().setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
        closePosDbConnection();
        m_dir.reset();
    }

    // Each button closes the popup with its code; Escape with 0. A second popup is the same.
    void popupCodes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("discount") << "btn_discount" << 1;
        QTest::newRow("hold") << "btn_guadan" << 2;
        QTest::newRow("clear") << "btn_clear" << 3;
        QTest::newRow("part return") << "btn_return" << 4;
        QTest::newRow("whole return") << "btn_return_all" << 5;
        QTest::newRow("coupon") << "btn_coupon" << 6;
        QTest::newRow("close") << "btn_close" << -1;
        QTest::newRow("escape") << QString() << 0;
    }
    void popupCodes()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        for (int opening = 0; opening < 2; ++opening) {
            POS_Dlg_Order_Operate popup(nullptr);
            QVERIFY(!popup.parent());
            for (QPushButton *each : popup.findChildren<QPushButton *>())
                QVERIFY2(
                    !each->isDefault() && !each->autoDefault(), qPrintable(each->objectName()));
            auto answer = DialogDriver::onModal<POS_Dlg_Order_Operate>(
                [button](POS_Dlg_Order_Operate *dialog, DialogDriver::Answer &answer) {
                    if (button.isEmpty()) {
                        QTest::keyClick(dialog, Qt::Key_Return); // no default button: nothing
                        QTest::keyClick(dialog, Qt::Key_Escape);
                    } else {
                        DialogDriver::clickButton(dialog, button, answer);
                    }
                });
            QCOMPARE(popup.exec(), code);
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
        }
    }

    // Only this cashier's orders of this shift, by number (not by text or by insertion); the
    // first is shown and selected, and its number becomes the picked one.
    void listsTheCashiersShiftByNumber()
    {
        QVERIFY(seed(12));
        QVERIFY(seed(3));
        QVERIFY(seed(7));
        QVERIFY(seed(5, QStringLiteral("u2")));
        QVERIFY(seed(4, USER, QStringLiteral("SWING")));
        POS_Dlg_Gua dialog;
        QCOMPARE(listed(dialog), (QStringList { "3", "7", "12" }));
        QCOMPARE(selected(dialog), QStringLiteral("3"));
        QCOMPARE(detailNames(dialog), (QStringList { "可乐3", "薯片" }));
        auto *detail = dialog.findChild<QTreeWidget *>("treewg_detailed");
        const QTreeWidgetItem *first = detail->topLevelItem(0);
        QCOMPARE((QStringList { first->text(0), first->text(2), first->text(3), first->text(4),
                     first->text(5) }),
            (QStringList { "1", "2", "3.50", "3.50", "7.00" }));
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(3));
        QCOMPARE(dialog.copyOrderLines().size(), 2);
        QVERIFY(dialog.copyOrderLines().first().getIsPrinted());
        QCOMPARE(POS_Dlg_Gua::getGuadanCount(), 3);
        QVERIFY(!dialog.findChild<QPushButton *>("btn_print")->isVisibleTo(&dialog));
    }

    void arrowsWrapAround()
    {
        QVERIFY(seed(3));
        QVERIFY(seed(7));
        QVERIFY(seed(12));
        POS_Dlg_Gua dialog;
        QStringList visited;
        for (Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up }) {
            QTest::keyClick(&dialog, key);
            visited << selected(dialog) + "/"
                    + QString::number(HeldOrderContent::pickedHeldOrderNumber());
        }
        QCOMPARE(visited, (QStringList { "7/7", "12/12", "3/3", "12/12", "7/7" }));
        QCOMPARE(detailNames(dialog).first(), QStringLiteral("可乐7"));
    }

    void arrowsOnAnEmptyListDoNothing()
    {
        HeldOrderContent::setPickedHeldOrderNumber(9);
        POS_Dlg_Gua dialog;
        QTest::keyClick(&dialog, Qt::Key_Down);
        QTest::keyClick(&dialog, Qt::Key_Up);
        QVERIFY(listed(dialog).isEmpty());
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(9));
    }

    // No keeps the order; yes deletes it from table and list and shows the next one; deleting the
    // last leaves both lists empty and nothing chosen.
    void deleteAsksFirst()
    {
        QVERIFY(seed(3, USER, "EARLY", "88"));
        QVERIFY(seed(7));
        POS_Dlg_Gua dialog;
        CheckoutFixtures::showAndWait(&dialog);
        auto no = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_del"));
        QVERIFY2(no->ok(), qPrintable(no->failure));
        QCOMPARE(no->title, QStringLiteral("删除"));
        QCOMPARE(no->text, QStringLiteral("确定删除？"));
        QCOMPARE(numbersInTable(), (QStringList { "3", "7" }));
        QCOMPARE(dialog.getMember().getId(), QStringLiteral("88"));

        auto yes = DialogDriver::answerMessage();
        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_del"));
        QVERIFY2(yes->ok(), qPrintable(yes->failure));
        QCOMPARE(numbersInTable(), QStringList { "7" });
        QCOMPARE(listed(dialog), QStringList { "7" });
        QCOMPARE(selected(dialog), QStringLiteral("7"));
        QCOMPARE(detailNames(dialog).first(), QStringLiteral("可乐7"));
        QVERIFY(dialog.getMember().getId().isEmpty());

        yes = DialogDriver::answerMessage();
        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_del"));
        QVERIFY2(yes->ok(), qPrintable(yes->failure));
        QVERIFY(numbersInTable().isEmpty());
        QVERIFY(listed(dialog).isEmpty());
        QVERIFY(detailNames(dialog).isEmpty());
        QVERIFY(dialog.copyOrderLines().isEmpty());
    }

    // 取消 (and closing) clear the picked number with -1; Escape keeps it with 0; nothing is taken
    // out of the table either way.
    void leavingTheList_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("picked");
        QTest::newRow("cancel") << false << -1 << qint64(0);
        QTest::newRow("escape") << true << 0 << qint64(7);
    }
    void leavingTheList()
    {
        QFETCH(bool, escape);
        QFETCH(int, result);
        QFETCH(qint64, picked);
        QVERIFY(seed(5));
        QVERIFY(seed(7));
        POS_Dlg_Gua dialog;
        auto answer = DialogDriver::onModal<POS_Dlg_Gua>(
            [escape](POS_Dlg_Gua *shown, DialogDriver::Answer &answer) {
                QTest::keyClick(shown, Qt::Key_Down);
                if (escape)
                    QTest::keyClick(shown, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(shown, QStringLiteral("btn_cancel"), answer);
            });
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), picked);
        QCOMPARE(numbersInTable(), (QStringList { "5", "7" }));
    }

    // 确定 (here by Return on the focused button) takes the shown order out of the table and hands
    // over its lines and member.
    void enterTakesTheOrderOut()
    {
        QVERIFY(seed(5));
        QVERIFY(seed(7, USER, "EARLY", "88"));
        POS_Dlg_Gua dialog;
        auto answer = DialogDriver::onModal<POS_Dlg_Gua>(
            [](POS_Dlg_Gua *shown, DialogDriver::Answer &answer) {
                QTest::keyClick(shown, Qt::Key_Down);
                auto *enter = shown->findChild<QPushButton *>("btn_enter");
                QApplication::setActiveWindow(shown);
                enter->setFocus();
                if (!enter->hasFocus())
                    answer.failure = QStringLiteral("btn_enter takes no focus");
                QTest::keyClick(shown, Qt::Key_Return);
            });
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(numbersInTable(), QStringList { "5" });
        QCOMPARE(dialog.getMember().getId(), QStringLiteral("88"));
        const QVector<OrderLineCreateRequest> lines = dialog.copyOrderLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().getItemName(), QStringLiteral("可乐7"));
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(7));
    }

    // The write lock of another connection past the busy timeout: the error shows, the dialog
    // stays open and the order stays held.
    void lockedTableKeepsTheOrder()
    {
        QVERIFY(seed(5));
        POS_Dlg_Gua dialog;
        CheckoutFixtures::showAndWait(&dialog);
        posDbConnection().setBusyTimeout(100);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        auto error = DialogDriver::answerMessage();
        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_enter"));
        QVERIFY2(error->ok(), qPrintable(error->failure));
        QVERIFY2(error->text.startsWith(QStringLiteral("挂单取出失败")), qPrintable(error->text));
        QVERIFY2(error->text.contains(QStringLiteral("locked")), qPrintable(error->text));
        QVERIFY(dialog.isVisible());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(numbersInTable(), QStringList { "5" });
    }

    // With the held-order ticket switch the print button shows and prints the receipt of the
    // chosen order with its count and amount; the dialog stays.
    void printWithTheSwitch()
    {
        CheckoutFixtures::useDeviceConfig(
            QJsonObject { { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", true } });
        QVERIFY(seed(5));
        RecordingSlipPrinting slips;
        POS_Dlg_Gua dialog;
        CheckoutFixtures::showAndWait(&dialog);
        auto *print = dialog.findChild<QPushButton *>("btn_print");
        QVERIFY(print->isVisibleTo(&dialog));
        CheckoutFixtures::touch(print);
        QCOMPARE(slips.slips(), QStringList { "printOrderReceipt" });
        const ReceiptPrinter &receipt = slips.calls.first().receipt;
        QCOMPARE(receipt.orderLines.size(), 2);
        QCOMPARE(receipt.orderHead.getTotalCount(), 3.0);
        QCOMPARE(receipt.orderHead.getTotalAmount(), Money::fromFen(1699));
        QCOMPARE(receipt.cashierName, QStringLiteral("张三"));
        QVERIFY(receipt.member.getId().isEmpty());
        QCOMPARE(numbersInTable(), QStringList { "5" });
    }
};

POS_TEST_APP_MAIN(TestHeldOrderList)
#include "tst_heldorderlist.moc"
