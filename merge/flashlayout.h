#ifndef FLASHLAYOUT_H
#define FLASHLAYOUT_H

#include "io/byterange.h"

#include <QString>
#include <QVector>

// A named region of a flash layout, at output addresses (base + offset).
struct FlashRegion
{
    QString name;
    ByteRange range;
    int line = 0;
    // ESP-IDF's Type, SubType and Flags columns, kept for the report; empty in the plain form.
    QString type;
    QString subType;
    QString flags;
};

enum class LayoutFileProblem {
    Unreadable, // the file cannot be read, or is too large for a layout
    Columns, // a line is neither "name, offset, size" nor ESP-IDF's six columns
    Offset, // the offset does not parse
    Size, // the size does not parse, or is 0
    FirstOffsetEmpty, // the plain form's first region gives no offset
    PastAddresses, // the region ends past the 32-bit address range
    Duplicate, // the name was given on otherLine already
    Overlap, // the region overlaps the one on otherLine
    NoRegions // the file holds no region at all
};

// A fault of a layout file at line (0: the file as a whole); text is the field at fault.
struct LayoutFault
{
    LayoutFileProblem problem;
    int line = 0;
    QString text;
    int otherLine = 0;
};

// The regions of a layout file, in the order of its lines, and its faults; a layout with
// faults is refused as a whole.
struct FlashLayout
{
    QVector<FlashRegion> regions;
    QVector<LayoutFault> faults;

    // The region of that name; nullptr when there is none.
    const FlashRegion *regionNamed(const QString &name) const;
    // The end of the region that ends last.
    qint64 end() const;
};

// Reads a layout from its text: one region a line, "name, offset, size" or ESP-IDF's
// "Name, Type, SubType, Offset, Size, Flags"; "#" starts a comment, and a first line that
// names those columns is skipped. An empty offset follows
// the region before: right after it in the plain form; in ESP-IDF's, aligned up to 0x10000
// for an app region and to 0x1000 for any other, and 0x9000 for the first region.
FlashLayout parseFlashLayout(const QByteArray &text);

// parseFlashLayout of the file at path; an Unreadable fault when it cannot be read.
FlashLayout readFlashLayout(const QString &path);

#endif
