/*
 * Reverses the bytes inside words in place, either directly or as the closing step of a composed
 * PieceEdit.
 */
#include "merge/byteswap.h"

#include <algorithm>

bool isByteSwapWidth(int count)
{
    return count == 2 || count == 4 || count == 8;
}

void swapWords(char *data, qint64 length, int wordBytes)
{
    // With 7 bytes and 4-byte words, only at = 0 passes.
    for (qint64 at = 0; at + wordBytes <= length; at += wordBytes)
        std::reverse(data + at, data + at + wordBytes);
}

PieceEdit thenSwappingWords(PieceEdit first, int wordBytes)
{
    return [first, wordBytes](char *piece, qint64 offset, qint64 length) {
        if (first)
            first(piece, offset, length);
        swapWords(piece, length, wordBytes);
    };
}
