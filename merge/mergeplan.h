#ifndef MERGEPLAN_H
#define MERGEPLAN_H

#include <QString>
#include <QVector>

#include <optional>

// Every offset and length of the image format is a signed 32-bit field.
constexpr qint64 MaxImageLength = 2147483647;

// A start offset as typed: decimal (surrounding spaces and a leading "+" allowed) or
// "0x"/"0X" hexadecimal. Empty when the text is neither, negative or above MaxImageLength.
std::optional<qint64> parseStartOffset(const QString &text);

struct ImagePlacement
{
    QString path;
    qint64 start = 0;
    qint64 size = 0;
};

// Images in the order they appear in the merged image, and where the image must at least
// extend to (the window pads a lone first image up to the typed offset).
struct MergeLayout
{
    QVector<ImagePlacement> images;
    qint64 padTo = 0;
};

enum class LayoutProblem { None, OutOfOrder, Overlap, TooLarge };

struct LayoutCheck
{
    LayoutProblem problem = LayoutProblem::None;
    int image = -1; // index of the offending image
};

qint64 mergedLength(const MergeLayout &layout);
LayoutCheck checkLayout(const MergeLayout &layout);

#endif
