/*
 * Checks the conversion of text to pinyin initials and to full uppercase pinyin, both of which
 * look characters up in the shared PINYIN_TABLE, keyed by code point. The table starts empty and
 * is filled on first use with as many entries as the resource has rows. That is why the thread
 * test must run first, since QtTest runs slots in declaration order. readPinyinTable is checked on
 * a buffer of rows, and the resource is checked row by row for the format that reader expects.
 */
#include "core/pinyin.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QResource>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

class TestPinyin : public QObject
{
    Q_OBJECT

private slots:

    // Runs first, while the table is still empty: threads that all start on the empty table must
    // fill it once and all see the whole of it.
    void firstUseFromManyThreads()
    {
        QVERIFY(PINYIN_TABLE.isEmpty());
        const QString name = QStringLiteral("上海青岛啤酒500ml");
        // Every thread spins on this flag and all are released together, so each first call races
        // on the still-empty table.
        std::atomic<bool> go { false };
        std::vector<QByteArray> initials(8), full(8);
        std::vector<std::unique_ptr<QThread>> threads;
        for (size_t i = 0; i < initials.size(); ++i) {
            threads.emplace_back(QThread::create([&, i] {
                while (!go.load())
                    QThread::yieldCurrentThread();
                initials[i] = getPinyinInitials(name);
                full[i] = getPinyin(name);
            }));
            threads.back()->start();
        }
        go.store(true);
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        for (size_t i = 0; i < initials.size(); ++i) {
            QCOMPARE(initials[i], QByteArray("SHQDPJ500ml"));
            QCOMPARE(full[i], QByteArray("SHANGHAIQINGDAOPIJIU"));
        }
        // One entry per resource row, the same count the resource test checks.
        QCOMPARE(PINYIN_TABLE.size(), 20903);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("initials");
        QTest::addColumn<QByteArray>("full");
        // Initials keep non-Chinese characters unchanged, as UTF-8. The full reading keeps only
        // the readings of characters in the table, and a character whose row has no reading adds
        // nothing to either.
        QTest::newRow("two syllables")
            << QStringLiteral("上海") << QByteArray("SH") << QByteArray("SHANGHAI");
        QTest::newRow("Latin part kept in initials only") << QStringLiteral(
            "可口可乐330ml") << QByteArray("KKKL330ml") << QByteArray("KEKOUKELE");
        QTest::newRow("letters, digits and blanks unchanged")
            << QStringLiteral("Coca Cola 2L") << QByteArray("Coca Cola 2L") << QByteArray();
        QTest::newRow("other characters kept as UTF-8 in initials")
            << QStringLiteral("（大）·") << QStringLiteral("（D）·").toUtf8() << QByteArray("DA");
        QTest::newRow("row without a reading dropped")
            << QStringLiteral("兙上") << QByteArray("S") << QByteArray("SHANG");
        QTest::newRow("u-umlaut") << QStringLiteral("绿茶") << QByteArray("LC")
                                  << QByteArray("LU:CHA");
        QTest::newRow("neutral tone")
            << QStringLiteral("我的") << QByteArray("WD") << QByteArray("WODE");
        QTest::newRow("reading of a single letter")
            << QStringLiteral("嗯") << QByteArray("N") << QByteArray("N");
        QTest::newRow("last letter kept when cutting the tone")
            << QStringLiteral("娐") << QByteArray("F") << QByteArray("FU");
        QTest::newRow("ideographic zero")
            << QStringLiteral("〇") << QByteArray("L") << QByteArray("LING");
        QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
        QTest::newRow("outside the BMP kept whole")
            << QStringLiteral("𠀀上") << QByteArray("\xF0\xA0\x80\x80S") << QByteArray("SHANG");
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, initials);
        QFETCH(QByteArray, full);
        QCOMPARE(getPinyinInitials(text), initials);
        QCOMPARE(getPinyin(text), full);
    }

    // Polyphonic characters read with their first (most common) reading.
    void polyphonicTakesFirstReading()
    {
        QCOMPARE(getPinyin(QStringLiteral("乐")), QByteArray("LE"));
        QCOMPARE(getPinyin(QStringLiteral("万")), QByteArray("WAN"));
        QCOMPARE(PINYIN_TABLE.value(0x4E0A), QByteArray("SHANG"));
    }

    void readsRowsOfTheTableFormat()
    {
        // The reader takes a hexadecimal code and only its first reading. It uppercases that
        // reading and cuts one trailing tone digit, keeping u: and e^. Rows with a non-hexadecimal
        // code and empty lines are skipped, while a code alone maps to an empty value.
        QByteArray bytes("4E0A\tshang4\tshang3\r\n" // further readings ignored
                         "5A10\tfu\r\n" // no tone digit: every letter stays
                         "7EFF\tlu:4\r\n"
                         "8BF6\te^2\r\n"
                         "4E06\r\n" // no reading
                         "not a code\tfoo\r\n"
                         "\r\n"
                         "9E4F\tlu:3\r\n"
                         "9E4F\tpeng2\r\n" // a later row replaces an earlier one
                         "9999\tl\xC3\xBC"
                         "4\r\n" // UTF-8
                         "9998\tl\xFC"
                         "4\r\n" // Latin-1
                         "4e00 yi1"); // lower-case code, blank separator, no final line end
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The UTF-8 and the Latin-1 spelling of the same reading must both come out as this one
        // UTF-8 value.
        const QByteArray umlaut = QStringLiteral("LÜ").toUtf8();
        const QMap<quint64, QByteArray> expected { { 0x4E0A, "SHANG" }, { 0x5A10, "FU" },
            { 0x7EFF, "LU:" }, { 0x8BF6, "E^" }, { 0x4E06, "" }, { 0x9E4F, "PENG" },
            { 0x9999, umlaut }, { 0x9998, umlaut }, { 0x4E00, "YI" } };
        QCOMPARE(readPinyinTable(&buffer), expected);
    }

    void resourceHasOneRowPerCodePointInOrder()
    {
        const QString path = QStringLiteral(":/POS/Resource/Uni2Pinyin");
        // The resource must be stored uncompressed. Its rows end in CRLF with no line end after
        // the last, so every LF has its CR and no CR stands alone.
        QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.endsWith('\n'));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

        const QList<QByteArray> rows = bytes.split('\n');
        QCOMPARE(rows.size(), 20903);
        // A row is four uppercase hex digits and zero or more readings. Each reading is a tab,
        // lowercase letters with an optional u: or e^ part, and a tone digit 1 to 5.
        const QRegularExpression format(
            QStringLiteral("^([0-9A-F]{4})(\\t[a-z]+(u:[a-z]*|e\\^[a-z]*)?[1-5])*$"));
        int empty = 0;
        for (int i = 0; i < rows.size(); ++i) {
            QByteArray row = rows.at(i);
            if (row.endsWith('\r'))
                row.chop(1);
            const QRegularExpressionMatch match = format.match(QString::fromLatin1(row));
            QVERIFY2(match.hasMatch(), row.constData());
            // Row 0 holds 0x3007, then codes run without gaps from 0x4E00. Row i holds 0x4E00 + i
            // - 1, so the last row, 20902, holds 0x4E00 + 20901 = 0x9FA5.
            const uint expectedCode = i == 0 ? 0x3007 : 0x4E00 + i - 1;
            QCOMPARE(match.captured(1).toUInt(nullptr, 16), expectedCode);
            if (!row.contains('\t'))
                ++empty;
        }
        QCOMPARE(rows.first(), QByteArray("3007\tling2\r"));
        QCOMPARE(rows.at(1), QByteArray("4E00\tyi1\r"));
        QCOMPARE(rows.last(), QByteArray("9FA5\tyu4"));
        QCOMPARE(empty, 10);
    }

private:
    TempAppDir m_dir;
};

POS_TEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
