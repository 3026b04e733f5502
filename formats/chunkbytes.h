#ifndef CHUNKBYTES_H
#define CHUNKBYTES_H

#include <QtGlobal>

#include <memory>

struct DecodedCopy;
class SparseImage;

// Takes the data bytes of one chunk of a hex or S-record file while the chunk is decoded, in
// the order of its lines, so that a caller who wants them need not read the file again.
class ChunkBytes
{
public:
    virtual ~ChunkBytes() = default;
    virtual void take(quint64 address, const unsigned char *data, int length) = 0;
    // After the chunk's last line.
    virtual void finish() = 0;
};

// Makes the takers of a file's chunks, each called on its chunk's thread.
class ChunkBytesTaker
{
public:
    virtual ~ChunkBytesTaker() = default;
    // Before the first chunk: the address of the file's first data record and how many chunks
    // follow; false to take nothing. Called again when the file is decoded again.
    virtual bool begin(quint64 firstAddress, int chunks) = 0;
    virtual std::unique_ptr<ChunkBytes> chunk(int index) = 0;
    // Once the file is decoded to image: the copy the chunks' bytes make of it, which the
    // image keeps; null when they make none (the records went back, or a write failed).
    virtual std::shared_ptr<const DecodedCopy> copyOf(const SparseImage &image) = 0;
};

#endif
