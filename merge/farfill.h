#ifndef FARFILL_H
#define FARFILL_H

#include <QVector>

struct MergeLayout;

// A run of 0xFF fill, [from, to) in offsets of the merged image, before or inside image.
struct FarFill
{
    int image;
    qint64 from;
    qint64 to;
};

// Fill that a far region costs: longer than 16 MiB and longer than all the bytes the inputs
// supply (holes not counted), between two images or inside a decoded one, such as a
// configuration word far above the code. Padding never counts. A bootloader and an application
// in one flash give none.
QVector<FarFill> farFills(const MergeLayout &layout);

#endif
