#include "merge/checksumrun.h"

ChecksumRun::ChecksumRun(const ChecksumAlgorithm &algorithm)
    : description(&algorithm)
    , state(algorithm.start())
{
}

void ChecksumRun::add(const char *data, qint64 length)
{
    const int word = description->wordSize;
    if (word == 1) {
        state = description->update(state, data, length);
        return;
    }
    while (partialLength > 0 && partialLength < word && length > 0) {
        partial[size_t(partialLength++)] = *data++;
        --length;
    }
    if (partialLength == word) {
        state = description->update(state, partial.data(), word);
        partialLength = 0;
    }
    const qint64 whole = length / word * word;
    state = description->update(state, data, whole);
    for (qint64 i = whole; i < length; ++i)
        partial[size_t(partialLength++)] = data[i];
}
