#include "formats/hexdigits.h"

namespace {

// Each character's digit value, or -1: one lookup per digit.
constexpr std::array<signed char, 256> makeDigitValues()
{
    std::array<signed char, 256> values {};
    for (int c = 0; c < 256; ++c)
        values[c] = -1;
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = static_cast<signed char>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<signed char>(10 + digit);
        values['a' + digit] = static_cast<signed char>(10 + digit);
    }
    return values;
}

constexpr std::array<signed char, 256> DigitValues = makeDigitValues();

} // namespace

unsigned RecordBytes::sum() const
{
    unsigned total = 0;
    for (int i = 0; i < count; ++i)
        total += bytes[i];
    return total & 0xFF;
}

bool decodeHexPairs(const char *text, int length, RecordBytes *record)
{
    if (length % 2 != 0)
        return false;
    const auto *digits = reinterpret_cast<const unsigned char *>(text);
    for (int i = 0; i < length; i += 2) {
        const int high = DigitValues[digits[i]];
        const int low = DigitValues[digits[i + 1]];
        if ((high | low) < 0)
            return false;
        // A longer line is still checked digit by digit; its count cannot match, which the
        // record's length check then says.
        if (i / 2 < MostRecordBytes)
            record->bytes[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    record->count = length / 2;
    return true;
}

bool refuseRecord(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

QString wrongChecksum(const RecordBytes &record, unsigned expected)
{
    return QString::asprintf("wrong checksum: expected 0x%02X, found 0x%02X", expected & 0xFF,
                             record.bytes[record.count - 1]);
}
