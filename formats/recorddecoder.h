#ifndef RECORDDECODER_H
#define RECORDDECODER_H

#include "io/streamstatus.h"
#include "formats/sparseimage.h"
#include "formats/startaddress.h"

#include <QString>

#include <memory>
#include <optional>

// Windows tools often start a text file with it.
constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// A decoded hex, S-record or ELF file, or why it was refused ("line 12: wrong checksum").
struct DecodedImage
{
    std::shared_ptr<const SparseImage> image;
    QString error;
    std::optional<StartAddress> start; // where the code starts running, when the file says
    bool cancelled = false; // the progress callback asked to stop
};

inline DecodedImage refusedImage(const QString &why)
{
    DecodedImage decoded;
    decoded.error = why;
    return decoded;
}

// What the Intel HEX and S-record readers share: the data records are indexed as runs of one
// sparse image, read from the file again when its bytes are needed, and a record after the end
// record is refused, since it usually means two files were joined.
class RecordDecoder
{
public:
    explicit RecordDecoder(ImageFormat format)
        : format(format), image(std::make_shared<SparseImage>(format, QString()))
    {
    }
    virtual ~RecordDecoder() = default;

    // Takes one line without its line end; returns why it is malformed, or an empty string.
    virtual QString take(const char *line, int length) = 0;
    QString take(const QByteArray &line) { return take(line.constData(), line.size()); }

    // Reports the bytes of the file read so far through progress, which returns false to stop.
    DecodedImage decode(const QString &path, const Progress &progress = {});

protected:
    // Indexes length data bytes of the current line at address, after skip bytes of its data
    // went elsewhere; refuses bytes past the 32-bit address range or a span too wide.
    QString addData(quint64 address, int length, int skip = 0);
    void endHere() { ended = true; }
    void startAt(StartAddress address) { start = address; }
    // True when a file without an end record is whole all the same.
    virtual bool completeWithoutEnd() const { return false; }

private:
    QString overlapProblem(const QString &path) const;

    ImageFormat format;
    std::shared_ptr<SparseImage> image;
    bool ended = false;
    std::optional<StartAddress> start;
    quint64 linePosition = 0; // of the line being taken
    quint32 lineNumber = 0;
    quint64 lowestAddress = ~quint64(0);
    quint64 highestEnd = 0;
};

#endif
