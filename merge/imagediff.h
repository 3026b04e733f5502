#ifndef IMAGEDIFF_H
#define IMAGEDIFF_H

#include "io/streamstatus.h"
#include "merge/mergeplan.h"

#include <optional>

// Ranges met in address order: the first Limit of them kept, all of them counted. A range that
// begins where the one before ended extends it.
class RangeTally
{
public:
    static constexpr int Limit = 20;

    void add(const ByteRange &range);
    const QVector<ByteRange> &kept() const { return first; }
    qint64 count() const { return total; }
    qint64 bytes() const { return byteCount; }

private:
    QVector<ByteRange> first;
    ByteRange last;
    qint64 total = 0;
    qint64 byteCount = 0;
};

// One side of a comparison: an image placed at addresses (start is the address of its first
// byte), and the addresses its bytes lie at, ascending and apart.
struct DiffSide
{
    ImagePlacement image;
    QVector<ByteRange> ranges;
};

struct DiffOptions
{
    std::optional<char> fill; // holes, and what only one side holds, read as this byte
    QVector<ByteRange> ignored; // addresses left out of the comparison
};

struct ImageDiff
{
    StreamStatus status = StreamStatus::Ok;
    int failedSide = -1; // 0 or 1, when a read failed
    RangeTally different; // addresses both sides hold with different bytes
    RangeTally onlyFirst; // addresses only the first side holds (none with a fill byte)
    RangeTally onlySecond;

    bool isEqual() const
    {
        return different.count() == 0 && onlyFirst.count() == 0 && onlySecond.count() == 0;
    }
};

// Compares two images address by address, each read once front to back, in memory that does not
// grow with the images.
ImageDiff diffImages(const DiffSide &first, const DiffSide &second, const DiffOptions &options);

#endif
