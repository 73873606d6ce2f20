// QR Code (Model 2) symbol encoder: versions 1 to 40, error-correction levels L, M, Q and H,
// numeric, alphanumeric, 8-bit byte and Kanji modes, the eight data masks.
//
// A self-contained value object with fixed arrays sized for the largest symbol: it allocates
// nothing and uses no Qt types, so it can live on the caller's stack. Place one, call encode()
// once, then read symbolSize and modules[x][y] (1 = dark). Quiet zone and scaling are the
// caller's business.
#pragma once

class QrEncoder
{
public:
    enum Limits {
        MaxSymbolSize = 177, // version 40
        MaxDataCodewords = 2956, // version 40-L
        MaxCodewords = 3706, // version 40
        MaxBlockCodewords = 153, // the largest block, data and error correction
        // The most characters any version holds (7089 digits at 40-L). Longer input can never fit;
        // shorter input has at most this many segments before merging.
        MaxInputLength = 7089,
    };

    // level: 0 = L, 1 = M, 2 = Q, 3 = H. version: 0 = the smallest that fits, 1..40 = at least
    // this one (a larger one only with autoExtend). maskNumber: -1 = choose, 0..7 = that mask.
    // length < 1: data is zero-terminated. shiftJis: the data is Shift JIS text, so its
    // double-byte characters in the Kanji ranges go in Kanji mode; otherwise (UTF-8 and anything
    // else) every non-numeric, non-alphanumeric byte goes in 8-bit mode and reads back unchanged.
    // Returns false when the data is empty, does not fit version 40 at the level, or needs a
    // larger version than requested without autoExtend; the matrix is then undefined.
    bool encode(int level, int version, bool autoExtend, int maskNumber, const char *data,
        int length, bool shiftJis = false);

    int level;
    int version; // the version actually used
    int autoExtend;
    int maskNumber; // after encode(): the mask actually used
    int symbolSize; // 4 * version + 17
    // [x][y]: column, then row. After encode(): 1 dark, 0 light, 0 outside the symbol.
    unsigned char modules[MaxSymbolSize][MaxSymbolSize];
    int dataBitCount; // -1 once the data stream has overflowed
    unsigned char dataCodewords[MaxDataCodewords];
    int segmentCount;
    unsigned char segmentModes[MaxInputLength]; // 0 numeric, 1 alphanumeric, 2 8-bit, 3 Kanji
    int segmentLengths[MaxInputLength]; // input bytes per segment (a Kanji character counts 2)
    int codewordCount;
    unsigned char allCodewords[MaxCodewords]; // interleaved data, then error correction
    unsigned char blockWork[MaxBlockCodewords];
    int shiftJis;

private:
    int chooseVersion(const unsigned char *data, int length, int requested);
    void segmentData(const unsigned char *data, int length, int group);
    int segmentBitCount(int mode, int length, int group) const;
    void appendBits(unsigned value, int count);
    void computeEcCodewords(const unsigned char *data, int dataCount, int ecCount);
    void buildMatrix();
    void placeFunctionPatterns();
    void placeFinderPattern(int left, int top);
    void placeAlignmentPattern(int centreX, int centreY);
    void placeVersionInfo();
    void placeDataBits();
    void applyMask(int mask);
    void placeFormatInfo(int mask);
    int maskPenalty() const;

    void segmentClasses(const unsigned char *data, int length);
    void removeSegment(int index);
    void absorbNext(int index, int mode);
    void terminateAndPad(int dataCount);
    void interleaveBlocks();
    void setFunctionModule(int x, int y, bool dark);
    bool isDark(int x, int y) const;
};
