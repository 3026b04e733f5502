#ifndef MERGEPLAN_H
#define MERGEPLAN_H

#include "formats/sparseimage.h"
#include "io/numbertext.h"
#include "io/streamstatus.h"
#include "merge/addressranges.h"
#include "merge/storedchecksum.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// Every offset and length of the image format is a signed 32-bit field.
constexpr qint64 MaxImageLength = 2147483647;

// A start offset as typed, from 0 to MaxImageLength (see parseNumber).
std::optional<qint64> parseStartOffset(const QString &text);

// An address as offsets are written, from 0 to MaxAddress.
std::optional<qint64> parseAddress(const QString &text);

// A size as an address, or decimal with a K or M suffix: "4M", "0x100000".
std::optional<qint64> parseSize(const QString &text);

// The value of one byte (a fill, a count of bytes), decimal or 0x, from 0 to 255.
std::optional<qint64> parseByteValue(const QString &text);

struct ImagePlacement
{
    ImagePlacement() = default;
    ImagePlacement(QString path, qint64 start, qint64 size,
                   std::shared_ptr<const SparseImage> decoded = {})
        : path(std::move(path)), start(start), size(size), decoded(std::move(decoded))
    {
    }

    QString path;
    qint64 start = 0;
    qint64 size = 0;
    std::shared_ptr<const SparseImage> decoded; // the bytes of a hex, S-record or ELF input
    QString label; // what the listing calls it instead of path ("-" for standard input)
    qint64 fileOffset = 0; // where a cropped raw image's bytes begin in its file
    bool wholeFile = true; // false when a crop took only part of a raw file

    QString shownPath() const { return label.isEmpty() ? path : label; }
    // The offsets the image covers, holes included.
    ByteRange span() const { return { start, start + size }; }
};

// Images in the order they appear in the merged image, and where the image must at least
// extend to (the window pads a lone first image up to the typed offset).
struct MergeLayout
{
    QVector<ImagePlacement> images;
    qint64 padTo = 0;
    bool header = true; // false: a plain merge that stamps nothing and keeps bytes 372..383
    QVector<ByteRange> cleared; // offsets whose bytes an exclusion turned into fill
    quint8 fill = 0xFF; // of the gaps, the inputs' holes, the padding and the cleared offsets
    QVector<StoredChecksum> checksums; // in the order they are taken and stored
};

enum class LayoutProblem {
    None,
    OutOfOrder,
    Overlap,
    TooLarge,
    HeaderBlock // starts below the end of the header block, which a short first image leaves open
};

struct LayoutCheck
{
    LayoutProblem problem = LayoutProblem::None;
    int image = -1; // index of the offending image
};

enum class ChecksumProblem {
    None,
    OutsideImage, // the range or the stored bytes reach past the merged image
    OwnBytes, // the range holds the checksum's own stored bytes
    HeaderBlock, // the range or the stored bytes meet the header block, which is stamped after
    OverData, // the stored bytes would replace bytes an input supplies
    OtherStoredBytes, // meets the stored bytes of another checksum other than wholly, and before
    NotWholeWords // a word-wise algorithm's range is not a whole number of 4-byte words
};

struct ChecksumCheck
{
    ChecksumProblem problem = ChecksumProblem::None;
    int checksum = -1; // index of the offending checksum
    int other = -1; // the other checksum of OtherStoredBytes
};

qint64 mergedLength(const MergeLayout &layout);
// Runs write, which reads the inputs of layout, and makes it a ShortRead naming the input in
// *failedImage when one changed meanwhile: read in pieces, or in two passes, it would have given
// the image bytes of both versions. The first inPlace images grow with the output itself.
StreamStatus readingUnchangedInputs(const MergeLayout &layout, int inPlace, int *failedImage,
                                    const std::function<StreamStatus()> &write);
// The holes inside a decoded image, as offsets of the merged image; none for a raw one.
QVector<ByteRange> holesOf(const ImagePlacement &image);

// True when every image is a whole raw file and nothing is cleared: the bytes can move as they
// are, inside the kernel.
bool isRawLayout(const MergeLayout &layout);
// True when a header is stamped and the merged image ends before the header block does, so
// that the block, or some of it, finds no room.
bool tooShortForHeader(const MergeLayout &layout);
// Checks the images' sizes, order and overlaps and the header block; overlapsAllowed leaves
// out the order and the overlaps, which an overlap policy resolves.
LayoutCheck checkLayout(const MergeLayout &layout, bool overlapsAllowed = false);
// The checksums of a checked layout. A range may hold the stored bytes of checksums before it,
// which it covers with their values in place. With replaceData, stored bytes may replace input
// bytes.
ChecksumCheck checkChecksums(const MergeLayout &layout, bool replaceData);
// True when the stored bytes of checksum replace bytes that an input supplies.
bool storedOverData(const MergeLayout &layout, const StoredChecksum &checksum);

#endif
