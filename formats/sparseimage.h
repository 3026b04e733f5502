#ifndef SPARSEIMAGE_H
#define SPARSEIMAGE_H

#include "io/byterange.h"
#include "io/filehelpers.h"
#include "formats/decodedcopy.h"
#include "formats/formatid.h"
#include "formats/readproblem.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// The highest address of a hex, S-record or ELF file: their addresses are 32 bits.
constexpr qint64 MaxAddress = 0xFFFFFFFF;

// Where a range that holds the highest address ends: LO..HI takes HI up to it.
constexpr qint64 AddressSpaceEnd = MaxAddress + 1;

// The widest a decoded file may be from its lowest to its highest address: no more than a
// signed 32-bit length, the most any image built from it can describe. Only what builds no
// image (info, diff) reads a file whose data spans the whole address space.
constexpr qint64 MaxDecodedSpan = 2147483647;

// The most the data of a decoded file may span: what an image holds, or with anySpan the
// whole address space.
constexpr quint64 widestSpan(bool anySpan)
{
    return quint64(anySpan ? AddressSpaceEnd : MaxDecodedSpan);
}

// Why a file whose data spans more than MaxDecodedSpan bytes is refused.
ReadProblem spanTooWide();

// Bytes at consecutive addresses: in memory from position, or in the data records of a text
// file from the line that starts at offset position (numbered line), after skip data bytes.
struct ImageRun
{
    quint32 address;
    quint32 length;
    quint64 position;
    quint32 line;
    quint32 skip;

    quint64 end() const { return quint64(address) + length; }
};

class QFile;
class RecordFileReader;

// The bytes of a decoded hex, S-record or ELF file: runs of bytes at their addresses, holes
// between them. An ELF's bytes are kept in memory; a text file's are only indexed, and read
// from its copy when it was copied as it was decoded, else from its records again, so memory
// follows the runs, not the data.
class SparseImage
{
public:
    SparseImage() = default;
    // The runs of a file of format, appended in the order of its lines or blocks.
    SparseImage(ImageFormat format, const QString &path);

    // Adds length bytes at address to an image kept in memory; false when one was added before.
    bool add(quint64 address, const char *data, qint64 length);
    // Takes the runs of a text file, in the order of its lines, and sorts them by address.
    void adoptRuns(std::vector<ImageRun> lineOrder);
    const std::vector<ImageRun> &runList() const { return runs; }
    // A copy of the same file with only the runs given, which must be apart and ascending.
    std::shared_ptr<SparseImage> withRuns(std::vector<ImageRun> kept) const;

    bool isEmpty() const { return runs.empty(); }
    // A reader of the records of the text file the runs index; null when the file was changed
    // since it was indexed, or cannot be opened.
    std::unique_ptr<RecordFileReader> openRecords() const;
    // True when the file is as it was when it was indexed.
    bool unchanged() const { return stampOf(path) == stamp; }
    // True when a read takes the text file's records again: a text file decoded without a
    // copy of its bytes, as against one with a copy, an ELF held in memory or UF2 payloads.
    bool readsRecords() const;
    quint64 lowest() const { return runs.front().address; }
    quint64 end() const { return runs.back().end(); }
    qint64 span() const { return isEmpty() ? 0 : qint64(end() - lowest()); }

    // The bytes the runs hold, holes not counted.
    qint64 dataBytes() const;
    // The holes between the runs, as [from, to) address ranges in ascending order.
    QVector<ByteRange> holes() const;
    // Calls take with each hole in turn, for a caller that keeps few of millions.
    void forEachHole(const std::function<void(const ByteRange &hole)> &take) const;
    // A copy with only the bytes inside the [from, to) address ranges of keep.
    std::shared_ptr<SparseImage> keeping(const QVector<ByteRange> &keep) const;

    // Where the bytes were copied while the file was decoded; set once, by the decoder.
    void setCopy(std::shared_ptr<const DecodedCopy> decodedCopy);
    const DecodedCopy *copy() const { return decodedCopy.get(); }
    // The copy when it holds exactly this image: no run was taken away since, so its bytes,
    // holes as the copy's fill, are this image's.
    const DecodedCopy *wholeCopy() const { return whole ? decodedCopy.get() : nullptr; }

    // Reads an image front to back, each reader at its own place in the file.
    class Reader
    {
    public:
        // Holes read as fill, 0xFF unless a merge or a check is told another byte.
        explicit Reader(const SparseImage &image, quint8 fill = 0xFF);
        ~Reader();
        // Bytes offset .. offset + length - 1 of the span from lowest(), holes (and what lies
        // past the span) as the fill; false when a text file no longer holds its records.
        bool read(qint64 offset, char *data, qint64 length);
        // The errno of the file's read that failed; 0 when none did.
        int error() const;

    private:
        bool readCopy(quint64 from, quint64 to, char *out);
        bool readRun(size_t index, quint64 from, quint64 to, char *out);
        bool readPayload(const ImageRun &run, quint64 from, quint64 to, char *out);
        bool takeRecordBytes(quint64 count, char *out);

        const SparseImage &image;
        const quint8 fill;
        std::unique_ptr<RecordFileReader> file;
        std::unique_ptr<QFile> blocks; // of a UF2 file, or the decoded copy
        size_t currentRun = 0; // the run the file is in, and the address its next byte has
        quint64 next = 0;
        const unsigned char *pending = nullptr; // what is left of the record read last
        int pendingLength = 0;
        int copyError = 0; // the errno of a read of the copy that failed
    };

    // A single read through a reader of its own.
    bool read(qint64 offset, char *data, qint64 length) const;

private:
    // Says where the runs' bytes are: an ELF's in memory, a text file's in its records (a run
    // starts at the line at position), a UF2's in its blocks' payloads (at position).
    ImageFormat format = ImageFormat::Elf;
    QString path;
    // The text file as it was indexed: a reader refuses one that changed since.
    FileStamp stamp;
    QByteArray bytes; // an image kept in memory
    std::vector<ImageRun> runs;
    std::shared_ptr<const DecodedCopy> decodedCopy;
    bool whole = false; // the copy holds these runs and nothing else
};

#endif
