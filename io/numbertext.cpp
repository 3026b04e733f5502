/*
 * Turns typed numbers and ranges into values, and values into text for messages. parseNumber trims
 * the text, takes the factor from its suffix and has parsePlain or parseDecimal read the digits;
 * parseByteRange calls it once for each end. Refused text gives an empty optional, which does not
 * say what was wrong.
 */
#include "io/numbertext.h"

namespace {

bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    return !text.isEmpty();
}

std::optional<qint64> parseDecimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> parsePlain(const QString &text)
{
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseDecimal(text);
    const QString digits = text.mid(2);
    bool ok = false;
    // toLongLong alone would accept a sign after the prefix, so the digit check is what refuses
    // "0x-5". When it fails, ok stays false and the 0 is not used.
    const qint64 value = isHexDigits(digits) ? digits.toLongLong(&ok, 16) : 0;
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 unitFactor(const QString &text, NumberUnits units)
{
    if (units == NumberUnits::None || text.isEmpty())
        return 1;
    const QChar unit = text.back().toUpper();
    return unit == QLatin1Char('K') ? 1024 : unit == QLatin1Char('M') ? 1048576 : 1;
}

} // namespace

std::optional<qint64> parseNumber(const QString &text, qint64 maximum, NumberUnits units)
{
    const QString trimmed = text.trimmed();
    const qint64 factor = unitFactor(trimmed, units);
    if (factor == 1) {
        const std::optional<qint64> value = parsePlain(trimmed);
        if (!value || *value < 0 || *value > maximum)
            return std::nullopt;
        return value;
    }
    const QString digits = trimmed.chopped(1);
    const std::optional<qint64> count
            = units == NumberUnits::KiloMegaAnyBase ? parsePlain(digits) : parseDecimal(digits);
    // Dividing maximum rather than multiplying the count first rules out overflow: with a maximum
    // of 4096 and a K suffix, 4 passes and 5 is refused.
    if (!count || *count < 0 || *count > maximum / factor)
        return std::nullopt;
    return *count * factor;
}

std::optional<ByteRange> parseByteRange(const QString &text, qint64 maximum)
{
    const int dots = text.indexOf(QLatin1String(".."));
    if (dots < 0)
        return std::nullopt;
    const NumberUnits units = NumberUnits::KiloMega;
    // Each end is parsed by itself, so the notations may be mixed: "1K..0x800" gives [1024, 2048).
    const std::optional<qint64> from = parseNumber(text.left(dots), maximum, units);
    const std::optional<qint64> to = parseNumber(text.mid(dots + 2), maximum, units);
    if (!from || !to || *from >= *to)
        return std::nullopt;
    return ByteRange { *from, *to };
}

QString byteRangeForms(qint64 maximum)
{
    return QStringLiteral("LO..HI with LO below HI and HI at most %1, each decimal, 0x... or "
                          "with K or M")
            .arg(hexText(quint64(maximum)));
}

QString rangeText(const ByteRange &range)
{
    return hexText(quint64(range.begin), 8) + QLatin1String("..") + hexText(quint64(range.end), 8);
}

QString countedText(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

QString hexText(quint64 value, int width)
{
    // The prefix is joined on after upper-casing and padding, so its x stays lower-case: 255 at
    // width 4 gives 0x00FF. Digits beyond width are kept.
    return QStringLiteral("0x")
            + QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}
