#ifndef ADDRESSLISTING_H
#define ADDRESSLISTING_H

#include "merge/mergeplan.h"

// Name of the listing written beside every merged image.
inline const QString ListingFileName = QStringLiteral("Vantrel_Flash-Addr.txt");

// One row of a C array initialiser, "{0x00000000, 0x0000012C},//", for the image's path to follow.
QString addressLine(qint64 start, qint64 size);

// The listing of a merge: one line per image. The last of several images ends with "." and no
// line break; a lone image's line ends with a line break.
QString addressListing(const QVector<ImagePlacement> &images);

// The listing's place: the output's directory.
QString listingPathFor(const QString &outputPath);

// Writes text as UTF-8 without a byte-order mark to the target at path: a regular file is
// replaced only when the write succeeds, a device or FIFO is written in place.
bool writeListingText(const QString &path, const QString &text);

#endif
