#ifndef PARALLELENCODE_H
#define PARALLELENCODE_H

#include "io/streamstatus.h"
#include "merge/imagestream.h"

#include <functional>
#include <memory>

class QIODevice;
class TextRecordSink;
struct MergeLayout;

// Makes a sink of an output's format and options that writes to device.
using EncoderMaker = std::function<std::unique_ptr<TextRecordSink>(QIODevice &device)>;

// Writes the merged image of a checked layout through sink, a text output whose first address
// is firstAddress: the image's first piece through sink itself, the rest on up to eight threads,
// each piece read, passed to edit, checksummed and encoded by a sink of makeEncoder's, its text
// handed to sink in order with the records its encoder watched. Each piece goes to taken, when
// given, in order on this thread before its text is handed over. *crc receives the checksum of
// the bytes encoded. The text of a few pieces at a time is held, not the image's.
StreamStatus encodeLayoutInParallel(const MergeLayout &layout, TextRecordSink &sink,
                                    const EncoderMaker &makeEncoder, quint64 firstAddress,
                                    const PieceEdit &edit, const PieceEdit &taken,
                                    const Progress &progress, quint32 *crc, int *failedImage);

#endif
