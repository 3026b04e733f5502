#ifndef RECORDFILEREADER_H
#define RECORDFILEREADER_H

#include "formats/hexdigits.h"
#include "formats/sparseimage.h"
#include "formats/textlines.h"

#include <vector>

// Reads the data records of an Intel HEX, S-record or TI-TXT file again, from a given line on,
// for the bytes of an indexed image. Every record is checked as it was when the file was
// indexed, so a file changed since then fails instead of giving other bytes.
class RecordFileReader
{
public:
    RecordFileReader(const QString &path, ImageFormat format) : lines(path), format(format) { }

    bool open() { return lines.open(); }
    bool seek(quint64 position, quint32 line) { return lines.seek(qint64(position), int(line)); }
    // The data bytes of the next data record, other records passed over; false at the end of
    // the file or at a line that no longer decodes as a record.
    bool nextData(const unsigned char **data, int *length);
    int lineNumber() const { return lines.lineNumber(); }
    int error() const { return lines.error(); } // the errno of a read that failed

private:
    TextLines lines;
    ImageFormat format;
    RecordBytes record;
    std::vector<unsigned char> lineBytes; // of a line of bytes, which may be longer than a record
};

// The data bytes of one line when it is a data record with a valid checksum: 1 and the bytes,
// 0 for another valid record or an empty line, -1 for anything malformed.
int dataOfRecord(ImageFormat format, const char *line, int length, RecordBytes *record,
                 const unsigned char **data, int *dataLength);

#endif
