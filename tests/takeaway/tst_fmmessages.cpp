// The aggregator's messages: reading pushed orders (fees and prices as the aggregator sends them),
// the till's announcement and answers byte for byte, and taking pushed bytes apart into messages
// (leading bytes dropped, split and joined pushes, a NUL ending a message, what senders put after
// a message, bytes that cannot be framed, a text that never ends).
#include "core/logging.h"
#include "support/testsetup.h"
#include "takeaway/FmFraming.h"
#include "takeaway/FmMessages.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Parses the JSON text into an object for the message to read; text that is not valid JSON gives
// an empty object, so the message sees no fields at all.
FM_Put_order order(const char *json)
{
    return FM_Put_order(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Prepends the eight bytes that the framing skips before each message. They mix NULs, braces and a
// quote, so a framing that looked inside them would go wrong.
QByteArray lead(const QByteArray &message)
{
    // Leading bytes that look like the start or end of a message: they are never read.
    const char leading[] = { 0, 0x7f, '{', '"', '}', 0, char(0xfe), 1 };
    // sizeof leading is 8, counting both NULs. The framing_data rows rely on this: lead("") leaves
    // 8 bytes waiting, and lead(first.left(20)) leaves 28.
    return QByteArray(leading, sizeof leading) + message;
}

// Three messages with braces, quotes and escapes in their strings.
const QList<QByteArray> &threeMessages()
{
    // Static, so the list is built once and the returned reference stays valid. The third literal
    // is split after the \x escapes because a following C would otherwise be read as another hex
    // digit of the last escape.
    static const QList<QByteArray> messages {
        "{\"fm_cmd\":\"put_order\",\"pay_id\":{\"fm_id\":\"A{\\\"}\"},\"products\":[{\"pid\":\"x\"}"
        "]}",
        "{\"fm_cmd\":\"put_order\",\"pay_id\":{\"fm_id\":\"B\\\\\"}}",
        "{\"fm_cmd\":\"refund_order\",\"fm_id\":\"\xe9\x80\x80"
        "C}\"}",
    };
    return messages;
}

// One letter per frame, in order, taken from "MTU" by the frame's kind: kind 0 gives M, 1 gives T
// and 2 gives U. Tests compare these strings, for example "MUM".
QString kinds(const QVector<FmFraming::Frame> &frames)
{
    QString out;
    for (const FmFraming::Frame &frame : frames)
        out += QLatin1Char("MTU"[frame.kind]);
    return out;
}

// Each frame's logged() text, in order, for comparison with the expected message texts.
QStringList logged(const QVector<FmFraming::Frame> &frames)
{
    QStringList out;
    for (const FmFraming::Frame &frame : frames)
        out.append(frame.logged());
    return out;
}

} // namespace

class TestFmMessages : public QObject
{
    Q_OBJECT

private slots:
    // A fee is read only when the JSON holds a whole number. Digits in a string, a fraction, null
    // or an absent key all read as 0.
    void payIdFees_data()
    {
        QTest::addColumn<QByteArray>("payId");
        QTest::addColumn<int>("shopFee");
        QTest::addColumn<int>("packageFee");
        QTest::newRow("whole numbers")
            << QByteArray("{\"shop_fee\":3000,\"package_fee\":200}") << 3000 << 200;
        QTest::newRow("digits as text")
            << QByteArray("{\"shop_fee\":\"1200\",\"package_fee\":\"2\"}") << 0 << 0;
        QTest::newRow("not whole")
            << QByteArray("{\"shop_fee\":1200.5,\"package_fee\":0.5}") << 0 << 0;
        QTest::newRow("null and absent") << QByteArray("{\"shop_fee\":null}") << 0 << 0;
    }
    void payIdFees()
    {
        QFETCH(QByteArray, payId);
        QFETCH(int, shopFee);
        QFETCH(int, packageFee);
        // Reads the fees from the bare pay_id object, not from a whole order.
        const FM_Pay_id fees(QJsonDocument::fromJson(payId).object());
        QCOMPARE(fees.getShopFee(), shopFee);
        QCOMPARE(fees.getPackageFee(), packageFee);
    }

    void orderFields()
    {
        // The product price 1250.5 comes back unchanged as a double. Fees, by contrast, must be
        // whole numbers.
        const FM_Put_order message = order(
            "{\"fm_cmd\":\"put_order\","
            "\"pay_id\":{\"fm_id\":\"FM-88\",\"pay_ebcode\":\"mtwm\",\"shop_fee\":3000},"
            "\"products\":[{\"pid\":\"a01\",\"consume_num\":2,\"original_price\":1250.5}]}");
        QCOMPARE(message.getFmCmd(), QStringLiteral("put_order"));
        QCOMPARE(message.getPayId().getFmId(), QStringLiteral("FM-88"));
        QCOMPARE(message.getPayId().getPayEbcode(), QStringLiteral("mtwm"));
        QCOMPARE(FmMessages::logFmId(message), QStringLiteral("FM-88"));
        QCOMPARE(message.getProducts().size(), 1);
        const FM_Product product(message.getProducts().first().toObject());
        QCOMPARE(product.getPid(), QStringLiteral("a01"));
        QCOMPARE(product.getConsumeNum(), 2);
        QCOMPARE(product.getOriginalPrice(), 1250.5);

        // No "pay_id" (or not an object) and no "products": nothing to read, no failure.
        const FM_Put_order bare
            = order("{\"fm_cmd\":\"refund_order\",\"fm_id\":\"FM-7\",\"pay_id\":3,"
                    "\"products\":\"x\"}");
        // A pay_id that is a number, not an object, reads as empty: no id, no pay code and a zero
        // fee.
        QCOMPARE(bare.getPayId().getFmId(), QString());
        QCOMPARE(bare.getPayId().getPayEbcode(), QString());
        QCOMPARE(bare.getPayId().getShopFee(), 0);
        QCOMPARE(bare.getProducts().size(), 0);
        // The refund id is read from the top-level fm_id.
        QCOMPARE(bare.getRefundFmId(), QStringLiteral("FM-7"));
        // logFmId returns the id inside pay_id, not the top-level refund id, so this order logs an
        // empty id even though it carries FM-7.
        QCOMPARE(FmMessages::logFmId(bare), QString());
    }

    void answersByteForByte()
    {
        // Success is statusCode 100 with an empty msg. The expected text lists msg before
        // statusCode, in alphabetical key order, with no spaces.
        QCOMPARE(FmMessages::reply(true).toJsonText().toUtf8(),
            QByteArray("{\"msg\":\"\",\"statusCode\":100}"));
        // Failure is statusCode 0 with a fixed message, given here as its UTF-8 bytes so that the
        // comparison is byte for byte.
        QCOMPARE(FmMessages::reply(false).toJsonText().toUtf8(),
            QByteArray("{\"msg\":\"POS\xe6\x8f\x90\xe4\xba\xa4\xe8\xae\xa2\xe5\x8d\x95\xe5\xa4\xb1"
                       "\xe8\xb4\xa5\",\"statusCode\":0}"));
        // Reads an answer from the aggregator; a non-empty msg comes back as sent.
        const FM_Response read(
            QJsonDocument::fromJson("{\"statusCode\":0,\"msg\":\"未授权\"}").object());
        QCOMPARE(read.getStatusCode(), 0);
        QCOMPARE(read.getMsg(), QStringLiteral("未授权"));
    }

    // A non-empty store id setting is sent as store_id. An empty setting falls back to the shop id
    // ("31"). The date is written as yyyyMMdd, so 2026-12-12 becomes "20261212".
    void storeInfo_data()
    {
        QTest::addColumn<QString>("storeIdSetting");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("store id set")
            << "S-9"
            << QByteArray(
                   "{\"fm_cmd\":\"put_store_info\",\"fm_ver\":\"1.0\",\"store_info\":"
                   "{\"business_date\":\"20261212\",\"operator_id\":\"501\",\"pos_id\":\"3\","
                   "\"store_id\":\"S-9\"}}");
        QTest::newRow("empty: the shop's id")
            << ""
            << QByteArray(
                   "{\"fm_cmd\":\"put_store_info\",\"fm_ver\":\"1.0\",\"store_info\":"
                   "{\"business_date\":\"20261212\",\"operator_id\":\"501\",\"pos_id\":\"3\","
                   "\"store_id\":\"31\"}}");
    }
    void storeInfo()
    {
        QFETCH(QString, storeIdSetting);
        QFETCH(QByteArray, expected);
        const FM_Put_store_info message = FmMessages::storeInfo(QDate(2026, 12, 12), storeIdSetting,
            QStringLiteral("31"), QStringLiteral("501"), QStringLiteral("3"));
        QCOMPARE(message.toJsonText().toUtf8(), expected);
    }

    // "left" is framing.pendingBytes() after every piece has been appended, meaning the bytes held
    // for a message not yet complete.
    void framing_data()
    {
        const QByteArray first = "{\"fm_cmd\":\"put_order\",\"pay_id\":{\"fm_id\":\"A{\\\"}\"}}";
        const QByteArray second = "{\"fm_cmd\":\"put_order\",\"pay_id\":{\"fm_id\":\"B\"}}";
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<qint64>("left");
        QTest::newRow("whole") << QList<QByteArray> { lead(first) }
                               << QStringList { QString::fromUtf8(first) } << qint64(0);
        // The pieces are 5, 30 and the rest. The first cut falls inside the eight leading bytes;
        // the second falls at byte 27 of the object, inside the "pay_id" key.
        QTest::newRow("split in the leading bytes and in a string") << QList<QByteArray> {
            lead(first).left(5), lead(first).mid(5, 30), lead(first).mid(35)
        } << QStringList { QString::fromUtf8(first) } << qint64(0);
        QTest::newRow("two in one write")
            << QList<QByteArray> { lead(first) + lead(second) }
            << QStringList { QString::fromUtf8(first), QString::fromUtf8(second) } << qint64(0);
        // A NUL right after the leading bytes ends an empty message.
        QTest::newRow("8 bytes and a NUL: empty") << QList<QByteArray> { lead(QByteArray(1, '\0')) }
                                                  << QStringList { QString() } << qint64(0);
        QTest::newRow("only the leading bytes: waits")
            << QList<QByteArray> { lead("") } << QStringList() << qint64(8);
        QTest::newRow("half an object: waits")
            << QList<QByteArray> { lead(first.left(20)) } << QStringList() << qint64(28);
        // Bytes after the leading bytes that do not start an object still come out as a message,
        // here "hello".
        QTest::newRow("not an object") << QList<QByteArray> { lead("hello") }
                                       << QStringList { QStringLiteral("hello") } << qint64(0);
        // A NUL ends the message even in the middle of an object, so the message is the first 20
        // bytes of the object.
        QTest::newRow("cut object ended by NUL")
            << QList<QByteArray> { lead(first.left(20) + '\0') }
            << QStringList { QString::fromUtf8(first.left(20)) } << qint64(0);
    }
    void framing()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, messages);
        QFETCH(qint64, left);
        // Each row starts with a new framing, so nothing carries over from another row.
        FmFraming framing;
        QStringList got;
        for (const QByteArray &piece : pieces)
            got += framing.append(piece);
        QCOMPARE(got, messages);
        QCOMPARE(framing.pendingBytes(), left);
    }

    // At close, finish() hands on what is waiting. Once each message's leading bytes have arrived,
    // that is a message, even an empty one.
    void framingAtClose()
    {
        FmFraming framing;
        QVERIFY(framing.append(lead("")).isEmpty());
        // The connection closed after the leading bytes: one empty message.
        QCOMPARE(framing.finish(), QStringList { QString() });
        // A second finish() finds nothing left.
        QVERIFY(framing.finish().isEmpty());
        QVERIFY(framing.append("1234567").isEmpty());
        // Seven bytes, one short of the leading bytes, give no message at close.
        QVERIFY(framing.finish().isEmpty()); // fewer than the leading bytes: nothing
    }

    void framingLimit()
    {
        FmFraming framing;
        // The open string never ends. Together with the leading bytes and the prefix, this puts
        // more than MAX_PENDING_BYTES on hold.
        framing.append(lead("{\"a\":\"") + QByteArray(FmFraming::MAX_PENDING_BYTES, 'x'));
        QVERIFY(framing.isOverLimit());
    }

    // Three messages on one connection, whatever a sender puts after each (nothing, a NUL, CR LF)
    // and whatever its leading bytes hold, in pieces of any size: the same three objects.
    void framingShapes_data()
    {
        QTest::addColumn<QByteArray>("leading");
        QTest::addColumn<QByteArray>("ending");
        // Each leading holds eight bytes. The explicit size 8 is needed where the literal contains
        // NULs; without it, QByteArray would stop at the first NUL.
        const QList<QPair<QByteArray, QByteArray>> leadings {
            { "digits", "00000042" },
            { "NUL, quote and braces", lead("") },
            { "all NUL", QByteArray(8, '\0') },
            { "brace last", QByteArray("\0\0\0\0\0\0\0{", 8) },
            { "CR LF first, object start last", QByteArray("\r\n\0\0\0\0{\"", 8) },
            { "empty object last", QByteArray("\r\n\r\n\0\0{}", 8) },
            { "all 0xff", QByteArray(8, char(0xff)) },
        };
        const QList<QPair<QByteArray, QByteArray>> endings {
            { "nothing", QByteArray() },
            { "NUL", QByteArray(1, '\0') },
            { "CR LF", "\r\n" },
        };
        // 7 leadings times 3 endings give 21 rows, each named after both.
        for (const auto &[leadingName, leading] : leadings) {
            for (const auto &[endingName, ending] : endings)
                QTest::addRow("%s, ending with %s", leadingName.constData(), endingName.constData())
                    << leading << ending;
        }
    }
    void framingShapes()
    {
        QFETCH(QByteArray, leading);
        QFETCH(QByteArray, ending);
        QByteArray stream;
        QStringList expected;
        for (const QByteArray &message : threeMessages()) {
            stream += leading + message + ending;
            expected.append(QString::fromUtf8(message));
        }
        // Piece sizes range from single bytes up to the whole stream in one read, with a new
        // framing for each size.
        for (const int piece : { 1, 2, 3, 7, 9, 10, 64, int(stream.size()) }) {
            FmFraming framing;
            QVector<FmFraming::Frame> frames;
            for (int at = 0; at < stream.size(); at += piece)
                frames += framing.read(stream.mid(at, piece));
            // Only the bytes a sender put after the last message may still be waiting, never part
            // of a message.
            QVERIFY2(framing.pendingBytes() <= ending.size(), qPrintable(QString::number(piece)));
            // An ending is shorter than eight leading bytes, so at close it produces no frame. The
            // kinds must then be exactly MMM.
            frames += framing.finishFrames();
            QVERIFY2(kinds(frames) == QLatin1String("MMM"),
                qPrintable(QStringLiteral("pieces of %1: %2").arg(piece).arg(kinds(frames))));
            QCOMPARE(logged(frames), expected);
        }
    }

    // Bytes from which no message can be placed are passed on whole up to the end of the next
    // object, as unframed; the messages after them are read as usual.
    void unframedBytes_data()
    {
        const QByteArray a = threeMessages().at(0);
        const QByteArray b = threeMessages().at(1);
        const QByteArray c = threeMessages().at(2);
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("inPieces"); // the same in pieces as whole
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QStringList>("logged");
        // The two extra NULs upset the count of leading bytes. Those NULs, the next leading bytes
        // and b come out as one unframed frame. Non-printable bytes are logged as \xNN, and braces
        // and quotes as they are.
        QTest::newRow("two NULs after a message")
            << lead(a) + QByteArray(2, '\0') + lead(b) + lead(c) << true << "MUM"
            << QStringList { QString::fromUtf8(a),
                   QStringLiteral("\\x00\\x00\\x00\\x7f{\"}\\x00\\xfe\\x01") + QString::fromUtf8(b),
                   QString::fromUtf8(c) };
        // Without its eighth leading byte, b is passed on unframed with the seven bytes in front
        // of it, and c is read as usual.
        QTest::newRow("seven leading bytes")
            << lead(a) + "0000042" + b + lead(c) << true << "MUM"
            << QStringList { QString::fromUtf8(a), QStringLiteral("0000042") + QString::fromUtf8(b),
                   QString::fromUtf8(c) };
        // In pieces, the text that came before the object is passed on as a text of its own.
        QTest::newRow("text before the object")
            << QByteArray("12345678x2") + a + lead(b) << false << "UM"
            << QStringList { QStringLiteral("12345678x2") + QString::fromUtf8(a),
                   QString::fromUtf8(b) };
    }
    void unframedBytes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, inPieces);
        QFETCH(QString, kinds);
        QFETCH(QStringList, logged);
        // Rows marked inPieces are also fed in 1-byte and 5-byte pieces; the others are fed whole
        // only.
        const QList<int> pieces = inPieces ? QList<int> { 1, 5, int(stream.size()) }
                                           : QList<int> { int(stream.size()) };
        for (const int piece : pieces) {
            FmFraming framing;
            QVector<FmFraming::Frame> frames;
            for (int at = 0; at < stream.size(); at += piece)
                frames += framing.read(stream.mid(at, piece));
            frames += framing.finishFrames();
            // ::kinds names the helper at namespace scope, because the QFETCH variable kinds hides
            // it inside this function.
            QCOMPARE(::kinds(frames), kinds);
            QCOMPARE(::logged(frames), logged);
        }
    }

    // A text that starts no object and holds no NUL: the piece that came first is passed on as an
    // excerpt, the rest is dropped unread and only counted (nothing grows), and past the limit the
    // framing says so. A NUL ends such a text, and the next message is read as usual.
    void textWithoutEnd()
    {
        FmFraming framing;
        // After the eight leading bytes, 10000 x's with no NUL and no brace give one text frame,
        // cut down to an excerpt.
        QVector<FmFraming::Frame> frames = framing.read("12345678" + QByteArray(10000, 'x'));
        QCOMPARE(kinds(frames), QStringLiteral("T"));
        QVERIFY(frames.first().text.startsWith(QString(LOG_EXCERPT_CHARS, QLatin1Char('x'))));
        QVERIFY2(frames.first().text.size() < LOG_EXCERPT_CHARS + 40,
            qPrintable(QString::number(frames.first().text.size())));
        // Nothing of that text is kept waiting.
        QCOMPARE(framing.pendingBytes(), qint64(0));
        // Each further 64 KiB of y's is only counted: it gives no frame and leaves nothing
        // pending, until the count passes the limit.
        while (!framing.isOverLimit()) {
            QVERIFY(framing.read(QByteArray(64 * 1024, 'y')).isEmpty());
            QCOMPARE(framing.pendingBytes(), qint64(0));
        }
        // The excerpt still begins with the first piece, leading digits included.
        QVERIFY(framing.excerpt().startsWith(QStringLiteral("12345678xxxx")));
        QVERIFY(framing.excerpt().size() < LOG_EXCERPT_CHARS + 40);

        FmFraming ended;
        // read() hands on the text after the leading bytes as it comes.
        QCOMPARE(logged(ended.read("12345678hello")), QStringList { QStringLiteral("hello") });
        const QVector<FmFraming::Frame> after
            = ended.read(QByteArray("world\0", 6) + lead(threeMessages().at(0)));
        QCOMPARE(kinds(after), QStringLiteral("M"));
        QCOMPARE(after.first().text, QString::fromUtf8(threeMessages().at(0)));
    }

    void answerFraming()
    {
        // The aggregator's answers on the till's connection carry no leading bytes.
        FmFraming framing(0);
        // With 0 leading bytes, objects follow each other directly. The unfinished second object
        // waits until ":0}" completes it.
        QCOMPARE(framing.append("{\"statusCode\":100,\"msg\":\"\"}{\"statusCode\""),
            QStringList { QStringLiteral("{\"statusCode\":100,\"msg\":\"\"}") });
        QCOMPARE(framing.append(":0}"), QStringList { QStringLiteral("{\"statusCode\":0}") });
    }
};

POS_TEST_GUILESS_MAIN(TestFmMessages)
#include "tst_fmmessages.moc"
