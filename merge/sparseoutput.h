#ifndef SPARSEOUTPUT_H
#define SPARSEOUTPUT_H

#include "formats/sinkoptions.h"
#include "merge/addressranges.h"

#include <memory>
#include <optional>

class ImageSink;
class QIODevice;
enum class ImageFormat;
struct ImagePlacement;
struct MergeLayout;

// The offsets of the merged image whose bytes image supplies, cleared ones left out.
QVector<ByteRange> imageRanges(const ImagePlacement &image,
                                  const QVector<ByteRange> &cleared);

// The offsets of the merged image whose bytes an input supplies, the header block's and the
// stored checksums': ascending and apart. Fill (gaps, holes, exclusions, padding) lies outside
// them.
QVector<ByteRange> suppliedRanges(const MergeLayout &layout);

// A sink of a format with addresses that writes only the supplied bytes of layout, so that the
// output leaves the fill to the erased flash; the image streamed into it stays whole. Its runs
// start and end on multiples of alignment in addresses, padded with the fill, also past the
// image's end, which the padding does not move. The format's sink is prepared for those runs.
std::unique_ptr<ImageSink> makeSparseSink(const MergeLayout &layout, ImageFormat format,
                                          QIODevice &device, const SinkOptions &options,
                                          int alignment = 1);

#endif
