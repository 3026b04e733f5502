#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

#include "io/byterange.h"

#include <QString>

#include <optional>

// Whether a number may carry a K (1024) or M (1,048,576) suffix: never, on decimal only, or on
// hexadecimal too ("0x10K"), as ESP-IDF's partition tables write them.
enum class NumberUnits { None, KiloMega, KiloMegaAnyBase };

// A number as typed: decimal (surrounding spaces and a leading "+" allowed) or "0x"/"0X"
// hexadecimal, with a K or M suffix where units allows one. Empty when the text is none of
// them, or the number is negative or above maximum.
std::optional<qint64> parseNumber(const QString &text, qint64 maximum,
                                  NumberUnits units = NumberUnits::None);

// "LO..HI", each a number with K or M allowed, up to maximum; empty unless LO < HI.
std::optional<ByteRange> parseByteRange(const QString &text, qint64 maximum);
// How parseByteRange takes a range, for the message that refuses one.
QString byteRangeForms(qint64 maximum);

// "1 byte", "2 bytes": count and the noun that agrees with it.
QString countedText(qint64 count, const char *one, const char *many);

// "0x" and upper-case hexadecimal digits, at least width of them.
QString hexText(quint64 value, int width = 1);

// "0xLO..0xHI", each with at least eight digits.
QString rangeText(const ByteRange &range);

#endif
