// The one judgement of the cloud's reply to an order upload, as each uploader gets it: the
// background queue (an answer without an order id is a refusal) and the uploads a person waits for,
// finishing a member sale and storing a takeaway order (such an answer leaves the result unknown).
#include "orders/OrderUploadReply.h"
#include "support/testsetup.h"

#include <QNetworkReply>
#include <QtTest>

namespace {

using OrderUploadReply::Verdict;
using OrderUploadReply::WithoutOrderId;

QString nameOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return QStringLiteral("accepted");
    case Verdict::AlreadySynced:
        return QStringLiteral("already synced");
    case Verdict::Refused:
        return QStringLiteral("refused");
    case Verdict::Unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("?");
}

const int SUCCESS = 0;
const int NO_SUCCESS = -1;

} // namespace

class TestOrderUploadReply : public QObject
{
    Q_OBJECT

private:
    // One reply and what each uploader is to make of it.
    static void addReply(const char *name, int code, const QByteArray &reply, Verdict queue,
        Verdict waited, bool withoutOrderId = false, const QString &message = QString())
    {
        QTest::newRow(name) << code << reply << nameOf(queue) << nameOf(waited) << withoutOrderId
                            << message;
    }

private slots:
    void judge_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("queueVerdict");
        QTest::addColumn<QString>("waitedVerdict");
        QTest::addColumn<bool>("withoutOrderId");
        QTest::addColumn<QString>("message");

        const QString synced = QStringLiteral("数据已经同步完成");

        // The cloud took the order: its id of at least six digits, not zero.
        addReply(
            "order id", SUCCESS, R"({"id":"1234567890123"})", Verdict::Accepted, Verdict::Accepted);
        addReply("order id of six digits", SUCCESS, R"({"id":"100000","result":[]})",
            Verdict::Accepted, Verdict::Accepted);

        // The cloud holds the order already, in either shape of its error reply.
        addReply("already synced in errors", NO_SUCCESS,
            R"({"errors":[{"message":"数据已经同步完成"}]})", Verdict::AlreadySynced,
            Verdict::AlreadySynced, false, synced);
        addReply("already synced beside a code", NO_SUCCESS,
            R"({"code":"isv.duplicate","message":"数据已经同步完成"})", Verdict::AlreadySynced,
            Verdict::AlreadySynced, false, synced);

        // Error replies refuse the order for every uploader.
        addReply("error entry", NO_SUCCESS, R"({"errors":[{"message":"门店已停用"}]})",
            Verdict::Refused, Verdict::Refused, false, QStringLiteral("门店已停用"));
        addReply("error code", NO_SUCCESS, R"({"code":"isv.invalid","message":"invalid session"})",
            Verdict::Refused, Verdict::Refused, false, QStringLiteral("invalid session"));
        addReply("error code beside an id", NO_SUCCESS,
            R"({"code":"isv.invalid","message":"参数错误","id":"1234567"})", Verdict::Refused,
            Verdict::Refused, false, QStringLiteral("参数错误"));
        addReply("already synced only in the second entry", NO_SUCCESS,
            R"({"errors":[{"message":"参数错误"},{"message":"数据已经同步完成"}]})",
            Verdict::Refused, Verdict::Refused, false, QStringLiteral("参数错误"));
        addReply("errors beside an id", NO_SUCCESS,
            R"({"errors":[{"message":"参数错误"}],"id":"1234567"})", Verdict::Refused,
            Verdict::Refused, false, QStringLiteral("参数错误"));

        // An answer without errors and without a usable order id: here the uploaders differ.
        addReply("empty object", SUCCESS, "{}", Verdict::Refused, Verdict::Unknown, true);
        addReply("id of five digits", SUCCESS, R"({"id":"12345"})", Verdict::Refused,
            Verdict::Unknown, true);
        addReply(
            "id zero", SUCCESS, R"({"id":"000000"})", Verdict::Refused, Verdict::Unknown, true);
        addReply("id as a JSON number", SUCCESS, R"({"id":1234567})", Verdict::Refused,
            Verdict::Unknown, true);
        addReply("id not a number", SUCCESS, R"({"id":"12345a7"})", Verdict::Refused,
            Verdict::Unknown, true);
        addReply("JSON array", NO_SUCCESS, R"([{"id":"1234567"}])", Verdict::Refused,
            Verdict::Unknown, true);

        // No answer of the cloud's at all: nothing is known about the order.
        addReply("text that is not JSON", NO_SUCCESS, "<html>502 Bad Gateway</html>",
            Verdict::Unknown, Verdict::Unknown);
        addReply("no reply text", NO_SUCCESS, "", Verdict::Unknown, Verdict::Unknown);
        addReply("time-out", QNetworkReply::TimeoutError, "", Verdict::Unknown, Verdict::Unknown);
        addReply("HTTP error with an order id in its page", QNetworkReply::InternalServerError,
            R"({"id":"1234567"})", Verdict::Unknown, Verdict::Unknown);
        addReply("HTTP error with an already-synced page", QNetworkReply::ContentNotFoundError,
            R"({"errors":[{"message":"数据已经同步完成"}]})", Verdict::Unknown, Verdict::Unknown);
    }

    void judge()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(QString, queueVerdict);
        QFETCH(QString, waitedVerdict);
        QFETCH(bool, withoutOrderId);
        QFETCH(QString, message);

        const OrderUploadReply::Judgement queue
            = OrderUploadReply::judge(code, reply, WithoutOrderId::IsRefusal);
        const OrderUploadReply::Judgement waited
            = OrderUploadReply::judge(code, reply, WithoutOrderId::IsUnknown);
        QCOMPARE(nameOf(queue.verdict), queueVerdict);
        QCOMPARE(nameOf(waited.verdict), waitedVerdict);
        for (const OrderUploadReply::Judgement &judgement : { queue, waited }) {
            QCOMPARE(judgement.withoutOrderId, withoutOrderId);
            QCOMPARE(judgement.message, message);
        }
    }
};

POS_TEST_GUILESS_MAIN(TestOrderUploadReply)
#include "tst_orderuploadreply.moc"
