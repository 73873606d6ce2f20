// Times finishing a sale on a till with many stored orders (uploaded, of the size a real sale has,
// spread over the days before today) in the encrypted "pos.db":
//   - a non-member cash sale from the bill summary's finish to the checkout's result 1 (the order
//     numbered and stored; the summary itself answers at once);
//   - building the bill summary (its pending-upload test included).
// Median, p95 and worst in milliseconds. Run it with 1,000 and with 50,000 orders to see whether
// finishing depends on the history.
//
//     bench_finishing [orders, 9000] [days, 30]
#include "checkout/POS_Dlg_Order_Detail.h"
#include "checkout/SaleFinishing.h"
#include "config/PosConfig.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/posdbsetup.h"

#include "benchfigures.h"
#include "support/benchorders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Answers the summary at once; no messages are expected.
class QuietScreen : public SaleFinishing::Screen
{
public:
    // Collected so main can print them if a sale does not finish.
    QStringList messages;
    void showMessage(const QString &, const QString &text, bool) override { messages << text; }
    // Returns true with the head and lines it was given and an empty string, so finishing never
    // waits for anyone at the summary.
    SaleFinishing::SummaryResult runSummary(const OrderHeadCreateRequest &head,
        const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &,
        const QVector<PaymentLineCreateRequest> &, const NativeMember &) override
    {
        return { true, head, lines, QString() };
    }
    // Every cloud call through this screen fails at once with code -1 and "no cloud", so no run
    // reaches a network.
    CloudResult callCloud(const QString &, const QJsonObject &, const QString &, int) override
    {
        CloudResult result;
        result.code = -1;
        result.errorMessage = QStringLiteral("no cloud");
        return result;
    }
    void activateCheckout() override { }
    void activateSalesScreen() override { }
};

// Five lines, item ids 10001 to 10005, each of quantity 1 and amount 6, 30 in all.
QVector<OrderLineCreateRequest> saleLines()
{
    QVector<OrderLineCreateRequest> lines;
    for (int n = 0; n < 5; ++n) {
        OrderLineCreateRequest line;
        line.setItemId(QString::number(10001 + n));
        line.setItemName(QStringLiteral("商品%1").arg(n));
        line.setQuantity(1);
        line.setListPrice(6);
        line.setUnitPrice(6);
        line.setAmount(6);
        lines << line;
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before POS_App is constructed, because Qt reads the platform when a GUI application
    // starts; the summary dialog can then be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    // Negative or non-numeric order counts become 0; days are raised to at least 1.
    const int stored = argc > 1 ? qMax(0, QString::fromLocal8Bit(argv[1]).toInt()) : 9000;
    const int days = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 30;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    // pos.db and the working files are placed in the temporary directory, so each benchmark starts
    // from an empty till.
    Platform::setExeDirectoryOverride(dir.path());
    QDir::setCurrent(dir.path());
    QString error;
    // The database is prepared before it is filled; either failure prints the error and exits with
    // 1.
    if (!preparePosDatabase(&error) || !fillBenchOrders(stored, days, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    app.setPosDetail(
        PosDetail(QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } } }));
    app.setPassport(Passport(QJsonObject { { "userId", "501" } }));
    // Saved before the loop, so every run finishes with main printing enabled.
    PosConfig config = getPosConfig();
    config.setIsEnableMainPrint(true);
    saveConfigFile(config);

    OrderHeadCreateRequest head;
    head.setRevenueAmount(Money::fromFen(3000));
    head.setTotalAmount(Money::fromFen(3000));
    const QVector<OrderLineCreateRequest> lines = saleLines();
    // Each of the 40 runs times a summary construction and then a finish.
    const int runs = 40;
    QVector<double> finishing;
    QVector<double> summaries;
    QuietScreen screen;
    for (int run = 0; run < runs; ++run) {
        PaymentHeadCreateRequest payment;
        payment.receivableAmount = Money::fromFen(3000);
        // A new id per run, also set as the cash line's payment order id, so each payment refers
        // to its own order.
        const quint64 orderId = idValue(newId());
        auto *cash = new PaymentLineCreateRequest;
        cash->setType(QStringLiteral("CASH"));
        cash->setPaymentMethod(QStringLiteral("CASH"));
        cash->setAmount(Money::fromFen(3000));
        cash->setCapitalAccountId(QStringLiteral("9001"));
        cash->setPaymentOrderId(QString::number(orderId));
        payment.addPaymentLine(cash);

        QElapsedTimer timer;
        timer.start();
        {
            POS_Dlg_Order_Detail summary(
                head, lines, payment.paymentHead, payment.getPaymentLines(), NativeMember());
        }
        summaries << timer.nsecsElapsed() / 1e6;

        // A new SaleFinishing each run, sharing one screen, so messages accumulate across runs.
        SaleFinishing finish(orderId, screen);
        SaleFinishing::Sale sale;
        sale.head = head;
        sale.lines = lines;
        sale.payment = &payment;
        sale.remaining = Money();
        // Restarted so that only finish() is counted, not the summary or the setup of the sale.
        timer.restart();
        const SaleFinishing::Outcome outcome = finish.finish(sale);
        finishing << timer.nsecsElapsed() / 1e6;
        // Any outcome other than Finished ends the benchmark with exit code 1 and the collected
        // messages joined by " | ".
        if (outcome != SaleFinishing::Outcome::Finished) {
            out << "the sale did not finish: " << screen.messages.join(QStringLiteral(" | "))
                << '\n';
            return 1;
        }
    }
    const BenchFigures f = benchFigures(finishing);
    const BenchFigures s = benchFigures(summaries);
    out << "orders stored before: " << stored << " over " << days << " days, runs: " << runs
        << '\n';
    out << "cash sale, finish to result 1: median " << f.median << " ms, p95 " << f.p95
        << " ms, worst " << f.worst << " ms\n";
    out << "bill summary construction:     median " << s.median << " ms, p95 " << s.p95
        << " ms, worst " << s.worst << " ms\n";
    return 0;
}
