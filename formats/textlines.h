#ifndef TEXTLINES_H
#define TEXTLINES_H

#include "io/inputfile.h"

#include <QByteArray>

// What text tools leave at the end of a line or of a file besides records: blanks, the NUL
// padding of some editors and the ^Z (0x1A) end-of-file mark of DOS tools.
inline bool isLinePadding(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '\x1A'
            || c == '\f' || c == '\v';
}

// The longest line read: far more than any record with its padding, and a block of it still
// counts in an int.
constexpr int MostLineBytes = 64 << 20;

// The lines of a text file, read in large blocks: each line is handed out in place, without its
// line end and trailing padding, with the file offset where it starts, so that a line of only
// padding comes out empty. A UTF-8 byte-order mark at the start of the file is left out of the
// first line.
class TextLines
{
public:
    explicit TextLines(const QString &path) : file(path) { }

    bool open() { return file.open(QIODevice::ReadOnly); }
    // Continues from the line that starts at position, numbered lineNumber.
    bool seek(qint64 position, int lineNumber);
    // False at the end of the file, at a line longer than MostLineBytes (tooLong() then says
    // so), or when it cannot be read (error() then says so).
    bool next(const char **line, int *length);

    int lineNumber() const { return number; } // of the line handed out last
    qint64 lineStart() const { return start; }
    qint64 position() const { return file.pos() - (filled - used); } // of what follows
    qint64 size() const { return file.size(); }
    bool failed() const { return readFailed; }
    bool tooLong() const { return lineTooLong; } // the line after lineNumber()
    QString errorString() const { return file.errorString(); }
    int error() const { return readError; } // the errno of the read that failed

private:
    bool refill();

    InputFile file;
    QByteArray block;
    int used = 0;
    int filled = 0;
    int number = 0;
    qint64 start = 0;
    bool readFailed = false;
    bool lineTooLong = false;
    int readError = 0;
};

#endif
