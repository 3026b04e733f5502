#ifndef CHUNKDECODE_H
#define CHUNKDECODE_H

#include "formats/partstarts.h"
#include "formats/readproblem.h"
#include "formats/sparseimage.h"

#include <QString>
#include <QVector>

#include <optional>
#include <vector>

// An S5 or S6 record: the data records it states, and how many came before it in its part of
// its chunk. A part ends at an end record, so a count after one in its chunk holds by itself;
// one before depends on the chunks before, so it is checked when the chunks are joined.
struct RecordCount
{
    quint32 line;
    qint64 stated;
    qint64 before;
    bool afterEnd; // the chunk took an end record before it
};

// What one chunk of a hex or S-record file decodes to, lines numbered from the chunk's first:
// its runs, its first and last addresses, its record count and whether it saw the end. A file
// decoded in chunks is the same as decoded whole once its chunks are appended in turn.
// Records after an end record are taken as a further part of the file (files joined).
struct ChunkDecode
{
    std::vector<ImageRun> runs; // in the order of the lines
    quint64 lowestAddress = ~quint64(0);
    quint64 highestEnd = 0;
    qint64 dataRecords = 0;
    qint64 dataBeforeEnd = 0; // the data records before the last end record
    std::optional<qint64> countedRecords; // what the last S5 or S6 said
    QVector<RecordCount> counts; // not yet checked against the chunks before
    bool ended = false; // an end record was taken
    quint32 afterEndLine = 0; // the first record after an end record; 0 without one
    PartStarts starts;
    quint32 lines = 0; // the lines the chunk holds
    quint32 firstRecordLine = 0; // of its first non-empty line; 0 without one
    quint32 refusedLine = 0; // the line refused, when refusal is set
    ReadProblem refusal; // why the decode stopped: a line refused, or the file unreadable
    bool unreadable = false; // refusal names a read failure, not a line
    quint64 widestSpan = quint64(MaxDecodedSpan); // the most the data may span
    bool tooWide = false; // the joined chunks span more than widestSpan
    bool cancelled = false;

    bool stopped() const { return !refusal.isNone() || tooWide || cancelled; }
    // Extends the last run when the bytes follow it, else appends a run.
    void addRun(const ImageRun &run);
    void refuse(quint32 line, const ReadProblem &why);
    // Joins the chunk that follows this one in the file; this one starts at the file's start.
    void append(ChunkDecode &&next);
};

#endif
