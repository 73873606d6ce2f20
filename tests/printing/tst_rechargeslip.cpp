// The recharge slip printed to PDF on a virtual 58 mm printer and read back: the shop and cashier
// block the receipt template switches on, the member block with the lines its keys call for, and
// the template's footer.
#include "app/startup.h"
#include "printing/ReceiptPrinter.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Every print in this file goes to this name; memberBlock checks that it is the only printer the
// bench received a job for.
const QString PRINTER = QStringLiteral("POS58");

// Builds the receipt every test prints: a member with a fixed id, name and card number, overlaid
// with the keys a test passes, plus the shop name, shop code and cashier name that head expects on
// its lines. No cashier number or sales person is set, so those captions print with nothing after
// them.
ReceiptPrinter rechargeOf(const QJsonObject &memberKeys)
{
    QJsonObject json { { "id", "5001" }, { "name", "张三" }, { "cardNumber", "C001" } };
    // QJsonObject::insert replaces an existing key, so a test's keys win over the three base ones.
    // memberBlock still expects the base name and card number.
    for (auto it = memberKeys.begin(); it != memberKeys.end(); ++it)
        json.insert(it.key(), it.value());
    ReceiptPrinter receipt;
    receipt.setMember(NativeMember(json));
    receipt.setShopName(QStringLiteral("一号店"));
    receipt.setShopCode(QStringLiteral("S001"));
    receipt.setCashierName(QStringLiteral("王五"));
    return receipt;
}

} // namespace

// Each test builds a receipt with rechargeOf, prints it with printRechargeReceipt, and reads the
// bench's last PDF job back as text lines. A "---" entry stands for a rule between blocks.
class TestRechargeSlip : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, before the first init.
    void initTestCase() { installApplicationFont(*qApp); }

    // A fresh bench for each test, so jobCount and lastJob only see this test's prints.
    void init() { m_bench.reset(new SlipBench); }
    void cleanup() { m_bench.reset(); }

    // Points print without decimals: 10.6 becomes 11 and 1210.4 becomes 1210. Money prints with
    // two decimals: 350.5 becomes 350.50. A line is left out when its key is missing: no addPoint
    // means no gift-points line. With balance 80 and no remainBalance, the balance line reads
    // 0.00, so that line follows remainBalance.
    void memberBlock_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QStringList>("expected"); // after name and card number

        const QJsonObject recharge { { "rechargeAmount", 100 }, { "addPoint", 10 },
            { "balance", 350.5 }, { "remainBalance", 350.5 }, { "point", 1210 },
            { "remainPoint", 1210 }, { "rechargeType", "现金" } };
        QTest::newRow("recharge in cash")
            << recharge
            << QStringList { "充值金额：100.00", "赠送积分：10", "充值余额：350.50",
                   "会员积分：1210", "充值方式：现金" };
        QJsonObject fraction = recharge;
        fraction.insert("addPoint", 10.6);
        fraction.insert("point", 1210.4);
        QTest::newRow("points without decimals")
            << fraction
            << QStringList { "充值金额：100.00", "赠送积分：11", "充值余额：350.50",
                   "会员积分：1210", "充值方式：现金" };
        QJsonObject noPoints = recharge;
        noPoints.remove("addPoint");
        QTest::newRow("no points given") << noPoints
                                         << QStringList { "充值金额：100.00", "充值余额：350.50",
                                                "会员积分：1210", "充值方式：现金" };
        QTest::newRow("balance without the remaining balance")
            << QJsonObject { { "balance", 80 } } << QStringList { "充值余额：0.00" };
        QTest::newRow("new member without a first recharge") << QJsonObject {
            { "balance", 0 }, { "remainBalance", 0 }, { "point", 0 }, { "remainPoint", 0 }
        } << QStringList { "充值余额：0.00", "会员积分：0" };
    }
    // The three prepends run in reverse, so the slip must start "---", name, card number. The
    // whole slip is compared, so an empty bill object leaves nothing before the first rule and
    // nothing after the last one.
    void memberBlock()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QStringList, expected);
        ReceiptPrinter receipt = rechargeOf(member);
        QVERIFY(receipt.printRechargeReceipt(PRINTER, QJsonObject()));
        QCOMPARE(m_bench->target.jobPrinters(), QStringList { PRINTER });
        expected.prepend(QStringLiteral("会员卡号：C001"));
        expected.prepend(QStringLiteral("会员名字：张三"));
        expected.prepend(QStringLiteral("---"));
        expected.append(QStringLiteral("---"));
        QCOMPARE(slipLines(m_bench->target.lastJob()), expected);
    }

    // The comparison is exact. The bill-number caption uses an ASCII colon, where the other
    // captions use the full-width one. An empty billTitle prints no title line at all. The
    // expected date and time is fixed text, so it has to match the clock the bench supplies.
    void head_data()
    {
        QTest::addColumn<QJsonObject>("bill");
        QTest::addColumn<QStringList>("expected"); // before the first rule

        QTest::newRow("empty title, number and sales person captions alone") << QJsonObject {
            { "billTitle", "" }, { "isBillNumber", true }, { "isSalesPersonName", true }
        } << QStringList { "销售员名称：", "小票单号:" };
        QTest::newRow("shop and cashier block")
            << QJsonObject { { "billTitle", "会员充值" }, { "billHeader", "欢迎光临" },
                   { "isShopNumber", true }, { "isShopName", true }, { "isCashierNumber", true },
                   { "isCashierName", true }, { "isSalesPersonNumber", true },
                   { "isBillTime", true }, { "isBillNumber", false } }
            << QStringList { "会员充值", "欢迎光临", "门店编号：S001", "门店名称：一号店",
                   "销售员编号：", "收银员编号：", "收银员名称：王五",
                   "日期时间：2024-05-01 12:34:56" };
    }
    // lines.mid(0, indexOf("---")) keeps only what comes before the first rule. If no rule is
    // printed, indexOf gives -1 and mid returns every line, so the failure shows the whole slip.
    void head()
    {
        QFETCH(QJsonObject, bill);
        QFETCH(QStringList, expected);
        ReceiptPrinter receipt = rechargeOf({ { "balance", 1 }, { "remainBalance", 1 } });
        QVERIFY(receipt.printRechargeReceipt(PRINTER, bill));
        const QStringList lines = slipLines(m_bench->target.lastJob());
        QCOMPARE(lines.mid(0, lines.indexOf("---")), expected);
    }

    // The footer follows the member block; the slip prints no order lines and no payments.
    void footer()
    {
        // A small balance is enough for the member block to print, so the footer has a block to
        // follow.
        ReceiptPrinter receipt = rechargeOf({ { "balance", 1 }, { "remainBalance", 1 } });
        QVERIFY(receipt.printRechargeReceipt(PRINTER, { { "billFooter", "谢谢惠顾" } }));
        const QStringList lines = slipLines(m_bench->target.lastJob());
        QCOMPARE(lines.last(), QStringLiteral("谢谢惠顾"));
        QVERIFY(!pdfText(m_bench->target.lastJob()).contains("商品名称"));
    }

    // While a RecordingSlipPrinting object is alive, the call goes to it instead of the bench. It
    // records the slip name and the receipt, and it accepts an empty printer name.
    void throughTheSlipInterface()
    {
        RecordingSlipPrinting recording;
        ReceiptPrinter receipt = rechargeOf({ { "rechargeAmount", 50 } });
        QVERIFY(receipt.printRechargeReceipt(QString(), { { "billFooter", "x" } }));
        QCOMPARE(recording.slips(), QStringList { "printRechargeReceipt" });
        // rechargeAmount 50 is kept as money in fen: 50 × 100 = 5000.
        QCOMPARE(recording.calls.first().receipt.member.getRechargeAmount(), Money::fromFen(5000));
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

    // "Gone" is not a printer the bench knows. The call returns false, logs a critical message
    // naming the printer, and queues no job.
    void printerThatCannotOpen()
    {
        ReceiptPrinter receipt = rechargeOf({});
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression("打印机 Gone 无法打开,充值小票未打印"));
        QVERIFY(!receipt.printRechargeReceipt(QStringLiteral("Gone"), QJsonObject()));
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

private:
    // Replaced in init and released in cleanup.
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestRechargeSlip)

#include "tst_rechargeslip.moc"
