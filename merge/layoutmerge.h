#ifndef LAYOUTMERGE_H
#define LAYOUTMERGE_H

#include "formats/imageformat.h"
#include "merge/imagestream.h"
#include "merge/mergeplan.h"

class PrewrittenImage;
class QFileDevice;

struct MergeOutcome
{
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1; // the image being read when a read failed
    qint64 length = 0;
    quint32 crc = 0; // the checksum stamped into the header block; 0 without one
    QVector<quint32> checksums; // the values of the layout's stored checksums, in its order
};

// Where and how the merged image is written; sink.firstAddress is where an output with
// addresses puts offset 0. The blocks a UF2 output holds are counted here.
struct MergeOutput
{
    QString path; // "-" for standard output
    ImageFormat format = ImageFormat::Binary;
    SinkOptions sink = {};
    bool sparse = false; // an output with addresses holds only the bytes the inputs supply
    int alignment = 1; // a sparse output's runs start and end on multiples of it (addresses)
    int byteSwap = 1; // every word of this many bytes is reversed, last, for the programmer
    PrewrittenImage *prewritten = nullptr; // the image written while its input was decoded
};

// Walks a layout through stream: 0xFF up to each image's start, the image, 0xFF up to padTo.
// An input that changes meanwhile is a ShortRead.
StreamStatus streamLayout(PieceStream &stream, const MergeLayout &layout, int *failedImage);

// Writes a layout of raw images into device, a regular file at its start, inside the kernel
// where it can, while other threads take the checksum of what it will hold (the header block as
// 0xFF) from the input files into *crc, when crc is given. An input that changes meanwhile is a
// ShortRead.
StreamStatus copyLayoutInKernel(const MergeLayout &layout, QFileDevice &device,
                                const Progress &progress, quint32 *crc, int *failedImage);

// As copyLayoutInKernel, for a device that holds the layout's first image already, and nothing
// after it (its placement names the device's file, not as a whole file): the rest is written
// after it, and the checksum still covers it.
StreamStatus extendLayoutInKernel(const MergeLayout &layout, QFileDevice &device,
                                  const Progress &progress, quint32 *crc, int *failedImage);

// Writes the merged image of a checked layout. Raw files into a raw regular target are moved
// inside the kernel by copyLayoutInKernel, and the header is patched before the commit.
// Anything else (a pipe, a device, a hex or S-record encoding, swapped words) is checksummed in
// a first pass so that the header goes out in order. Progress counts the bytes of the image, each
// pass weighing half when there are two. An output prewritten that holds the whole layout has
// only its gaps and header left; one that does not is discarded and the layout written anew.
// An input that changes meanwhile, whichever way it is written, is a ShortRead.
MergeOutcome mergeImages(const MergeLayout &layout, const MergeOutput &output,
                         const Progress &progress = {});

#endif
