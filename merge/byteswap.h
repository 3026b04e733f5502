#ifndef BYTESWAP_H
#define BYTESWAP_H

#include "merge/imagestream.h"

// Whether --byte-swap takes count: 2, 4 or 8 bytes to a word.
bool isByteSwapWidth(int count);

// Reverses every word of wordBytes bytes in the length bytes at data; a part word at the end,
// which only fill can be, stays as it is.
void swapWords(char *data, qint64 length, int wordBytes);

// Applies first to each piece, then reverses its words of wordBytes bytes: the last step of a
// merge whose programmer swaps them back. Pieces must start on a word, as the stream's do.
PieceEdit thenSwappingWords(PieceEdit first, int wordBytes);

#endif
