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

#endif
