#ifndef PARTSTARTS_H
#define PARTSTARTS_H

#include "formats/startaddress.h"

#include <QVector>

#include <optional>

// The start address a file states, and a later one that differs from it.
struct FileStart
{
    std::optional<StartAddress> start;
    std::optional<StatedStart> other; // a later part's, which start stands over
};

// End records divide a file into parts (two files joined with cat, or a file whose end record
// is not its last); each part's start address is its last start record, and the first part that
// has one gives the file's. This is what one chunk of the file sees of them, so that chunks
// decoded side by side join into what the whole file states.
class PartStarts
{
public:
    // A start record on line, in a chunk that has taken an end record before (ended) or not.
    void take(StartAddress address, quint32 line, bool ended);
    // An end record, in a chunk that has taken one before (ended) or not.
    void endPart(bool ended);
    // Joins the starts of the chunk that follows in the file, whose lines come after lines.
    // ended and nextEnded say whether this chunk and that one took an end record.
    void append(const PartStarts &next, quint32 lines, bool ended, bool nextEnded);
    // The file's start address and the first later one that differs, for the chunk that holds
    // the whole file.
    FileStart resolve() const;

private:
    // Keeps the first two start addresses of closed parts that differ; the first that differs
    // from any address is one of them.
    void close(const std::optional<StatedStart> &start);

    std::optional<StatedStart> head; // the last before the chunk's first end record
    QVector<StatedStart> closed; // of parts begun and ended inside the chunk
    std::optional<StatedStart> tail; // the last after the chunk's last end record
};

#endif
