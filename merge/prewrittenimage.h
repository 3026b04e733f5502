#ifndef PREWRITTENIMAGE_H
#define PREWRITTENIMAGE_H

#include "io/outputtarget.h"
#include "formats/chunkbytes.h"

#include <QString>

#include <atomic>
#include <vector>

struct MergeLayout;
struct MergeOutcome;

// A raw output written while its one text input is decoded: each chunk's bytes go to the image
// at their address less that of the file's first data record, its holes as fill, with the
// checksum of each chunk's share (the header block as 0xFF). It holds only while the records
// ascend; the layout still decides whether the bytes are the merge's, and until then the
// target is an uncommitted replacement that is discarded with this.
class PrewrittenImage : public ChunkBytesTaker
{
public:
    // Opens the replacement of path; false when path is no regular file, or cannot be.
    bool open(const QString &path, quint8 fill);

    bool begin(quint64 firstAddress, int chunks) override;
    std::unique_ptr<ChunkBytes> chunk(int index) override;

    // True when the chunks wrote the whole of layout: one image at offset 0 from the first data
    // record on, in ascending records, and nothing else in it.
    bool holds(const MergeLayout &layout) const;
    // Writes the gaps between the chunks' shares and the header block; the target is then
    // ready for its commit.
    StreamStatus finish(const MergeLayout &layout, MergeOutcome &outcome);
    OutputTarget &target() { return *output; }
    // Removes the replacement, for a merge that writes the layout itself.
    void discard() { output.reset(); }
    // A write that failed fails the merge, whatever the layout turns out to be.
    bool writeFailed() const { return stop.writeError.load() != 0; }
    StreamStatus writeFailure() const;

    // The image offsets one chunk wrote, [begin, end), and their checksum.
    struct Share
    {
        qint64 begin = -1; // -1: the chunk held no data
        qint64 end = 0;
        quint32 crc = 0;
        bool written = false; // every byte from begin to end is in the file
    };
    // What ends the chunks' writing: records that go back, or a write that failed (its errno).
    struct Stop
    {
        std::atomic<bool> abandoned { false };
        std::atomic<int> writeError { 0 };
        std::atomic<qint64> written { 0 }; // bytes, by all chunks
    };

private:
    std::unique_ptr<OutputTarget> output;
    int fd = -1;
    quint8 fill = 0xFF;
    quint64 base = 0;
    std::vector<Share> shares;
    Stop stop;
};

#endif
