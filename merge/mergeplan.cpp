/*
 * Parses typed offsets and sizes, and decides whether placed images and stored checksums fit
 * together in one merged image. Both checks return the first fault they meet with its index, and
 * both measure against mergedLength. The checksum check relies on a layout that has passed
 * checkLayout. The write itself is passed in as a function, and the stamps of the input files are
 * compared around it.
 */
#include "merge/mergeplan.h"
#include "merge/headerblock.h"
#include "merge/sparseoutput.h"

std::optional<qint64> parseStartOffset(const QString &text)
{
    return parseNumber(text, MaxImageLength);
}

std::optional<qint64> parseAddress(const QString &text)
{
    return parseNumber(text, MaxAddress);
}

std::optional<qint64> parseSize(const QString &text)
{
    return parseNumber(text, MaxAddress, NumberUnits::KiloMega);
}

std::optional<qint64> parseByteValue(const QString &text)
{
    return parseNumber(text, 255);
}

namespace {

QVector<FileStamp> inputStamps(const MergeLayout &layout)
{
    // One stamp per image in layout order, so that an index into the stamps also names the input.
    QVector<FileStamp> stamps;
    for (const ImagePlacement &image : layout.images)
        stamps.append(stampOf(image.path));
    return stamps;
}

} // namespace

StreamStatus readingUnchangedInputs(const MergeLayout &layout, int inPlace, int *failedImage,
                                    const std::function<StreamStatus()> &write)
{
    const QVector<FileStamp> before = inputStamps(layout);
    const StreamStatus status = write();
    // A failed write keeps its own status, and the stamps are not compared, so *failedImage stays
    // as write left it.
    if (status != StreamStatus::Ok)
        return status;
    const QVector<FileStamp> after = inputStamps(layout);
    for (int i = inPlace; i < before.size(); ++i) {
        if (after[i] != before[i]) {
            *failedImage = i;
            return StreamStatus::ShortRead;
        }
    }
    return StreamStatus::Ok;
}

qint64 mergedLength(const MergeLayout &layout)
{
    // Takes the furthest end, not the last image's: where overlaps are allowed, images at 0..100
    // and 20..50 give 100. A larger padTo wins over both.
    qint64 end = layout.padTo;
    for (const ImagePlacement &image : layout.images)
        end = qMax(end, image.start + image.size);
    return end;
}

QVector<ByteRange> holesOf(const ImagePlacement &image)
{
    QVector<ByteRange> holes;
    if (!image.decoded)
        return holes;
    // Holes come as addresses of the file. With a lowest address of 0x8000 and a start of 0x1000
    // the shift is -0x7000, so a hole at 0x8010 lands at offset 0x1010.
    const qint64 shift = image.start - qint64(image.decoded->lowest());
    for (const ByteRange &hole : image.decoded->holes())
        holes.append(hole.shifted(shift));
    return holes;
}

bool isRawLayout(const MergeLayout &layout)
{
    if (!layout.cleared.isEmpty())
        return false;
    for (const ImagePlacement &image : layout.images) {
        if (image.decoded || !image.wholeFile)
            return false;
    }
    return true;
}

bool tooShortForHeader(const MergeLayout &layout)
{
    return layout.header && mergedLength(layout) < HeaderEnd;
}

LayoutCheck checkLayout(const MergeLayout &layout, bool overlapsAllowed)
{
    // Single sizes go first so that the fault names the image that is too large. The total below
    // is put down to the last image, or to -1 when there are no images and padTo alone is too
    // long.
    for (int i = 0; i < layout.images.size(); ++i) {
        if (layout.images[i].size > MaxImageLength)
            return { LayoutProblem::TooLarge, i };
    }
    if (mergedLength(layout) > MaxImageLength)
        return { LayoutProblem::TooLarge, int(layout.images.size()) - 1 };
    // Comparing direct neighbours is enough, as everything before i has already passed. Touching
    // is allowed: after an image at 0..100 the next may start at 100, while 99 is an overlap.
    for (int i = 1; !overlapsAllowed && i < layout.images.size(); ++i) {
        const ImagePlacement &previous = layout.images[i - 1];
        if (layout.images[i].start < previous.start)
            return { LayoutProblem::OutOfOrder, i };
        if (layout.images[i].start < previous.start + previous.size)
            return { LayoutProblem::Overlap, i };
    }
    // The header is stamped at 372 whatever lies there; only the first image or 0xFF may.
    for (int i = 1; layout.header && i < layout.images.size(); ++i) {
        if (layout.images[i].start < HeaderEnd)
            return { LayoutProblem::HeaderBlock, i };
    }
    return {};
}

namespace {

bool holds(const ByteRange &outer, const ByteRange &inner)
{
    return outer.intersected(inner) == inner;
}

// The first fault found decides the result. *other is written only for OtherStoredBytes and
// otherwise keeps the caller's value.
ChecksumProblem problemOf(const MergeLayout &layout, int index, bool replaceData, int *other)
{
    const StoredChecksum &checksum = layout.checksums[index];
    const ByteRange image { 0, mergedLength(layout) };
    if (!holds(image, checksum.range) || !holds(image, checksum.stored()))
        return ChecksumProblem::OutsideImage;
    if (checksum.range.overlaps(checksum.stored()))
        return ChecksumProblem::OwnBytes;
    const ByteRange header { HeaderOffset, HeaderEnd };
    if (layout.header && (checksum.range.overlaps(header) || checksum.stored().overlaps(header)))
        return ChecksumProblem::HeaderBlock;
    if (!replaceData && storedOverData(layout, checksum))
        return ChecksumProblem::OverData;
    // With 4-byte words, a range of 10 bytes leaves 2 over and is refused.
    if (checksum.algorithm->wordSize > 1
        && checksum.range.size() % checksum.algorithm->wordSize != 0)
        return ChecksumProblem::NotWholeWords;
    // Stored bytes of an earlier checksum may lie wholly inside this range, since they are in
    // place when it is taken. With checksum 0 stored at 100..104, checksum 1 may cover 0..200; in
    // the reverse order the covering one would be taken before those bytes are final, and is
    // refused.
    for (int j = 0; j < layout.checksums.size(); ++j) {
        const ByteRange stored = layout.checksums[j].stored();
        const bool heldBefore = j < index && holds(checksum.range, stored);
        const bool meetsOther = stored.overlaps(checksum.stored())
                || (stored.overlaps(checksum.range) && !heldBefore);
        // A checksum's stored bytes overlap themselves, so without the index test it would be
        // reported as its own conflict.
        if (j != index && meetsOther) {
            *other = j;
            return ChecksumProblem::OtherStoredBytes;
        }
    }
    return ChecksumProblem::None;
}

} // namespace

ChecksumCheck checkChecksums(const MergeLayout &layout, bool replaceData)
{
    for (int i = 0; i < layout.checksums.size(); ++i) {
        ChecksumCheck check;
        check.problem = problemOf(layout, i, replaceData, &check.other);
        if (check.problem != ChecksumProblem::None) {
            check.checksum = i;
            return check;
        }
    }
    return {};
}

bool storedOverData(const MergeLayout &layout, const StoredChecksum &checksum)
{
    for (const ImagePlacement &image : layout.images) {
        for (const ByteRange &supplied : imageRanges(image, layout.cleared)) {
            if (supplied.overlaps(checksum.stored()))
                return true;
        }
    }
    return false;
}
