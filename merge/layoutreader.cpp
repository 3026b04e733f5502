/*
 * Assembles pieces of the merged image from fill and the placed inputs, then optionally edits and
 * checksums them. Each source stays open between calls and is never repositioned, so one reader
 * must be given its pieces in ascending order without gaps.
 */
#include "merge/layoutreader.h"
#include "merge/inputsource.h"
#include "merge/mergeplan.h"

#include <cstring>

LayoutReader::LayoutReader(const MergeLayout &layout)
    : layout(layout), sources(size_t(layout.images.size()))
{
}

LayoutReader::~LayoutReader() = default;

StreamStatus LayoutReader::read(char *piece, qint64 offset, qint64 length, int *failedImage)
{
    std::memset(piece, layout.fill, size_t(length));
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        // An image of 256 bytes at 4096 and a piece of 256 bytes at 4224 share 4224 to 4352: a
        // source opened here skips 128 bytes and fills the first 128 of the piece.
        const qint64 from = qMax(offset, image.start);
        const qint64 to = qMin(offset + length, image.start + image.size);
        if (from >= to)
            continue;
        std::unique_ptr<ImageSource> &source = sources[size_t(i)];
        if (!source)
            source = openImageSource(image.path, image.decoded, image.fileOffset, layout.fill,
                                     from - image.start);
        if (!source) {
            *failedImage = i;
            return failedCall(StreamStatus::SourceUnreadable);
        }
        if (!source->read(piece + (from - offset), to - from)) {
            *failedImage = i;
            return { StreamStatus::ShortRead, source->error() };
        }
    }
    return StreamStatus::Ok;
}

StreamStatus LayoutReader::readEdited(char *piece, qint64 offset, qint64 length,
                                      const PieceEdit &edit, ChecksumRun &checksum,
                                      int *failedImage)
{
    const StreamStatus status = read(piece, offset, length, failedImage);
    if (status != StreamStatus::Ok)
        return status;
    // The edit comes first so that the checksum covers the bytes as edited; a failed read leaves
    // the checksum untouched.
    if (edit)
        edit(piece, offset, length);
    checksum.add(piece, length);
    return StreamStatus::Ok;
}
