#ifndef HEADERGUARD_H
#define HEADERGUARD_H

#include <QByteArray>

struct ImagePlacement;

// The bytes at 372..383 of the first image that the header block would replace, when they hold
// data: anything but all 0xFF (erased), all 0x00 (reserved) or a header this tool stamped (the
// third field the complement of the second). Empty when they hold none, or cannot be read.
QByteArray dataUnderHeader(const ImagePlacement &first);

#endif
