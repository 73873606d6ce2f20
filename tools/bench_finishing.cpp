// Times finishing a sale on a till with a month of orders (300 a day) in the encrypted "pos.db":
//   - a non-member cash sale from the bill summary's finish to the checkout's result 1 (the order
//     numbered and stored; the summary itself answers at once);
//   - building the bill summary (its pending-upload test included).
// Median, p95 and worst in milliseconds.
//
//     bench_finishing [days] [orders per day]
#include "checkout/POS_Dlg_Order_Detail.h"
#include "checkout/SaleFinishing.h"
#include "config/PosConfig.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbsetup.h"

#include "benchfigures.h"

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
    QStringList messages;
    void showMessage(const QString &, const QString &text, bool) override { messages << text; }
    SaleFinishing::SummaryResult runSummary(const OrderHeadCreateRequest &head,
        const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &,
        const QVector<PaymentLineCreateRequest> &, const NativeMember &) override
    {
        return { true, head, lines, QString() };
    }
    SaleFinishing::CallResult callCloud(
        const QString &, const QJsonObject &, const QString &, int) override
    {
        return { -1, QStringLiteral("no cloud"), QByteArray() };
    }
    void activateCheckout() override { }
    void activateSalesScreen() override { }
};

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

bool fillOrders(int days, int perDay, QString *error)
{
    PosOrderTable orders;
    SqlTransaction transaction(orders.connection());
    const SqlResult begun = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!begun) {
        *error = begun.text();
        return false;
    }
    // A stored content of a typical size.
    QJsonArray lines;
    for (int n = 0; n < 5; ++n)
        lines.append(QJsonObject { { "itemId", QString::number(10001 + n) },
            { "itemName", QStringLiteral("商品%1").arg(n) }, { "quantity", "1" },
            { "listPrice", "6.00000" }, { "amount", "6.00" } });
    const QString content = QString::fromUtf8(QJsonDocument(
        QJsonObject { { "orderHeadCreateRequest", QJsonObject { { "type", "STANDARD" } } },
            { "orderLineCreateRequestList",
                lines } }).toJson(QJsonDocument::Compact));
    const QDate today = PosClock::now().date();
    qint64 id = 1;
    for (int day = days; day >= 1; --day) {
        const QDate date = today.addDays(-day);
        for (int n = 0; n < perDay; ++n) {
            const QString time = QDateTime(date, QTime(8, 0).addSecs(n * 40))
                                     .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            orders.setInt64(QStringLiteral("ID"), id++);
            orders.setInt64(QStringLiteral("ORDER_NUMBER"),
                orderNumberFor(date, static_cast<quint64>(n)).toLongLong());
            orders.setText(QStringLiteral("ORDER_TIME"), time);
            orders.setText(QStringLiteral("DATE_ID"), date.toString(QStringLiteral("yyyyMMdd")));
            orders.setDouble(QStringLiteral("REVENUE_AMOUNT"), 30);
            orders.setText(QStringLiteral("ORDER_CONTENT"), content);
            orders.setInt64(QStringLiteral("IS_SYNC"), 1);
            orders.setText(QStringLiteral("CREATION_TIME"), time);
            if (orders.sqlInsert() != 0) {
                *error = orders.lastResult().text();
                return false;
            }
        }
    }
    const SqlResult committed = transaction.commit();
    *error = committed.text();
    return committed.ok();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int days = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    const int perDay = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 300;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir.path());
    QDir::setCurrent(dir.path());
    QString error;
    if (!preparePosDatabase(&error) || !fillOrders(days, perDay, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    app.setPosDetail(
        PosDetail(QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } } }));
    app.setPassport(Passport(QJsonObject { { "userId", "501" } }));
    PosConfig config = getPosConfig();
    config.setIsEnableMainPrint(true);
    saveConfigFile(config);

    OrderHeadCreateRequest head;
    head.setRevenueAmount(Money::fromFen(3000));
    head.setTotalAmount(Money::fromFen(3000));
    const QVector<OrderLineCreateRequest> lines = saleLines();
    const int runs = 40;
    QVector<double> finishing;
    QVector<double> summaries;
    QuietScreen screen;
    for (int run = 0; run < runs; ++run) {
        PaymentHeadCreateRequest payment;
        payment.receivableAmount = Money::fromFen(3000);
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

        SaleFinishing finish(orderId, screen);
        SaleFinishing::Sale sale;
        sale.head = head;
        sale.lines = lines;
        sale.payment = &payment;
        sale.remaining = Money();
        timer.restart();
        const SaleFinishing::Outcome outcome = finish.finish(sale);
        finishing << timer.nsecsElapsed() / 1e6;
        if (outcome != SaleFinishing::Outcome::Finished) {
            out << "the sale did not finish: " << screen.messages.join(QStringLiteral(" | "))
                << '\n';
            return 1;
        }
    }
    const BenchFigures f = benchFigures(finishing);
    const BenchFigures s = benchFigures(summaries);
    out << "orders stored before: " << days * perDay << ", runs: " << runs << '\n';
    out << "cash sale, finish to result 1: median " << f.median << " ms, p95 " << f.p95
        << " ms, worst " << f.worst << " ms\n";
    out << "bill summary construction:     median " << s.median << " ms, p95 " << s.p95
        << " ms, worst " << s.worst << " ms\n";
    return 0;
}
