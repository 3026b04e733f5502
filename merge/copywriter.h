#ifndef COPYWRITER_H
#define COPYWRITER_H

#include "io/streamstatus.h"
#include "formats/chunkbytes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QFileDevice;

// Writes the bytes of a text file into a regular file while the file is decoded, so that its
// records are read once: each chunk's bytes, and the fill between them, go to the file at their
// address less that of the file's first data record, plus the offset that offsetOf gives that
// address. It holds only while the records ascend from the first; the copy it then makes is the
// decoded image's.
class CopyWriter : public ChunkBytesTaker
{
public:
    using OffsetOf = std::function<std::optional<qint64>(quint64 firstAddress)>;

    // Writes into file, which stays open while the copy is used; keep, when given, is what
    // holds a scratch file. Only a file that is kept for good starts its writeback on the way.
    // With headerErased the copy's checksum takes the header block's offsets of the file as
    // 0xFF: the copy lies where the merged image, not yet stamped, will be checksummed.
    CopyWriter(QFileDevice &file, quint8 fill, bool headerErased, OffsetOf offsetOf,
               std::shared_ptr<void> keep = {});

    bool begin(quint64 firstAddress, int chunks) override;
    std::unique_ptr<ChunkBytes> chunk(int index) override;
    std::shared_ptr<const DecodedCopy> copyOf(const SparseImage &image) override;

    // A write that failed, with its errno; Ok when none did.
    StreamStatus writeFailure() const;

    // The offsets one chunk wrote, [begin, end), and their checksum.
    struct Share
    {
        qint64 begin = -1; // -1: the chunk held no data
        qint64 end = 0;
        quint32 crc = 0;
        bool written = false; // every byte from begin to end is in the file
    };
    // Where every chunk writes, and what ends the chunks' writing: records that go back, or a
    // write that failed (its errno).
    struct Destination
    {
        int fd = -1;
        quint64 firstAddress = 0;
        qint64 firstOffset = 0; // where firstAddress goes
        quint8 fill = 0xFF;
        bool writeBack = false;
        bool headerErased = false;
        std::atomic<bool> abandoned { false };
        std::atomic<int> writeError { 0 };
        std::atomic<qint64> written { 0 }; // bytes, by all chunks
    };

private:
    // Joins the shares, filling the gaps between them: the checksum of the length bytes they
    // then hold, or none when they do not hold them.
    std::optional<quint32> joinShares(qint64 length);

    QFileDevice &file;
    const OffsetOf offsetOf;
    const std::shared_ptr<void> keep;
    std::vector<Share> shares;
    Destination to;
};

#endif
