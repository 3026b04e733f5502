#include "merge/mergeplan.h"
#include "merge/headerblock.h"

namespace {

bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    return !text.isEmpty();
}

std::optional<qint64> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        if (isHexDigits(digits))
            value = digits.toLongLong(&ok, 16);
    } else {
        value = trimmed.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> parseStartOffset(const QString &text)
{
    const std::optional<qint64> value = parseNumber(text);
    if (!value || *value < 0 || *value > MaxImageLength)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseAddress(const QString &text)
{
    const std::optional<qint64> value = parseNumber(text);
    if (!value || *value < 0 || *value > MaxAddress)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseSize(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QChar unit = trimmed.isEmpty() ? QChar() : trimmed.back().toUpper();
    const qint64 factor = unit == QLatin1Char('K') ? 1024 : unit == QLatin1Char('M') ? 1048576 : 1;
    if (factor == 1)
        return parseAddress(trimmed);
    bool ok = false;
    const qint64 count = trimmed.chopped(1).toLongLong(&ok, 10);
    if (!ok || count < 0 || count > MaxAddress / factor)
        return std::nullopt;
    return count * factor;
}

qint64 mergedLength(const MergeLayout &layout)
{
    qint64 end = layout.padTo;
    for (const ImagePlacement &image : layout.images)
        end = qMax(end, image.start + image.size);
    return end;
}

QVector<AddressRange> holesOf(const ImagePlacement &image)
{
    QVector<AddressRange> holes;
    if (!image.decoded)
        return holes;
    const qint64 shift = image.start - qint64(image.decoded->lowest());
    for (const auto &[from, to] : image.decoded->holes())
        holes.append({ qint64(from) + shift, qint64(to) + shift });
    return holes;
}

bool isRawLayout(const MergeLayout &layout)
{
    if (!layout.cleared.isEmpty())
        return false;
    for (const ImagePlacement &image : layout.images) {
        if (image.decoded || !image.wholeFile)
            return false;
    }
    return true;
}

LayoutCheck checkLayout(const MergeLayout &layout)
{
    for (int i = 0; i < layout.images.size(); ++i) {
        if (layout.images[i].size > MaxImageLength)
            return { LayoutProblem::TooLarge, i };
    }
    if (mergedLength(layout) > MaxImageLength)
        return { LayoutProblem::TooLarge, int(layout.images.size()) - 1 };
    for (int i = 1; i < layout.images.size(); ++i) {
        const ImagePlacement &previous = layout.images[i - 1];
        if (layout.images[i].start < previous.start)
            return { LayoutProblem::OutOfOrder, i };
        if (layout.images[i].start < previous.start + previous.size)
            return { LayoutProblem::Overlap, i };
    }
    // The header is stamped at 372 whatever lies there; only the first image or 0xFF may.
    for (int i = 1; layout.header && i < layout.images.size(); ++i) {
        if (layout.images[i].start < HeaderEnd)
            return { LayoutProblem::HeaderBlock, i };
    }
    return {};
}
