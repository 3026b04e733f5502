#ifndef CHECKSUMRUN_H
#define CHECKSUMRUN_H

#include "merge/checksumcatalogue.h"

#include <array>

// A checksum taken over bytes that arrive in pieces of any length. A word-wise algorithm keeps
// the bytes of an unfinished word until the rest of it comes.
class ChecksumRun
{
public:
    explicit ChecksumRun(const ChecksumAlgorithm &algorithm = headerChecksum());

    void add(const char *data, qint64 length);
    // The checksum of every byte added so far; a word-wise run must have taken whole words.
    quint32 value() const { return description->finish(state); }
    const ChecksumAlgorithm &algorithm() const { return *description; }

private:
    const ChecksumAlgorithm *description;
    quint32 state;
    std::array<char, 4> partial {};
    int partialLength = 0;
};

// The checksum of count bytes of value, built up by doubling rather than read: the fill of a gap
// or an erased end costs a few dozen combines, whatever its length. Not for a word-wise algorithm.
quint32 fillChecksum(const ChecksumAlgorithm &algorithm, qint64 count, quint8 value = 0xFF);

#endif
