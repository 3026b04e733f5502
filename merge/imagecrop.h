#ifndef IMAGECROP_H
#define IMAGECROP_H

#include "merge/addressranges.h"

struct ImagePlacement;

// Crops image, whose offset 0 is at address base, to what filter keeps. Nothing moves: bytes
// removed at either end go, and bytes removed between kept ones become 0xFF fill (a decoded
// image's holes, a raw image's cleared offsets, added to cleared). False when nothing of the
// image is kept.
bool cropImage(ImagePlacement &image, qint64 base, const AddressFilter &filter,
               QVector<ByteRange> *cleared);

#endif
