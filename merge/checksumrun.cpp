/*
 * Carries a checksum register across pieces, handing update whole words only and holding back the
 * odd bytes in between. fillChecksum joins checksums of equal blocks instead of feeding every
 * byte.
 */
#include "merge/checksumrun.h"

#include <optional>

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
    // With 3 of 4 bytes held and 6 arriving, one completes the word, four go straight to update
    // and one is held.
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

quint32 fillChecksum(const ChecksumAlgorithm &algorithm, qint64 count, quint8 value)
{
    ChecksumRun one(algorithm);
    const char byte = char(value);
    one.add(&byte, 1);
    quint32 power = one.value();
    std::optional<quint32> total;
    // For count 5, binary 101, total takes the one-byte power and is then combined with the
    // four-byte one.
    for (qint64 rest = count, length = 1; rest > 0; rest >>= 1, length *= 2) {
        if (rest & 1)
            total = total ? algorithm.combine(*total, power, length) : power;
        power = algorithm.combine(power, power, length);
    }
    return total.value_or(ChecksumRun(algorithm).value());
}
