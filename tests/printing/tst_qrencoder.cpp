// The QR encoder checked against the standard's own figures (worked codeword examples, format and
// version information values, data capacities, alignment positions) and, end to end, against an
// independent decoder: every symbol here that should carry data is rendered with a quiet zone and
// read back with zbar.
#include "printing/QrEncoder.h"
#include "support/guilesssetup.h"

#include <QTextCodec>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <zbar.h>

using namespace zbar; // its C interface, declared in a namespace when read from C++

namespace {

using Encoder = std::unique_ptr<QrEncoder>;

// Returns the encoder inside a unique_ptr, so it is freed on every way out of a test, including
// the early return a failed QVERIFY or QCOMPARE makes.
Encoder newEncoder()
{
    return Encoder(new QrEncoder);
}

// Format information after masking, by level (L, M, Q, H) and mask reference.
const int kFormatInformation[4][8] = {
    { 0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976 },
    { 0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0 },
    { 0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED },
    { 0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B },
};

// Data codewords by version (row) and level (L, M, Q, H).
const int kDataCodewords[41][4] = { {}, { 19, 16, 13, 9 }, { 34, 28, 22, 16 }, { 55, 44, 34, 26 },
    { 80, 64, 48, 36 }, { 108, 86, 62, 46 }, { 136, 108, 76, 60 }, { 156, 124, 88, 66 },
    { 194, 154, 110, 86 }, { 232, 182, 132, 100 }, { 274, 216, 154, 122 }, { 324, 254, 180, 140 },
    { 370, 290, 206, 158 }, { 428, 334, 244, 180 }, { 461, 365, 261, 197 }, { 523, 415, 295, 223 },
    { 589, 453, 325, 253 }, { 647, 507, 367, 283 }, { 721, 563, 397, 313 }, { 795, 627, 445, 341 },
    { 861, 669, 485, 385 }, { 932, 714, 512, 406 }, { 1006, 782, 568, 442 },
    { 1094, 860, 614, 464 }, { 1174, 914, 664, 514 }, { 1276, 1000, 718, 538 },
    { 1370, 1062, 754, 596 }, { 1468, 1128, 808, 628 }, { 1531, 1193, 871, 661 },
    { 1631, 1267, 911, 701 }, { 1735, 1373, 985, 745 }, { 1843, 1455, 1033, 793 },
    { 1955, 1541, 1115, 845 }, { 2071, 1631, 1171, 901 }, { 2191, 1725, 1231, 961 },
    { 2306, 1812, 1286, 986 }, { 2434, 1914, 1354, 1054 }, { 2566, 1992, 1426, 1096 },
    { 2702, 2102, 1502, 1142 }, { 2812, 2216, 1582, 1222 }, { 2956, 2334, 1666, 1276 } };

// Indexed by the level argument passed to encode: 0 is L, 1 M, 2 Q, 3 H. Used only to build row
// names.
const char *const kLevelNames[4] = { "L", "M", "Q", "H" };

// Lower-case letters and punctuation put this outside the numeric and alphanumeric sets, so it
// always needs a byte segment. The segmentation tests append digits to it to see whether they join
// that segment or start their own.
const QByteArray kLink = QByteArrayLiteral("https://nutrition.example.com/report?order=");

QByteArray digits(int count)
{
    // The step of 7 is coprime to 10, so each run of ten characters holds every digit once: i = 0,
    // 1, 2 give '3', '0', '7'. The text is all digits, so the whole input can be one numeric
    // segment.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text.append(char('0' + (i * 7 + 3) % 10));
    return text;
}

// Lower-case letters only: one 8-bit segment whatever the length.
QByteArray lowerCase(int count)
{
    QByteArray text;
    // 11 is coprime to 26, so the letters cycle through the alphabet with period 26: i = 0, 1 give
    // 'f', 'q'.
    for (int i = 0; i < count; ++i)
        text.append(char('a' + (i * 11 + 5) % 26));
    return text;
}

QByteArray shiftJis(const QString &text)
{
    // The tests feed the encoder the Shift JIS bytes, which are what its Kanji detection inspects.
    // They do not use the QString.
    QTextCodec *codec = QTextCodec::codecForName("Shift_JIS");
    Q_ASSERT(codec);
    return codec->fromUnicode(text);
}

// 8 bits per pixel, 0 = dark, with a four-module quiet zone.
QByteArray render(const QrEncoder &qr, int scale, int *width)
{
    const int quiet = 4;
    // The quiet zone adds four modules on each side. A version 1 symbol (21 modules) at scale 4
    // gives (21 + 8) * 4 = 116 pixels a side.
    const int side = (qr.symbolSize + 2 * quiet) * scale;
    // Starts all white (255), so only dark modules need painting and the quiet zone stays light.
    QByteArray pixels(side * side, char(255));
    for (int x = 0; x < qr.symbolSize; ++x) {
        for (int y = 0; y < qr.symbolSize; ++y) {
            // modules is indexed [x][y], column first, and any nonzero value is dark.
            if (!qr.modules[x][y])
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                // Row offset of pixel row (y + quiet) * scale + dy. Each dark module is a
                // scale-by-scale square.
                char *line = pixels.data() + ((y + quiet) * scale + dy) * side;
                memset(line + (x + quiet) * scale, 0, scale);
            }
        }
    }
    *width = side;
    return pixels;
}

QList<QByteArray> decode(const QrEncoder &qr)
{
    int side = 0;
    // Symbols over 100 modules (version 21 and up, since 4 * 21 + 17 = 101) are drawn at scale 3
    // to keep the image smaller. Version 40 gives (177 + 8) * 3 = 555 pixels a side.
    const QByteArray pixels = render(qr, qr.symbolSize > 100 ? 3 : 4, &side);
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // Turns every symbology off and then QR back on, so no other barcode reader can report a
    // symbol.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    // Y800 is zbar's 8-bit greyscale format, which matches the one byte per pixel that render
    // produces.
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, side, side);
    // zbar only borrows the buffer; with no cleanup handler it does not free it. pixels outlives
    // the scan because the image is destroyed before this function returns.
    zbar_image_set_data(image, pixels.constData(), pixels.size(), nullptr);
    zbar_scan_image(scanner, image);
    QList<QByteArray> texts;
    // Every symbol found is collected. Tests compare the result with a one-element list, so a
    // symbol that is found twice, or not at all, fails just as wrong bytes do.
    for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
         symbol = zbar_symbol_next(symbol)) {
        texts << QByteArray(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

// Reorders the arguments into QrEncoder::encode's order. Version 0 leaves the choice of version to
// the encoder, as the capacity rows show. mask -1 lets the encoder choose the mask.
bool encode(QrEncoder &qr, const QByteArray &data, int level, int version = 0,
    bool autoExtend = true, int mask = -1, bool shiftJisText = false)
{
    return qr.encode(level, version, autoExtend, mask, data.constData(), data.size(), shiftJisText);
}

// Reads the 15 format bits of one copy, putting bit i from the i-th module of that copy. The
// result can then be compared directly with kFormatInformation.
int formatCopy(const QrEncoder &qr, int copy)
{
    const int size = qr.symbolSize;
    int bits = 0;
    for (int i = 0; i < 15; ++i) {
        int x = 8;
        int y = 0;
        // Copy 0 wraps the upper-left finder. It goes down column 8 over rows 0–5, skips row 6
        // (timing), takes rows 7 and 8, then runs along row 8 at x = 7 and x = 5 down to 0, again
        // skipping the timing column 6: i = 9 gives x = 5, i = 14 gives x = 0.
        if (copy == 0) {
            if (i <= 5)
                y = i;
            else if (i <= 7)
                y = i + 1;
            else if (i == 8)
                x = 7, y = 8;
            else
                x = 14 - i, y = 8;
        } else {
            // Copy 1 is split. Bits 0–7 run leftward along row 8 from the right edge. Bits 8–14
            // run down column 8 from size - 7 to the bottom edge, which skips the dark module at
            // (8, size - 8).
            if (i <= 7)
                x = size - 1 - i, y = 8;
            else
                y = size - 15 + i;
        }
        // The shift builds the value only if every module is exactly 0 or 1, which
        // functionPatterns checks over the whole array.
        bits |= qr.modules[x][y] << i;
    }
    return bits;
}

// copy 0: lower left (6 wide, 3 high); copy 1: upper right (3 wide, 6 high).
int versionCopy(const QrEncoder &qr, int copy)
{
    int bits = 0;
    for (int i = 0; i < 18; ++i) {
        // near runs 0–5 and far runs over the three modules size - 11 to size - 9. For version 7
        // (size 45), far is 34, 35, 36.
        const int near = i / 3;
        const int far = qr.symbolSize - 11 + i % 3;
        bits |= (copy == 0 ? qr.modules[near][far] : qr.modules[far][near]) << i;
    }
    return bits;
}

// Checks the 5×5 block around (cx, cy). Modules at Chebyshev distance 0 or 2 must be dark and
// those at distance 1 light, which gives a dark centre, a light ring and a dark border. The centre
// must be at least 2 modules from each edge.
bool isAlignmentPattern(const QrEncoder &qr, int cx, int cy)
{
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const bool dark = qMax(qAbs(dx), qAbs(dy)) != 1;
            if (qr.modules[cx + dx][cy + dy] != (dark ? 1 : 0))
                return false;
        }
    }
    return true;
}

// Flattens the encoder's segment list into mode, length pairs. As the rows use them, mode 0 is
// numeric, 1 alphanumeric, 2 byte and 3 Kanji.
QVector<int> segments(const QrEncoder &qr)
{
    QVector<int> list;
    for (int i = 0; i < qr.segmentCount; ++i)
        list << qr.segmentModes[i] << qr.segmentLengths[i];
    return list;
}

// The mask choice's score of a finished symbol, counted from the rules on the final matrix.
int penaltyOf(const QrEncoder &qr)
{
    const int size = qr.symbolSize;
    int score = 0;
    // vertical 0 scans rows (at(k) is modules[k][line]) and vertical 1 scans columns, so the run
    // and finder rules are each counted in both directions.
    for (int vertical = 0; vertical < 2; ++vertical) {
        for (int line = 0; line < size; ++line) {
            auto at = [&](int k) {
                // Positions outside the symbol count as light, as the quiet zone is. A finder-like
                // pattern at the edge therefore sees light modules beyond it.
                if (k < 0 || k >= size)
                    return 0;
                return int(vertical ? qr.modules[line][k] : qr.modules[k][line]);
            };
            for (int start = 0; start < size;) {
                int end = start;
                while (end < size && at(end) == at(start))
                    ++end;
                // A run of five or more same-coloured modules scores 3, plus 1 per extra module: a
                // run of 7 scores 5.
                if (end - start >= 5)
                    score += 3 + (end - start - 5);
                start = end;
            }
            static const int finder[7] = { 1, 0, 1, 1, 1, 0, 1 };
            for (int p = 0; p + 7 <= size; ++p) {
                // Matches dark-light-dark-dark-dark-light-dark with a light module on each side.
                // It scores 40 only if three more light modules follow on at least one side,
                // giving four light modules in a row next to the pattern.
                bool match = at(p - 1) == 0 && at(p + 7) == 0;
                for (int k = 0; k < 7 && match; ++k)
                    match = at(p + k) == finder[k];
                const bool lightBefore = !at(p - 2) && !at(p - 3) && !at(p - 4);
                const bool lightAfter = !at(p + 8) && !at(p + 9) && !at(p + 10);
                if (match && (lightBefore || lightAfter))
                    score += 40;
            }
        }
    }
    int dark = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            dark += qr.modules[x][y];
            // Every 2×2 block of one colour scores 3. Blocks overlap, so a solid 3×3 area counts
            // four blocks, 12 points.
            if (x + 1 < size && y + 1 < size) {
                const int sum = qr.modules[x][y] + qr.modules[x + 1][y] + qr.modules[x][y + 1]
                    + qr.modules[x + 1][y + 1];
                if (sum == 0 || sum == 4)
                    score += 3;
            }
        }
    }
    // Integer division truncates. For version 1, 441 modules with 200 dark gives 24100 / 441 = 54
    // percent light. |54 - 50| / 5 = 0, so this rule adds nothing.
    const int lightPercent = (size * size - dark) * 100 / (size * size);
    return score + qAbs(lightPercent - 50) / 5 * 10;
}

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows that its
// partner reads with QFETCH.
class TestQrEncoder : public QObject
{
    Q_OBJECT

private slots:
    void codewords_data();
    void codewords();
    void kanjiBitStream();
    void formatInformation_data();
    void formatInformation();
    void versionInformation_data();
    void versionInformation();
    void capacity_data();
    void capacity();
    void everyVersionAndLevel_data();
    void everyVersionAndLevel();
    void requestedVersion_data();
    void requestedVersion();
    void zeroTerminated();
    void kanjiPairs_data();
    void kanjiPairs();
    void segmentation_data();
    void segmentation();
    void functionPatterns_data();
    void functionPatterns();
    void alignmentPatterns_data();
    void alignmentPatterns();
    void automaticMaskIsAForcedMask();
    void automaticMaskScoresLowest_data();
    void automaticMaskScoresLowest();
    void roundTrip_data();
    void roundTrip();
};

void TestQrEncoder::codewords_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<QVector<int>>("expected");

    // The expected list is every codeword of the version 1 symbol: 16 data codewords then 10 error
    // correction codewords at M, 13 and 13 at Q. The 236, 17 pairs are the standard's pad
    // codewords, which fill the data capacity.
    QTest::newRow("numeric 1-M") << QByteArray("01234567") << 1
                                 << QVector<int> { 16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236,
                                        17, 236, 17, 236, 17, 165, 36, 212, 193, 237, 54, 199, 135,
                                        44, 85 };
    QTest::newRow("alphanumeric 1-Q")
        << QByteArray("HELLO WORLD") << 2
        << QVector<int> { 32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 168, 72, 22, 82,
               217, 54, 156, 0, 46, 15, 180, 122, 16 };
}

void TestQrEncoder::codewords()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(QVector<int>, expected);

    Encoder qr = newEncoder();
    // Version 1 with no extension, so a failure to fit is reported instead of hidden by a larger
    // symbol.
    QVERIFY(encode(*qr, data, level, 1, false));
    QCOMPARE(qr->version, 1);
    QCOMPARE(qr->codewordCount, expected.size());
    QVector<int> actual;
    for (int i = 0; i < qr->codewordCount; ++i)
        actual << qr->allCodewords[i];
    QCOMPARE(actual, expected);
    QCOMPARE(decode(*qr), QList<QByteArray> { data });
}

// The standard's Kanji example: 0x935F 0xE4AA become 13-bit values 0xD9F and 0x1AAA.
void TestQrEncoder::kanjiBitStream()
{
    Encoder qr = newEncoder();
    // Level M, version 1, with Shift JIS detection on so the two byte pairs become one Kanji
    // segment.
    QVERIFY(encode(*qr, QByteArray("\x93\x5F\xE4\xAA"), 1, 1, false, -1, true));
    // Kanji mode 1000, count 2 in 8 bits, the two 13-bit values, then a 0000 terminator: 0xA8 ends
    // with its first two bits. Zero fill completes 0x00, and the pad codewords 0xEC, 0x11 follow.
    const QVector<int> expected { 0x80, 0x26, 0xCF, 0xEA, 0xA8, 0x00, 0xEC, 0x11 };
    QVector<int> actual;
    for (int i = 0; i < expected.size(); ++i)
        actual << qr->dataCodewords[i];
    QCOMPARE(actual, expected);
}

void TestQrEncoder::formatInformation_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mask");
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask)
            QTest::addRow("%s mask %d", kLevelNames[level], mask) << level << mask;
    }
}

void TestQrEncoder::formatInformation()
{
    QFETCH(int, level);
    QFETCH(int, mask);

    Encoder qr = newEncoder();
    // The text is all in the alphanumeric set. The mask is forced so every level and mask pair is
    // produced once.
    QVERIFY(encode(*qr, "FORMAT 123", level, 0, true, mask));
    QCOMPARE(qr->maskNumber, mask);
    // Both copies must hold the same table value, which already includes the fixed XOR mask of the
    // format bits.
    QCOMPARE(formatCopy(*qr, 0), kFormatInformation[level][mask]);
    QCOMPARE(formatCopy(*qr, 1), kFormatInformation[level][mask]);
    QCOMPARE(decode(*qr), QList<QByteArray> { "FORMAT 123" });
}

void TestQrEncoder::versionInformation_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("expected");
    // Only versions 7 and up carry version information. These are the standard's 18-bit values.
    QTest::newRow("7") << 7 << 0x07C94;
    QTest::newRow("8") << 8 << 0x085BC;
    QTest::newRow("40") << 40 << 0x28C69;
}

void TestQrEncoder::versionInformation()
{
    QFETCH(int, version);
    QFETCH(int, expected);

    Encoder qr = newEncoder();
    QVERIFY(encode(*qr, "VERSION", 1, version, false));
    // Size grows by 4 modules per version: version 7 is 45, version 40 is 177.
    QCOMPARE(qr->symbolSize, 4 * version + 17);
    QCOMPARE(versionCopy(*qr, 0), expected);
    QCOMPARE(versionCopy(*qr, 1), expected);
    QCOMPARE(decode(*qr), QList<QByteArray> { "VERSION" });
}

void TestQrEncoder::capacity_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version"); // 0: does not fit

    // The 40-L numeric limit is 7089 digits, and one more digit must fail.
    QTest::newRow("40-L 7089 digits") << digits(7089) << 0 << 40;
    QTest::newRow("40-L 7090 digits") << digits(7090) << 0 << 0;
    // 1276 data codewords at 40-H, less 20 header bits (4-bit mode, 16-bit count), give (10208 -
    // 20) / 8 = 1273 whole bytes.
    QTest::newRow("40-H 1273 bytes") << lowerCase(1273) << 3 << 40;
    QTest::newRow("40-H 1274 bytes") << lowerCase(1274) << 3 << 0;
    // Version 9-H has 100 data codewords and an 8-bit byte count, so (800 - 12) / 8 = 98 bytes
    // fit. 99 bytes need 804 bits, so the encoder moves to version 10, whose count field is 16
    // bits: 812 ≤ 976.
    QTest::newRow("H 98 bytes") << lowerCase(98) << 3 << 9;
    QTest::newRow("H 99 bytes, wider count") << lowerCase(99) << 3 << 10;
    QTest::newRow("far too long") << lowerCase(9000) << 0 << 0;
    // Alternating classes: more first-pass segments than any symbol has data codewords.
    QTest::newRow("4000 alternating digits and letters")
        << QByteArray("1A").repeated(2000) << 0 << 39;
    // Lower-case letters force byte mode, so 6000 characters exceed the 2956 codewords of 40-L
    // however the digits are split.
    QTest::newRow("6000 alternating digits and lower case")
        << QByteArray("1a").repeated(3000) << 0 << 0;
}

void TestQrEncoder::capacity()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(int, version);

    Encoder qr = newEncoder();
    // Version is chosen automatically, and success must match whether a version is expected.
    QCOMPARE(encode(*qr, data, level), version != 0);
    if (version == 0)
        return;
    QCOMPARE(qr->version, version);
    QCOMPARE(decode(*qr), QList<QByteArray> { data });
}

// Byte data filling each version to the last codeword: the version chosen for it, and the
// symbol read back, check the block structure and placement of every version and level.
void TestQrEncoder::everyVersionAndLevel_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("level");
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level)
            QTest::addRow("%d-%s", version, kLevelNames[level]) << version << level;
    }
}

void TestQrEncoder::everyVersionAndLevel()
{
    QFETCH(int, version);
    QFETCH(int, level);

    // The byte mode header is 4 mode bits plus a count field of 8 bits up to version 9 and 16 bits
    // from version 10.
    const int header = 4 + (version <= 9 ? 8 : 16);
    // Version 1-L has 19 codewords: (152 - 12) / 8 = 17 bytes, using 148 of the 152 bits.
    const int bytes = (kDataCodewords[version][level] * 8 - header) / 8;
    const QByteArray data = lowerCase(bytes);
    Encoder qr = newEncoder();
    QVERIFY(encode(*qr, data, level));
    QCOMPARE(qr->version, version);
    QCOMPARE(qr->symbolSize, 4 * version + 17);
    QCOMPARE(decode(*qr), QList<QByteArray> { data });

    if (version == 40)
        return; // see capacity()
    // One more byte overflows by construction. For 1-L, 18 * 8 + 12 = 156 > 152, so the next
    // version must be chosen, including the step from 9 to 10 where the count widens. The same
    // encoder object is reused.
    QVERIFY(encode(*qr, data + "x", level));
    QCOMPARE(qr->version, version + 1);
}

void TestQrEncoder::requestedVersion_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("autoExtend");
    QTest::addColumn<int>("version"); // 0: fails

    // 110 bytes at level M need version 7 (version 6 holds 108 data codewords).
    const QByteArray needsSeven = lowerCase(110);
    QTest::newRow("5 too small, extended") << needsSeven << 5 << true << 7;
    QTest::newRow("5 too small, not extended") << needsSeven << 5 << false << 0;
    QTest::newRow("7 exactly") << needsSeven << 7 << false << 7;
    // A requested version larger than needed is kept, whether or not extension is allowed.
    QTest::newRow("10 for small data") << QByteArray("HELLO") << 10 << false << 10;
    QTest::newRow("10 for small data, extend allowed") << QByteArray("HELLO") << 10 << true << 10;
    QTest::newRow("27 for small data") << QByteArray("HELLO") << 27 << false << 27;
    // 200 bytes at M need 1612 bits, more than version 9's 1456. Version 10, with its 16-bit
    // count, needs 1620 of 1728.
    QTest::newRow("9 for group 1 data, extended") << lowerCase(200) << 9 << true << 10;
}

void TestQrEncoder::requestedVersion()
{
    QFETCH(QByteArray, data);
    QFETCH(int, requested);
    QFETCH(bool, autoExtend);
    QFETCH(int, version);

    Encoder qr = newEncoder();
    QCOMPARE(encode(*qr, data, 1, requested, autoExtend), version != 0);
    if (version == 0)
        return;
    QCOMPARE(qr->version, version);
    QCOMPARE(qr->symbolSize, 4 * version + 17);
    QCOMPARE(decode(*qr), QList<QByteArray> { data });
}

void TestQrEncoder::zeroTerminated()
{
    Encoder qr = newEncoder();
    // A length of 0, and below of -1, both make encode measure the string up to its terminating
    // zero, as the decoded text shows.
    QVERIFY(qr->encode(3, 0, true, -1, "https://example.com/x", 0));
    QCOMPARE(decode(*qr), QList<QByteArray> { "https://example.com/x" });
    QVERIFY(qr->encode(3, 0, true, -1, "ABC", -1));
    QCOMPARE(decode(*qr), QList<QByteArray> { "ABC" });
    // An empty string fails to encode.
    QVERIFY(!qr->encode(3, 0, true, -1, "", 0));
}

void TestQrEncoder::kanjiPairs_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shiftJisText");
    QTest::addColumn<QVector<int>>("expected"); // mode, length of each segment

    // The rows probe the Shift JIS pair ranges 0x8140–0x9FFC and 0xE040–0xEBBF. The last pair
    // inside each range is Kanji (mode 3); one past it, or a second byte of 0x3F, falls back to a
    // byte segment (mode 2).
    QTest::newRow("9F FC") << QByteArray("\x9F\xFC") << true << QVector<int> { 3, 2 };
    QTest::newRow("9F FD") << QByteArray("\x9F\xFD") << true << QVector<int> { 2, 2 };
    QTest::newRow("EB BF") << QByteArray("\xEB\xBF") << true << QVector<int> { 3, 2 };
    QTest::newRow("EB C0") << QByteArray("\xEB\xC0") << true << QVector<int> { 2, 2 };
    QTest::newRow("81 3F") << QByteArray("\x81\x3F") << true << QVector<int> { 2, 2 };
    // A lone lead byte at the end cannot pair, and the expected result puts all three bytes in one
    // byte segment.
    QTest::newRow("lead byte last") << QByteArray("\x93\x5F\x93") << true << QVector<int> { 2, 3 };
    // Five characters encode as ten Shift JIS bytes. The expected length, 10, is in bytes, not
    // characters.
    QTest::newRow("Shift JIS text")
        << shiftJis(QStringLiteral("漢字モード")) << true << QVector<int> { 3, 10 };
    QTest::newRow("Shift JIS bytes, flag off")
        << shiftJis(QStringLiteral("漢字モード")) << false << QVector<int> { 2, 10 };
    // With detection off, the 12 UTF-8 bytes of four characters stay one byte segment.
    QTest::newRow("Chinese UTF-8")
        << QStringLiteral("营养成分").toUtf8() << false << QVector<int> { 2, 12 };
}

void TestQrEncoder::kanjiPairs()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, shiftJisText);
    QFETCH(QVector<int>, expected);

    Encoder qr = newEncoder();
    QVERIFY(encode(*qr, data, 1, 0, true, -1, shiftJisText));
    QCOMPARE(segments(*qr), expected);
}

void TestQrEncoder::segmentation_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVector<int>>("expected"); // mode, length of each segment

    const int link = kLink.size();
    // Two trailing digits stay in the byte segment, while twenty split off as a numeric segment.
    QTest::newRow("link, two digits absorbed") << kLink + "12" << QVector<int> { 2, link + 2 };
    QTest::newRow("link, long digit tail kept")
        << kLink + digits(20) << QVector<int> { 2, link, 0, 20 };
    QTest::newRow("alphanumeric") << QByteArray("HELLO WORLD") << QVector<int> { 1, 11 };
    QTest::newRow("short digits inside alphanumeric")
        << QByteArray("AB12CD") << QVector<int> { 1, 6 };
    // Twelve digits inside alphanumeric text become their own numeric segment, while two (the
    // previous row) do not.
    QTest::newRow("long digits inside alphanumeric")
        << QByteArray("ABC123456789012DEF") << QVector<int> { 1, 3, 0, 12, 1, 3 };
    QTest::newRow("digit between letters") << QByteArray("ab1cd") << QVector<int> { 2, 5 };
}

void TestQrEncoder::segmentation()
{
    QFETCH(QByteArray, data);
    QFETCH(QVector<int>, expected);

    Encoder qr = newEncoder();
    // Level H, automatic version and mask.
    QVERIFY(encode(*qr, data, 3));
    QCOMPARE(segments(*qr), expected);
    QCOMPARE(decode(*qr), QList<QByteArray> { data });
}

void TestQrEncoder::functionPatterns_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("1") << 1;
    QTest::newRow("7") << 7;
    QTest::newRow("40") << 40;
}

void TestQrEncoder::functionPatterns()
{
    QFETCH(int, version);

    Encoder qr = newEncoder();
    // Level L at a fixed version, so the fixed patterns are checked at the smallest size, the
    // first size with version information, and the largest.
    QVERIFY(encode(*qr, "TIMING", 0, version, false));
    const int size = qr->symbolSize;
    // The module at (8, size - 8) is always dark.
    QCOMPARE(qr->modules[8][size - 8], 1);
    QCOMPARE(qr->modules[8][6], 1);
    QCOMPARE(qr->modules[6][8], 1);
    // Both timing patterns alternate between the finders, dark at even indices. That is also why
    // (8, 6) and (6, 8) above are dark.
    for (int i = 8; i <= size - 9; ++i) {
        QCOMPARE(qr->modules[i][6], i % 2 == 0 ? 1 : 0);
        QCOMPARE(qr->modules[6][i], i % 2 == 0 ? 1 : 0);
    }
    // Finder corners and their separators.
    for (const QPoint corner : { QPoint(0, 0), QPoint(size - 7, 0), QPoint(0, size - 7) }) {
        // Each finder has a dark corner at its origin, a light ring at offset 1 and a dark core at
        // offset 3.
        QCOMPARE(qr->modules[corner.x()][corner.y()], 1);
        QCOMPARE(qr->modules[corner.x() + 1][corner.y() + 1], 0);
        QCOMPARE(qr->modules[corner.x() + 3][corner.y() + 3], 1);
    }
    // These are the light separator modules at the inner corner of each finder.
    QCOMPARE(qr->modules[7][7], 0);
    QCOMPARE(qr->modules[size - 8][7], 0);
    QCOMPARE(qr->modules[7][size - 8], 0);
    // Checks the whole fixed-size array. Every module must be 0 or 1, and every position beyond
    // symbolSize must be 0, which the memcmp in automaticMaskIsAForcedMask relies on.
    for (int x = 0; x < QrEncoder::MaxSymbolSize; ++x) {
        for (int y = 0; y < QrEncoder::MaxSymbolSize; ++y) {
            const int module = qr->modules[x][y];
            QVERIFY2(module == 0 || (module == 1 && x < size && y < size),
                qPrintable(QStringLiteral("(%1, %2) = %3").arg(x).arg(y).arg(module)));
        }
    }
}

void TestQrEncoder::alignmentPatterns_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QVector<int>>("centres"); // empty: none

    QTest::newRow("1") << 1 << QVector<int> {};
    // Centres are placed at every pair of listed coordinates except the three that overlap
    // finders. For version 2 that leaves (18, 18) alone, where 18 = 25 - 7.
    QTest::newRow("2") << 2 << QVector<int> { 6, 18 };
    QTest::newRow("7") << 7 << QVector<int> { 6, 22, 38 };
    QTest::newRow("22") << 22 << QVector<int> { 6, 26, 50, 74, 98 };
    QTest::newRow("40") << 40 << QVector<int> { 6, 30, 58, 86, 114, 142, 170 };
}

void TestQrEncoder::alignmentPatterns()
{
    QFETCH(int, version);
    QFETCH(QVector<int>, centres);

    Encoder qr = newEncoder();
    for (int mask = 0; mask < 8; ++mask) {
        // Every mask is forced, since a data region can look like an alignment pattern under one
        // mask but not under all eight.
        QVERIFY(encode(*qr, "ALIGN", 2, version, false, mask));
        // size - 7 is the last alignment coordinate; pairing it with 6 lands under a finder.
        const int last = qr->symbolSize - 7;
        // Version 1 passes as soon as one mask lacks the pattern at (14, 14). If all eight show
        // it, the loop ends and the final check fails.
        if (centres.isEmpty()) {
            // Where the next version's pattern sits, a version 1 symbol carries data, so some
            // mask must break the pattern there.
            if (!isAlignmentPattern(*qr, last, last))
                return;
            continue;
        }
        for (int cx : centres) {
            for (int cy : centres) {
                const bool underFinder
                    = (cx == 6 && (cy == 6 || cy == last)) || (cx == last && cy == 6);
                if (!underFinder)
                    QVERIFY2(isAlignmentPattern(*qr, cx, cy),
                        qPrintable(QString::number(cx) + "," + QString::number(cy)));
            }
        }
    }
    // Reaching here with centres listed means every pattern held under every mask.
    QVERIFY2(!centres.isEmpty(), "an alignment pattern at (14, 14) under every mask");
}

void TestQrEncoder::automaticMaskIsAForcedMask()
{
    const QByteArray data = kLink + digits(20);
    Encoder automatic = newEncoder();
    QVERIFY(encode(*automatic, data, 3));
    QVERIFY(automatic->maskNumber >= 0 && automatic->maskNumber < 8);
    Encoder forced = newEncoder();
    // Forcing the mask the encoder chose must reproduce the identical matrix, compared over the
    // full array, beyond the symbol too.
    QVERIFY(encode(*forced, data, 3, 0, true, automatic->maskNumber));
    QCOMPARE(forced->symbolSize, automatic->symbolSize);
    QVERIFY(memcmp(forced->modules, automatic->modules, sizeof(forced->modules)) == 0);
}

void TestQrEncoder::automaticMaskScoresLowest_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("tied"); // two masks share the lowest score
    QTest::newRow("numeric 1-M") << QByteArray("01234567") << 1 << 1 << false;
    QTest::newRow("link H") << kLink + digits(20) << 3 << 0 << false;
    QTest::newRow("letters 7-L") << lowerCase(100) << 0 << 7 << false;
    QTest::newRow("digits 20-Q") << digits(600) << 2 << 20 << false;
    QTest::newRow("tie of 1 and 7") << QByteArray("T17") << 3 << 1 << true;
    QTest::newRow("tie of 3 and 4") << QByteArray("T79") << 3 << 1 << true;
}

void TestQrEncoder::automaticMaskScoresLowest()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(int, version);
    QFETCH(bool, tied);

    Encoder qr = newEncoder();
    QVector<int> scores;
    for (int mask = 0; mask < 8; ++mask) {
        // Each mask is forced and scored with penaltyOf, independently of the encoder's own
        // scoring.
        QVERIFY(encode(*qr, data, level, version, true, mask));
        scores << penaltyOf(*qr);
    }
    // min_element returns the first of equal minima, so a tie resolves to the lowest mask number.
    const auto lowest = std::min_element(scores.begin(), scores.end());
    // The tied rows must really tie, so that the tie-break below is exercised and not passed by
    // chance.
    QCOMPARE(scores.count(*lowest) > 1, tied);
    QVERIFY(encode(*qr, data, level, version));
    QCOMPARE(qr->maskNumber, int(lowest - scores.begin())); // the first, on a tie
}

void TestQrEncoder::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shiftJisText");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mask");

    struct Input
    {
        const char *name;
        QByteArray data;
        bool shiftJisText;
        QByteArray expected;
    };
    // Full-width punctuation, Chinese and ASCII digits, as UTF-8. With detection off this is byte
    // data.
    const QByteArray chinese = QStringLiteral("营养成分表：能量 1200千焦，蛋白质 8.5克").toUtf8();
    const QByteArray kanji = shiftJis(QStringLiteral("点茗 漢字モード 123"));
    const QList<Input> inputs {
        { "numeric", digits(41), false, digits(41) },
        { "alphanumeric", "HTTP://EXAMPLE.COM/A-B $%*+", false, "HTTP://EXAMPLE.COM/A-B $%*+" },
        { "link with digit tail", kLink + digits(20), false, kLink + digits(20) },
        { "one byte", "x", false, "x" },
        { "Chinese UTF-8", chinese, false, chinese },
        // The reader hands text back as UTF-8: Kanji mode characters converted from Shift JIS.
        { "Shift JIS Kanji", kanji, true,
            QTextCodec::codecForName("Shift_JIS")->toUnicode(kanji).toUtf8() },
    };
    // Six inputs, four levels and nine mask settings (-1 for automatic, then 0–7) give 216 rows.
    for (const Input &input : inputs) {
        for (int level = 0; level < 4; ++level) {
            for (int mask = -1; mask < 8; ++mask) {
                QTest::addRow("%s %s mask %d", input.name, kLevelNames[level], mask)
                    << input.data << input.shiftJisText << input.expected << level << mask;
            }
        }
    }
}

void TestQrEncoder::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, shiftJisText);
    QFETCH(QByteArray, expected);
    QFETCH(int, level);
    QFETCH(int, mask);

    Encoder qr = newEncoder();
    QVERIFY(encode(*qr, data, level, 0, true, mask, shiftJisText));
    // The mask number is checked only when forced, since the automatic choice depends on the data.
    if (mask >= 0)
        QCOMPARE(qr->maskNumber, mask);
    QCOMPARE(decode(*qr), QList<QByteArray> { expected });
}

POS_TEST_GUILESS_MAIN(TestQrEncoder)
#include "tst_qrencoder.moc"
