#ifndef RECORDDECODER_H
#define RECORDDECODER_H

#include "io/streamstatus.h"
#include "formats/chunkdecode.h"
#include "formats/readproblem.h"
#include "formats/sparseimage.h"
#include "formats/startaddress.h"

#include <QString>

#include <memory>
#include <optional>

class ChunkBytes;
struct SharedProgress;
class TextLines;

// Windows tools often start a text file with it.
constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// A decoded hex, S-record or ELF file, or why it was refused ("line 12: wrong checksum").
struct DecodedImage
{
    std::shared_ptr<const SparseImage> image;
    ReadProblem problem;
    std::optional<StartAddress> start; // where the code starts running, when the file says
    std::optional<quint32> uf2Family; // of a UF2 file's blocks, when they name one
    quint32 uf2Skipped = 0; // UF2 blocks passed over: not for the main flash, or to be ignored
    QVector<ByteRange> rewritten; // addresses that records wrote again, as an overlap policy let
    quint32 afterEndLine = 0; // the first record after an end record (files joined); 0 for none
    std::optional<StatedStart> otherStart; // a later part's start address, other than start
    bool cancelled = false; // the progress callback asked to stop
    bool unreadable = false; // problem is a read that failed, not a malformed file
};

inline DecodedImage refusedImage(const ReadProblem &why)
{
    DecodedImage decoded;
    decoded.problem = why;
    return decoded;
}

// A file whose read failed for the system's reason why.
inline DecodedImage unreadableImage(const QString &why)
{
    DecodedImage decoded = refusedImage(readProblem(ReadProblemCode::CannotRead, { why }));
    decoded.unreadable = true;
    return decoded;
}

// What the Intel HEX and S-record readers share: the data records of one chunk of a file are
// indexed as runs and read from the file again when their bytes are needed. Records after an
// end record are read too, as two files joined or a file whose end record is not its last have
// them. Each chunk has a decoder of its own, so that chunks can be decoded side by side.
class RecordDecoder
{
public:
    virtual ~RecordDecoder() = default;

    // Takes one line without its line end; returns why it is malformed, or none.
    virtual ReadProblem take(const char *line, int length) = 0;
    ReadProblem take(const QByteArray &line) { return take(line.constData(), line.size()); }
    // True when a chunk may start at this line: it sets all a decoder keeps from the lines
    // before it (an Intel HEX extended address), or there is nothing of that kind.
    virtual bool startsChunk(const char *line, int length) const = 0;
    // Why a file whose lines never reach the end record is refused.
    virtual ReadProblem missingEnd() const { return readProblem(ReadProblemCode::NoEndRecord); }

    // Decodes lines from where they stand, numbered from 1, up to the end of the file or the
    // first line that starts a chunk at or after offset end; bytes, when given, takes the
    // data. Data that spans more than widestSpan bytes is refused.
    ChunkDecode decodeChunk(TextLines &lines, qint64 end, SharedProgress &progress,
                            ChunkBytes *bytes = nullptr,
                            quint64 widestSpan = quint64(MaxDecodedSpan));
    // The address of the first data record from where lines stand; none when a line before it
    // is refused or none comes within the first lines.
    std::optional<quint64> firstDataAddress(TextLines &lines);

protected:
    // Indexes length data bytes of the current line at address, after skip bytes of its data
    // went elsewhere; refuses bytes past the 32-bit address range or a span too wide.
    ReadProblem addData(quint64 address, const unsigned char *data, int length, int skip = 0);
    void endHere();
    void startAt(StartAddress address) { chunk.starts.take(address, lineNumber, chunk.ended); }
    void countRecords(qint64 stated);
    void countData() { ++chunk.dataRecords; }

private:
    ChunkDecode chunk;
    ChunkBytes *bytes = nullptr;
    quint64 linePosition = 0; // of the line being taken
    quint32 lineNumber = 0;
};

std::unique_ptr<RecordDecoder> makeRecordDecoder(ImageFormat format);

#endif
