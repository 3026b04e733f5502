#include "merge/sparseoutput.h"
#include "formats/addressedsink.h"
#include "merge/headerblock.h"
#include "merge/mergeplan.h"
#include "merge/runalignment.h"

namespace {

class SuppliedBytesSink : public ImageSink
{
public:
    SuppliedBytesSink(AddressedSink &addressed, QVector<ByteRange> supplied, quint8 fill)
        : addressed(addressed), supplied(std::move(supplied)), fill(fill)
    {
    }

    bool write(const char *data, qint64 length) override
    {
        const qint64 end = offset + length;
        for (; next < supplied.size() && supplied[next].begin < end; ++next) {
            const qint64 from = qMax(supplied[next].begin, offset);
            const qint64 to = qMin(supplied[next].end, end);
            addressed.skip(from - written);
            if (!addressed.write(data + (from - offset), to - from))
                return false;
            written = to;
            if (supplied[next].end > end)
                break;
        }
        offset = end;
        return true;
    }
    bool finish() override { return padPastEnd() && addressed.finish(); }

private:
    // The padding of the last runs that reaches past the image streamed in.
    bool padPastEnd()
    {
        for (; next < supplied.size(); ++next) {
            const qint64 from = qMax(supplied[next].begin, offset);
            const QByteArray padding(int(supplied[next].end - from), char(fill));
            // A skip ends the record being filled; the padding goes on with it.
            if (from > written)
                addressed.skip(from - written);
            if (!addressed.write(padding.constData(), padding.size()))
                return false;
            written = offset = supplied[next].end;
        }
        return true;
    }

    AddressedSink &addressed;
    QVector<ByteRange> supplied;
    const quint8 fill;
    int next = 0;
    qint64 offset = 0; // of the next byte streamed in
    qint64 written = 0; // the addressed sink's position
};

} // namespace

QVector<ByteRange> imageRanges(const ImagePlacement &image, const QVector<ByteRange> &cleared)
{
    return subtractRanges({ { image.start, image.start + image.size } }, cleared + holesOf(image));
}

QVector<ByteRange> suppliedRanges(const MergeLayout &layout)
{
    QVector<ByteRange> ranges;
    for (const ImagePlacement &image : layout.images)
        ranges += imageRanges(image, layout.cleared);
    if (layout.header)
        ranges.append({ HeaderOffset, qMin(HeaderEnd, mergedLength(layout)) });
    for (const StoredChecksum &checksum : layout.checksums)
        ranges.append(checksum.stored());
    return joinRanges(ranges);
}

QVector<ByteRange> sparseRuns(const MergeLayout &layout, qint64 firstAddress, int alignment)
{
    return alignedRanges(suppliedRanges(layout), firstAddress, alignment);
}

std::unique_ptr<ImageSink> makeSparseSink(AddressedSink &addressed, const QVector<ByteRange> &runs,
                                          quint8 fill)
{
    addressed.prepare(runs);
    return std::make_unique<SuppliedBytesSink>(addressed, runs, fill);
}
