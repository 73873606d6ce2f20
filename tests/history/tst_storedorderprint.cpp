// The detail's print actions: the receipt printed again from the stored order (to PDF on the
// virtual receipt printer), nothing without a receipt template, and the goods label of one line
// per click on the label printer.
#include "app/startup.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "historyfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace HistoryFixtures;

namespace {

void useShop(const QJsonObject &receiptTemplate)
{
    QJsonObject record = CheckoutFixtures::terminal();
    record.insert("shop", QJsonObject { { "name", "一号店" }, { "code", "S001" } });
    record.insert("template", receiptTemplate);
    CheckoutFixtures::useTerminal(record);
}

// A member's sale of two lines, paid in cash and by WeChat, taken by cashier 501.
QJsonObject memberSale()
{
    NativeMember member(QJsonObject {
        { "id", "880001" }, { "name", "王五" }, { "cardNumber", "C0001" }, { "point", 100 } });
    return saleContent({ goods("1001", "可乐", 2, 5), goods("1002", "面包", 1, 8) },
        { "CASH:CASH:14.00", "THIRD_PAY:WECHAT:4.00" },
        QJsonObject { { "memberId", "880001" }, { "memberName", "王五" },
            { "member", member.toJsonObject() } });
}

int clickAndResult(QDialog &dialog, const QString &button)
{
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    return finished.isEmpty() ? -1 : finished.first().first().toInt();
}

} // namespace

class TestStoredOrderPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<SlipBench> bench;

private slots:
    void initTestCase() { installApplicationFont(*qApp); }

    void init()
    {
        bench = std::make_unique<SlipBench>();
        QVERIFY(bench->env.isValid());
        bench->target.defaultPrinter = QStringLiteral("Receipt80");
        POS_App::instance()->setPassport(
            Passport(QJsonObject { { "userId", "502" }, { "userName", "李四" } }));
    }
    void cleanup() { bench.reset(); }

    // The stored number, the lines, the payment kinds and the cashier logged in now; no member
    // block, whoever the order's member was.
    void reprint()
    {
        useShop(QJsonObject { { "id", "77" }, { "isShopName", true }, { "isCashierName", true },
            { "isBillNumber", true }, { "itemNameType", "GOODS_FULL_NAME" } });
        POS_Dlg_Recent_Orders_Detail detail(memberSale());
        QCOMPARE(clickAndResult(detail, "btn_print"), 1);
        QCOMPARE(bench->target.jobPrinters(), QStringList { "Receipt80" });
        const QStringList lines = slipLines(bench->target.lastJob());
        for (const QString &expected :
            QStringList { "门店名称：一号店", "收银员名称：李四", "小票单号: 2026121200007",
                "可乐 2 10.00", "面包 1 8.00", "现金支付:14.00", "微信支付:4.00" })
            QVERIFY2(lines.contains(expected), qPrintable(expected + " in " + lines.join('|')));
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QStringLiteral("会员信息")), qPrintable(line));
    }

    // A terminal record whose template has no id: the detail closes with 1, nothing printed.
    void noTemplate()
    {
        useShop(QJsonObject { { "isShopName", true } });
        POS_Dlg_Recent_Orders_Detail detail(memberSale());
        QCOMPARE(clickAndResult(detail, "btn_print"), 1);
        QCOMPARE(bench->target.jobCount(), 0);
    }

    // One label per click, of the clicked line, on the label printer; the detail stays open.
    // Without a label-printer name a click prints nothing.
    void labels_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("label printer") << "Label40x30";
        QTest::newRow("no name") << "";
    }
    void labels()
    {
        QFETCH(QString, printer);
        useShop(QJsonObject { { "id", "77" } });
        const QJsonObject label { { "name", printer }, { "height", 30 } };
        CheckoutFixtures::usePosConfig(
            QJsonObject { { "isEnableLabelPrint", true }, { "nativeLabelPrint", label } });
        RecordingSlipPrinting slips;
        POS_Dlg_Recent_Orders_Detail detail(memberSale());
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        auto *tree = detail.findChild<QTreeWidget *>("treewg_detailed");
        auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(1), 5));
        QVERIFY(button);
        QSignalSpy finished(&detail, &QDialog::finished);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(finished.count(), 0);
        if (printer.isEmpty()) {
            QCOMPARE(slips.calls.size(), 0);
            return;
        }
        QCOMPARE(slips.slips(), QStringList({ "printOrderLineLabel", "printOrderLineLabel" }));
        for (const RecordingSlipPrinting::Call &call : slips.calls) {
            QCOMPARE(call.printerName, printer);
            QCOMPARE(call.billSettings, label);
            QCOMPARE(call.receipt.orderLines.size(), 1);
            QCOMPARE(call.receipt.orderLines.first().getItemName(), QStringLiteral("面包"));
            QCOMPARE(call.receipt.orderLines.first().getUnitPrice(), 8.0);
            QCOMPARE(call.receipt.orderLines.first().getId(), detail.rebuiltLines().at(1).getId());
        }
    }
};

POS_TEST_APP_MAIN(TestStoredOrderPrint)

#include "tst_storedorderprint.moc"
