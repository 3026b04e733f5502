#ifndef SPARSEOUTPUT_H
#define SPARSEOUTPUT_H

#include "merge/addressranges.h"

#include <memory>
#include <optional>

class AddressedSink;
class ImageSink;
struct ImagePlacement;
struct MergeLayout;

// The offsets of the merged image whose bytes image supplies, cleared ones left out.
QVector<ByteRange> imageRanges(const ImagePlacement &image,
                                  const QVector<ByteRange> &cleared);

// The offsets of the merged image whose bytes an input supplies, the header block's and the
// stored checksums': ascending and apart. Fill (gaps, holes, exclusions, padding) lies outside
// them.
QVector<ByteRange> suppliedRanges(const MergeLayout &layout);

// The runs of offsets a sparse output of layout holds, whose offset 0 lies at firstAddress:
// the supplied bytes, the runs starting and ending on multiples of alignment in addresses.
QVector<ByteRange> sparseRuns(const MergeLayout &layout, qint64 firstAddress, int alignment = 1);

// A sink that writes only the bytes of runs (from sparseRuns) into addressed, so that the
// output leaves the fill to the erased flash; the image streamed into it stays whole. The runs
// are padded with fill where they reach past the image's end, which the padding does not move.
// addressed is prepared for those runs, and outlives the sink.
std::unique_ptr<ImageSink> makeSparseSink(AddressedSink &addressed, const QVector<ByteRange> &runs,
                                          quint8 fill);

#endif
