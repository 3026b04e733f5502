#ifndef HEXDIGITS_H
#define HEXDIGITS_H

#include "formats/readproblem.h"

#include <QString>

#include <array>

// Upper-case pairs "00".."FF", so a writer puts a byte as two digits with one lookup.
constexpr std::array<char, 512> makeHexPairs()
{
    std::array<char, 512> pairs {};
    constexpr char digits[] = "0123456789ABCDEF";
    for (int byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = digits[byte >> 4];
        pairs[2 * byte + 1] = digits[byte & 0xF];
    }
    return pairs;
}

constexpr std::array<char, 512> HexPairs = makeHexPairs();

inline char *putHexByte(char *out, unsigned byte)
{
    out[0] = HexPairs[2 * (byte & 0xFF)];
    out[1] = HexPairs[2 * (byte & 0xFF) + 1];
    return out + 2;
}

// The most bytes a record of either format spells: a count byte of 255 and what it counts.
constexpr int MostRecordBytes = 260;

// A record's bytes, decoded from its digits into a fixed buffer: no allocation per record.
struct RecordBytes
{
    unsigned char bytes[MostRecordBytes];
    int count = 0; // as spelt; only the first MostRecordBytes are kept
    unsigned total = 0; // of the bytes kept, added up as they are decoded

    // The sum of the bytes modulo 256, from which both formats derive a record's checksum.
    unsigned sum() const { return total & 0xFF; }
};

// The value of one hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// The bytes spelt by text as hexadecimal pairs, either case; false for an odd count or a
// character that is no hexadecimal digit.
bool decodeHexPairs(const char *text, int length, RecordBytes *record);

// "wrong checksum: expected 0x3A, found 0x3B" for a record whose last byte is its checksum.
ReadProblem wrongChecksum(const RecordBytes &record, unsigned expected);

// Refuses a record: says why in *why when it is given, and returns false.
bool refuseRecord(ReadProblem *why, const ReadProblem &problem);

#endif
