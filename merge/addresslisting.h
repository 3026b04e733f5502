#ifndef ADDRESSLISTING_H
#define ADDRESSLISTING_H

#include "io/streamstatus.h"
#include "merge/mergeplan.h"

#include <memory>

class OutputTarget;

// Name of the listing written beside every merged image.
inline const QString ListingFileName = QStringLiteral("Vantrel_Flash-Addr.txt");

// One row of a C array initialiser, "{0x00000000, 0x0000012C},//", for the image's path to follow.
QString addressLine(qint64 start, qint64 size);

// The listing of a merge: one line per image. The last of several images ends with "." and no
// line break; a lone image's line ends with a line break.
QString addressListing(const QVector<ImagePlacement> &images);

// The listing as a file holds it: a text file, so with the system's line ends (CR LF on
// Windows).
QString listingFileText(const QString &listing);

// The listing's place: the output's directory.
QString listingPathFor(const QString &outputPath);

// The listing file of a merge, committed right after its image so that the two never disagree.
// A regular file, or a path with nothing there yet, is written to a temporary file beside it and
// synced ahead, so that a fault before the image's rename leaves both as they were. A device or
// FIFO cannot be written ahead without changing it (a FIFO would wait for its reader); commit()
// writes it in place.
class ListingFile
{
public:
    explicit ListingFile(const QString &path);
    ~ListingFile();

    // Takes text, to be written as UTF-8 without a byte-order mark.
    StreamStatus prepare(const QString &text);
    StreamStatus commit();

private:
    StreamStatus write();

    QString path;
    QByteArray bytes;
    std::unique_ptr<OutputTarget> target;
};

#endif
