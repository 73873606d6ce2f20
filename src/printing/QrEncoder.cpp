#include "printing/QrEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

enum Mode { Numeric = 0, Alphanumeric = 1, EightBit = 2, Kanji = 3 };

// Module flags while the matrix is built.
const unsigned char FunctionModule = 0x20;
const unsigned char DarkFunction = 0x10;
const unsigned char DataBit = 0x02;
const unsigned char MaskedBit = 0x01;

// Total codewords of each version (index 0 unused).
const short kTotalCodewords[41] = { 0, 26, 44, 70, 100, 134, 172, 196, 242, 292, 346, 404, 466, 532,
    581, 655, 733, 815, 901, 991, 1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921, 2051, 2185,
    2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706 };

// Error-correction codewords per block, by level (L, M, Q, H) and version.
const unsigned char kEcPerBlock[4][41] = {
    { 0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30,
        30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
    { 0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28,
        28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28 },
    { 0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30, 28, 30, 30,
        30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
    { 0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28, 30, 24, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
};

// Number of error-correction blocks, by level and version.
const unsigned char kBlockCount[4][41] = {
    { 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13,
        14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25 },
    { 0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23,
        25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49 },
    { 0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20, 23, 23, 25, 27, 29,
        34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68 },
    { 0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25, 25, 34, 30, 32, 35,
        37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81 },
};

// Alignment pattern centre coordinates of each version, 0-terminated after the first.
const unsigned char kAlignmentCentres[41][7] = { {}, {}, { 6, 18 }, { 6, 22 }, { 6, 26 }, { 6, 30 },
    { 6, 34 }, { 6, 22, 38 }, { 6, 24, 42 }, { 6, 26, 46 }, { 6, 28, 50 }, { 6, 30, 54 },
    { 6, 32, 58 }, { 6, 34, 62 }, { 6, 26, 46, 66 }, { 6, 26, 48, 70 }, { 6, 26, 50, 74 },
    { 6, 30, 54, 78 }, { 6, 30, 56, 82 }, { 6, 30, 58, 86 }, { 6, 34, 62, 90 },
    { 6, 28, 50, 72, 94 }, { 6, 26, 50, 74, 98 }, { 6, 30, 54, 78, 102 }, { 6, 28, 54, 80, 106 },
    { 6, 32, 58, 84, 110 }, { 6, 30, 58, 86, 114 }, { 6, 34, 62, 90, 118 },
    { 6, 26, 50, 74, 98, 122 }, { 6, 30, 54, 78, 102, 126 }, { 6, 26, 52, 78, 104, 130 },
    { 6, 30, 56, 82, 108, 134 }, { 6, 34, 60, 86, 112, 138 }, { 6, 30, 58, 86, 114, 142 },
    { 6, 34, 62, 90, 118, 146 }, { 6, 30, 54, 78, 102, 126, 150 }, { 6, 24, 50, 76, 102, 128, 154 },
    { 6, 28, 54, 80, 106, 132, 158 }, { 6, 32, 58, 84, 110, 136, 162 },
    { 6, 26, 54, 82, 110, 138, 166 }, { 6, 30, 58, 86, 114, 142, 170 } };

// Character count indicator widths by mode and version group (1-9, 10-26, 27-40).
const unsigned char kCountBits[4][3]
    = { { 10, 12, 14 }, { 9, 11, 13 }, { 8, 16, 16 }, { 8, 10, 12 } };

const int kGroupFirst[3] = { 1, 10, 27 };
const int kGroupLast[3] = { 9, 26, 40 };

// Format information level indicators of L, M, Q and H.
const int kLevelBits[4] = { 1, 0, 3, 2 };

struct GaloisField
{
    unsigned char exp[512];
    unsigned char log[256];

    constexpr GaloisField()
        : exp()
        , log()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<unsigned char>(x);
            log[x] = static_cast<unsigned char>(i);
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
    }

    unsigned char multiply(unsigned char a, unsigned char b) const
    {
        return a && b ? exp[log[a] + log[b]] : 0;
    }
};

constexpr GaloisField kField;

int dataCodewordsOf(int version, int level)
{
    return kTotalCodewords[version] - kEcPerBlock[level][version] * kBlockCount[level][version];
}

int groupOf(int version)
{
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

bool isNumericChar(unsigned char c)
{
    return c >= '0' && c <= '9';
}

int alphanumericValue(unsigned char c)
{
    if (isNumericChar(c))
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Values 36 to 44, in this order.
    const char *symbols = " $%*+-./:";
    const char *found = c != 0 ? std::strchr(symbols, c) : nullptr;
    return found ? 36 + int(found - symbols) : -1;
}

bool isAlphanumericChar(unsigned char c)
{
    return alphanumericValue(c) >= 0;
}

// A Shift JIS double-byte character that Kanji mode can carry.
bool isKanjiPair(unsigned char first, unsigned char second)
{
    if (second < 0x40)
        return false;
    if (first >= 0x81 && first <= 0x9F)
        return !(first == 0x9F && second > 0xFC);
    if (first >= 0xE0 && first <= 0xEB)
        return !(first == 0xEB && second > 0xBF);
    return false;
}

int kanjiValue(unsigned char first, unsigned char second)
{
    const int word = first << 8 | second;
    const int offset = word - (word <= 0x9FFC ? 0x8140 : 0xC140);
    return (offset >> 8) * 0xC0 + (offset & 0xFF);
}

// Data mask patterns 000 to 111; i the row, j the column.
bool maskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

} // namespace

bool QrEncoder::encode(int level, int version, bool autoExtend, int maskNumber, const char *data,
    int length, bool shiftJis)
{
    this->level = level;
    this->autoExtend = autoExtend;
    this->maskNumber = maskNumber;
    this->shiftJis = shiftJis;
    if (length < 1)
        length = static_cast<int>(std::strlen(data));
    if (length == 0 || length > MaxInputLength)
        return false;

    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    const int found = chooseVersion(bytes, length, version);
    if (found == 0)
        return false;
    if (version == 0 || found > version) {
        if (version != 0 && !autoExtend)
            return false;
        version = found;
    }
    this->version = version;
    symbolSize = 4 * version + 17;

    terminateAndPad(dataCodewordsOf(version, level));
    interleaveBlocks();
    buildMatrix();
    return true;
}

int QrEncoder::chooseVersion(const unsigned char *data, int length, int requested)
{
    for (int group = groupOf(requested == 0 ? 1 : requested); group < 3; ++group) {
        segmentData(data, length, group);
        if (dataBitCount < 0)
            continue;
        const int needed = (dataBitCount + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (dataCodewordsOf(v, level) >= needed)
                return v;
        }
    }
    return 0;
}

int QrEncoder::segmentBitCount(int mode, int length, int group) const
{
    const int header = 4 + kCountBits[mode][group];
    switch (mode) {
    case Numeric:
        return header + 10 * (length / 3) + (length % 3 == 0 ? 0 : length % 3 == 1 ? 4 : 7);
    case Alphanumeric:
        return header + 11 * (length / 2) + 6 * (length % 2);
    case EightBit:
        return header + 8 * length;
    default:
        return header + 13 * (length / 2);
    }
}

// First pass: runs of one character class.
void QrEncoder::segmentClasses(const unsigned char *data, int length)
{
    segmentCount = 0;
    for (int i = 0; i < length;) {
        int mode = EightBit;
        int width = 1;
        if (shiftJis && i + 1 < length && isKanjiPair(data[i], data[i + 1])) {
            mode = Kanji;
            width = 2;
        } else if (isNumericChar(data[i])) {
            mode = Numeric;
        } else if (isAlphanumericChar(data[i])) {
            mode = Alphanumeric;
        }
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            segmentLengths[segmentCount - 1] += width;
        } else {
            segmentModes[segmentCount] = static_cast<unsigned char>(mode);
            segmentLengths[segmentCount] = width;
            ++segmentCount;
        }
        i += width;
    }
}

void QrEncoder::removeSegment(int index)
{
    const int after = segmentCount - index - 1;
    std::memmove(segmentModes + index, segmentModes + index + 1, after * sizeof(segmentModes[0]));
    std::memmove(
        segmentLengths + index, segmentLengths + index + 1, after * sizeof(segmentLengths[0]));
    --segmentCount;
}

// Segment index takes over segment index + 1 in the given mode.
void QrEncoder::absorbNext(int index, int mode)
{
    segmentModes[index] = static_cast<unsigned char>(mode);
    segmentLengths[index] += segmentLengths[index + 1];
    removeSegment(index + 1);
}

void QrEncoder::segmentData(const unsigned char *data, int length, int group)
{
    segmentClasses(data, length);
    auto cost = [this, group](int mode, int n) { return segmentBitCount(mode, n, group); };
    auto costOf = [this, &cost](int i) { return cost(segmentModes[i], segmentLengths[i]); };
    auto modeOf = [this](int i) { return i >= 0 && i < segmentCount ? segmentModes[i] : -1; };

    // Numeric and alphanumeric neighbours: one alphanumeric segment, or the cheaper of them
    // joining an 8-bit neighbour.
    for (int i = 0; i < segmentCount - 1;) {
        const int a = segmentModes[i];
        const int b = segmentModes[i + 1];
        const int merged = cost(Alphanumeric, segmentLengths[i] + segmentLengths[i + 1]);
        if (a + b != Numeric + Alphanumeric || costOf(i) + costOf(i + 1) <= merged) {
            ++i;
            continue;
        }
        int front = 0;
        if (modeOf(i - 1) == EightBit) {
            front = cost(EightBit, segmentLengths[i - 1] + segmentLengths[i]) + costOf(i + 1);
            if (front > merged + cost(EightBit, segmentLengths[i - 1]))
                front = 0;
        }
        int behind = 0;
        if (modeOf(i + 2) == EightBit) {
            behind = costOf(i) + cost(EightBit, segmentLengths[i + 1] + segmentLengths[i + 2]);
            if (behind > merged + cost(EightBit, segmentLengths[i + 2]))
                behind = 0;
        }
        if (front != 0 && (behind == 0 || front < behind)) {
            absorbNext(i - 1, EightBit);
        } else if (behind != 0) {
            absorbNext(i + 1, EightBit);
        } else {
            if (modeOf(i + 2) == Alphanumeric)
                absorbNext(i + 1, Alphanumeric);
            absorbNext(i, Alphanumeric);
            if (modeOf(i - 1) == Alphanumeric)
                absorbNext(i - 1, Alphanumeric);
        }
    }

    // Any neighbours into 8-bit where one segment header and the characters cost less.
    const int eightBitHeader = 4 + kCountBits[EightBit][group];
    for (int i = 0; i < segmentCount - 1;) {
        int merged = cost(EightBit, segmentLengths[i] + segmentLengths[i + 1]);
        if (modeOf(i - 1) == EightBit)
            merged -= eightBitHeader;
        if (modeOf(i + 2) == EightBit)
            merged -= eightBitHeader;
        if (costOf(i) + costOf(i + 1) <= merged) {
            ++i;
            continue;
        }
        if (modeOf(i - 1) == EightBit) {
            absorbNext(i - 1, EightBit);
            --i;
        }
        if (modeOf(i + 2) == EightBit)
            absorbNext(i + 1, EightBit);
        absorbNext(i, EightBit);
        if (i > 0)
            --i;
    }

    // The bit stream.
    dataBitCount = 0;
    const int *lengths = segmentLengths;
    for (int s = 0, at = 0; s < segmentCount; at += lengths[s], ++s) {
        const int mode = segmentModes[s];
        const int n = lengths[s];
        const unsigned char *p = data + at;
        appendBits(1u << mode, 4);
        appendBits(mode == Kanji ? n / 2 : n, kCountBits[mode][group]);
        switch (mode) {
        case Numeric:
            for (int k = 0; k < n; k += 3) {
                const int digits = n - k < 3 ? n - k : 3;
                int value = 0;
                for (int d = 0; d < digits; ++d)
                    value = value * 10 + (p[k + d] - '0');
                appendBits(value, digits * 3 + 1);
            }
            break;
        case Alphanumeric:
            for (int k = 0; k + 1 < n; k += 2)
                appendBits(alphanumericValue(p[k]) * 45 + alphanumericValue(p[k + 1]), 11);
            if (n % 2)
                appendBits(alphanumericValue(p[n - 1]), 6);
            break;
        case EightBit:
            for (int k = 0; k < n; ++k)
                appendBits(p[k], 8);
            break;
        default:
            for (int k = 0; k + 1 < n; k += 2)
                appendBits(kanjiValue(p[k], p[k + 1]), 13);
            break;
        }
    }
}

void QrEncoder::appendBits(unsigned value, int count)
{
    if (dataBitCount < 0)
        return;
    if (dataBitCount + count > MaxDataCodewords * 8) {
        dataBitCount = -1;
        return;
    }
    for (int i = count - 1; i >= 0; --i, ++dataBitCount) {
        unsigned char &byte = dataCodewords[dataBitCount >> 3];
        const unsigned char bit = static_cast<unsigned char>(0x80 >> (dataBitCount & 7));
        byte = (value >> i & 1) ? (byte | bit) : (byte & ~bit);
    }
}

void QrEncoder::terminateAndPad(int dataCount)
{
    const int room = dataCount * 8 - dataBitCount;
    appendBits(0, room > 4 ? 4 : room);
    if (dataBitCount % 8)
        appendBits(0, 8 - dataBitCount % 8);
    for (int k = dataBitCount / 8, pad = 0; k < dataCount; ++k, ++pad)
        dataCodewords[k] = pad % 2 ? 0x11 : 0xEC;
}

void QrEncoder::computeEcCodewords(const unsigned char *data, int dataCount, int ecCount)
{
    // Generator (x - a^0)(x - a^1)...(x - a^(e-1)), highest power first.
    unsigned char generator[MaxBlockCodewords] = { 1 };
    for (int i = 0; i < ecCount; ++i) {
        const unsigned char root = kField.exp[i];
        generator[i + 1] = kField.multiply(generator[i], root);
        for (int j = i; j > 0; --j)
            generator[j] ^= kField.multiply(generator[j - 1], root);
    }

    std::memcpy(blockWork, data, dataCount);
    std::memset(blockWork + dataCount, 0, ecCount);
    for (int i = 0; i < dataCount; ++i) {
        const unsigned char factor = blockWork[i];
        if (factor == 0)
            continue;
        for (int j = 1; j <= ecCount; ++j)
            blockWork[i + j] ^= kField.multiply(generator[j], factor);
    }
}

void QrEncoder::interleaveBlocks()
{
    const int blocks = kBlockCount[level][version];
    const int ecCount = kEcPerBlock[level][version];
    codewordCount = kTotalCodewords[version];
    const int dataCount = codewordCount - ecCount * blocks;
    const int shortLength = dataCount / blocks;
    const int shortBlocks = blocks - dataCount % blocks;

    int out = 0;
    for (int k = 0; k <= shortLength; ++k) {
        for (int b = 0, start = 0; b < blocks; start += shortLength + (b >= shortBlocks), ++b) {
            if (k < shortLength || b >= shortBlocks)
                allCodewords[out++] = dataCodewords[start + k];
        }
    }
    for (int b = 0, start = 0; b < blocks; ++b) {
        const int blockLength = shortLength + (b >= shortBlocks);
        computeEcCodewords(dataCodewords + start, blockLength, ecCount);
        for (int k = 0; k < ecCount; ++k)
            allCodewords[dataCount + k * blocks + b] = blockWork[blockLength + k];
        start += blockLength;
    }
}

void QrEncoder::setFunctionModule(int x, int y, bool dark)
{
    modules[x][y] = FunctionModule | (dark ? DarkFunction : 0);
}

bool QrEncoder::isDark(int x, int y) const
{
    return modules[x][y] & (DarkFunction | MaskedBit);
}

void QrEncoder::buildMatrix()
{
    placeFunctionPatterns();
    placeDataBits();

    if (maskNumber < 0) {
        int bestPenalty = 0;
        for (int mask = 0; mask < 8; ++mask) {
            applyMask(mask);
            placeFormatInfo(mask);
            const int penalty = maskPenalty();
            if (mask == 0 || penalty < bestPenalty) {
                bestPenalty = penalty;
                maskNumber = mask;
            }
        }
    }
    applyMask(maskNumber);
    placeFormatInfo(maskNumber);

    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y)
            modules[x][y] = isDark(x, y) ? 1 : 0;
    }
}

void QrEncoder::placeFinderPattern(int left, int top)
{
    for (int dx = 0; dx < 7; ++dx) {
        for (int dy = 0; dy < 7; ++dy) {
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            setFunctionModule(left + dx, top + dy, ring != 2);
        }
    }
}

void QrEncoder::placeAlignmentPattern(int centreX, int centreY)
{
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy)
            setFunctionModule(
                centreX + dx, centreY + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
}

void QrEncoder::placeVersionInfo()
{
    int remainder = version;
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11 & 1) * 0x1F25);
    const int bits = version << 12 | remainder;
    for (int i = 0; i < 18; ++i) {
        const bool dark = bits >> i & 1;
        const int near = i / 3;
        const int far = symbolSize - 11 + i % 3;
        setFunctionModule(near, far, dark);
        setFunctionModule(far, near, dark);
    }
}

void QrEncoder::placeFunctionPatterns()
{
    std::memset(modules, 0, sizeof(modules));
    const int size = symbolSize;
    placeFinderPattern(0, 0);
    placeFinderPattern(size - 7, 0);
    placeFinderPattern(0, size - 7);
    for (int i = 0; i < 8; ++i) {
        setFunctionModule(7, i, false);
        setFunctionModule(i, 7, false);
        setFunctionModule(size - 8, i, false);
        setFunctionModule(size - 1 - i, 7, false);
        setFunctionModule(7, size - 1 - i, false);
        setFunctionModule(i, size - 8, false);
    }
    for (int i = 0; i <= 8; ++i) {
        setFunctionModule(8, i, false);
        setFunctionModule(i, 8, false);
    }
    for (int i = size - 8; i < size; ++i) {
        setFunctionModule(8, i, false);
        setFunctionModule(i, 8, false);
    }
    if (version >= 7)
        placeVersionInfo();

    const unsigned char *centres = kAlignmentCentres[version];
    int count = 0;
    while (count < 7 && centres[count] != 0)
        ++count;
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            if (!(modules[centres[a]][centres[b]] & FunctionModule))
                placeAlignmentPattern(centres[a], centres[b]);
        }
    }

    for (int i = 8; i <= size - 9; ++i) {
        setFunctionModule(i, 6, i % 2 == 0);
        setFunctionModule(6, i, i % 2 == 0);
    }
}

void QrEncoder::placeDataBits()
{
    const int size = symbolSize;
    const int bitTotal = codewordCount * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5; // the vertical timing pattern is not part of any column pair
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int y = upward ? size - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (modules[x][y] & FunctionModule)
                    continue;
                if (bit < bitTotal && (allCodewords[bit >> 3] >> (7 - (bit & 7)) & 1))
                    modules[x][y] = DataBit;
                ++bit;
            }
        }
    }
}

void QrEncoder::applyMask(int mask)
{
    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y) {
            unsigned char &module = modules[x][y];
            if (module & FunctionModule)
                continue;
            const bool invert = maskCondition(mask, y, x);
            const bool dataBit = module & DataBit;
            module = dataBit ? DataBit : 0;
            if (dataBit != invert)
                module |= MaskedBit;
        }
    }
}

void QrEncoder::placeFormatInfo(int mask)
{
    const int data = kLevelBits[level] << 3 | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9 & 1) * 0x537);
    const int bits = (data << 10 | remainder) ^ 0x5412;

    const int size = symbolSize;
    for (int i = 0; i < 15; ++i) {
        const bool dark = bits >> i & 1;
        if (i <= 5)
            setFunctionModule(8, i, dark);
        else if (i <= 7)
            setFunctionModule(8, i + 1, dark);
        else if (i == 8)
            setFunctionModule(7, 8, dark);
        else
            setFunctionModule(14 - i, 8, dark);

        if (i <= 7)
            setFunctionModule(size - 1 - i, 8, dark);
        else
            setFunctionModule(8, size - 15 + i, dark);
    }
    setFunctionModule(8, size - 8, true);
}

int QrEncoder::maskPenalty() const
{
    const int size = symbolSize;
    // Rows, then columns: each line is copied out once and scored for runs and finder-like
    // patterns.
    auto darkAt = [this](bool columns, int line, int k) {
        return columns ? isDark(line, k) : isDark(k, line);
    };

    int penalty = 0;
    for (int columns = 0; columns < 2; ++columns) {
        for (int line = 0; line < size; ++line) {
            bool row[MaxSymbolSize];
            for (int k = 0; k < size; ++k)
                row[k] = darkAt(columns, line, k);

            int run = 1;
            for (int k = 1; k <= size; ++k) {
                if (k < size && row[k] == row[k - 1]) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    penalty += run - 2;
                run = 1;
            }

            auto lightAt = [&row, size](int k) { return k < 0 || k >= size || !row[k]; };
            for (int p = 0; p + 7 <= size; ++p) {
                if (!(row[p] && !row[p + 1] && row[p + 2] && row[p + 3] && row[p + 4] && !row[p + 5]
                        && row[p + 6]))
                    continue;
                if (!lightAt(p - 1) || !lightAt(p + 7))
                    continue;
                if ((lightAt(p - 2) && lightAt(p - 3) && lightAt(p - 4))
                    || (lightAt(p + 8) && lightAt(p + 9) && lightAt(p + 10)))
                    penalty += 40;
            }
        }
    }

    int light = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const bool dark = isDark(x, y);
            light += !dark;
            if (x + 1 < size && y + 1 < size && isDark(x + 1, y) == dark && isDark(x, y + 1) == dark
                && isDark(x + 1, y + 1) == dark)
                penalty += 3;
        }
    }
    const int percent = light * 100 / (size * size);
    penalty += std::abs(50 - percent) / 5 * 10;
    return penalty;
}
