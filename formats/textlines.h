#ifndef TEXTLINES_H
#define TEXTLINES_H

#include <QByteArray>
#include <QFile>

// The lines of a text file, read in large blocks: each line is handed out in place, without its
// line end, with the file offset where it starts. A UTF-8 byte-order mark at the start of the
// file is left out of the first line.
class TextLines
{
public:
    explicit TextLines(const QString &path) : file(path) { }

    bool open() { return file.open(QIODevice::ReadOnly); }
    // Continues from the line that starts at position, numbered lineNumber.
    bool seek(qint64 position, int lineNumber);
    // False at the end of the file or when it cannot be read (error() then says so).
    bool next(const char **line, int *length);

    int lineNumber() const { return number; } // of the line handed out last
    qint64 lineStart() const { return start; }
    qint64 position() const { return file.pos() - (filled - used); } // of what follows
    qint64 size() const { return file.size(); }
    bool failed() const { return readFailed; }
    QString errorString() const { return file.errorString(); }

private:
    bool refill();

    QFile file;
    QByteArray block;
    int used = 0;
    int filled = 0;
    int number = 0;
    qint64 start = 0;
    bool readFailed = false;
};

#endif
