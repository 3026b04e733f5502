/*
 * Finds where the images of a layout supply the same offsets and cuts the images into pieces that
 * no longer overlap. resolveOverlaps first lists the ranges each image supplies, then compares the
 * shared bytes if the policy asks for it, and only then replaces the images by pieces. The lists
 * of ranges run parallel to the layout's images, so an index into one is an index into the other.
 * The overlaps reported keep the indexes of the layout passed in, not those of the pieces.
 */
#include "merge/overlapresolution.h"
#include "formats/sparseimage.h"
#include "merge/placedreader.h"
#include "merge/sparseoutput.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 ComparePiece = 1 << 20;

// The parts two ascending, apart lists of ranges share.
QVector<ByteRange> sharedRanges(const QVector<ByteRange> &first, const QVector<ByteRange> &second)
{
    // Both lists are walked once, and the range that ends first is left behind, as nothing further
    // on in the other list can meet it. For [0, 10) against [2, 4) and [8, 12) this gives [2, 4)
    // and [8, 10).
    QVector<ByteRange> shared;
    for (int i = 0, j = 0; i < first.size() && j < second.size();) {
        const ByteRange both = first[i].intersected(second[j]);
        if (!both.isEmpty())
            shared.append(both);
        if (first[i].end < second[j].end)
            ++i;
        else
            ++j;
    }
    return shared;
}

QVector<ImageOverlap> overlapsOf(const QVector<QVector<ByteRange>> &supplied)
{
    // Each pair is listed on its own, so an offset that three images supply appears in three
    // overlaps.
    QVector<ImageOverlap> overlaps;
    for (int later = 1; later < supplied.size(); ++later) {
        for (int earlier = 0; earlier < later; ++earlier) {
            for (const ByteRange &range : sharedRanges(supplied[earlier], supplied[later]))
                overlaps.append({ earlier, later, range });
        }
    }
    return overlaps;
}

// The first offset of overlap where the two images differ, -1 when they agree throughout.
StreamStatus firstDifference(const MergeLayout &layout, const ImageOverlap &overlap,
                             qint64 *offset, int *failedImage)
{
    PlacedReader earlier(layout.images[overlap.earlier]);
    PlacedReader later(layout.images[overlap.later]);
    // An overlap is never empty, so the buffer holds at least one byte and the loop below moves
    // on.
    QByteArray a(int(qMin(ComparePiece, overlap.range.size())), Qt::Uninitialized);
    QByteArray b(a.size(), Qt::Uninitialized);
    *offset = -1;
    for (qint64 at = overlap.range.begin; at < overlap.range.end; at += a.size()) {
        const qint64 length = qMin<qint64>(a.size(), overlap.range.end - at);
        const bool earlierRead = earlier.read(at, a.data(), length);
        // later is not read once earlier has failed, so earlierRead alone tells which image to
        // blame.
        if (!earlierRead || !later.read(at, b.data(), length)) {
            *failedImage = earlierRead ? overlap.later : overlap.earlier;
            return StreamStatus::ShortRead;
        }
        const auto mismatch = std::mismatch(a.constData(), a.constData() + length, b.constData());
        if (mismatch.first != a.constData() + length) {
            *offset = at + (mismatch.first - a.constData());
            return StreamStatus::Ok;
        }
    }
    return StreamStatus::Ok;
}

struct Piece
{
    ByteRange range;
    int image;
};

// The offsets each image keeps, those of every later image taken away, as pieces in offset
// order; pieces of one image that nothing else comes between are joined.
QVector<Piece> keptPieces(const QVector<QVector<ByteRange>> &supplied)
{
    // Going from the last image back, later holds all that the images after i supply. With image 0
    // at [0, 100) and image 1 at [40, 60), image 1 keeps its whole range and image 0 is left with
    // [0, 40) and [60, 100).
    QVector<Piece> pieces;
    QVector<ByteRange> later;
    for (int i = int(supplied.size()) - 1; i >= 0; --i) {
        for (const ByteRange &range : subtractRanges(supplied[i], later))
            pieces.append({ range, i });
        later = joinRanges(later + supplied[i]);
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece &a, const Piece &b) { return a.range < b.range; });
    QVector<Piece> joined;
    for (const Piece &piece : pieces) {
        // The joined piece also spans the gap between the two: [0, 10) and [20, 30) of one image
        // become [0, 30). A piece can thus cover offsets that its image does not supply, but none
        // that another image does.
        if (!joined.isEmpty() && joined.last().image == piece.image)
            joined.last().range.end = piece.range.end;
        else
            joined.append(piece);
    }
    return joined;
}

ImagePlacement pieceOf(const ImagePlacement &image, const ByteRange &range)
{
    ImagePlacement piece = image;
    piece.start = range.begin;
    piece.size = range.size();
    if (image.decoded) {
        // Turns offsets of the merged image into addresses of the decoded one. With a lowest
        // address of 0x8000 and a start of 0x100 the shift is 0x7F00, so offset 0x180 is address
        // 0x8080.
        const qint64 toAddress = qint64(image.decoded->lowest()) - image.start;
        piece.decoded = image.decoded->keeping({ range.shifted(toAddress) });
    } else {
        // The file offset moves by as much as the start: an image at 100 read from file offset 16,
        // cut to begin at 140, is read from 56. A piece counts as the whole file only if nothing
        // was cut from either end.
        piece.fileOffset = image.fileOffset + (range.begin - image.start);
        piece.wholeFile = image.wholeFile && range.begin == image.start && piece.size == image.size;
    }
    return piece;
}

} // namespace

OverlapResolution resolveOverlaps(const MergeLayout &layout, OverlapPolicy policy)
{
    OverlapResolution resolution;
    resolution.layout = layout;
    QVector<QVector<ByteRange>> supplied;
    for (const ImagePlacement &image : layout.images)
        supplied.append(joinRanges(imageRanges(image, layout.cleared)));
    resolution.overlaps = overlapsOf(supplied);
    if (resolution.overlaps.isEmpty())
        return resolution;
    // Replace skips the comparison. The search stops at the first overlap that differs, in list
    // order, so a later one may differ at a lower offset. On a difference or a failed read the
    // layout goes back with its images uncut, and the caller has to look at status and
    // differentOverlap before using it.
    for (int i = 0; policy == OverlapPolicy::Identical && i < resolution.overlaps.size(); ++i) {
        qint64 offset = -1;
        resolution.status = firstDifference(layout, resolution.overlaps[i], &offset,
                                            &resolution.failedImage);
        if (resolution.status != StreamStatus::Ok)
            return resolution;
        if (offset >= 0) {
            resolution.differentOverlap = i;
            resolution.differentOffset = offset;
            return resolution;
        }
    }
    // Only the copy is emptied; the pieces are cut from the images of the argument, which their
    // indexes refer to.
    resolution.layout.images.clear();
    for (const Piece &piece : keptPieces(supplied))
        resolution.layout.images.append(pieceOf(layout.images[piece.image], piece.range));
    return resolution;
}
