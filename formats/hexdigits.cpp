#include "formats/hexdigits.h"
#include "io/numbertext.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
// Decodes 16 digits into 8 bytes and adds all but the first counted bytes to *total; false when
// one is no hexadecimal digit. Every x86-64 processor has these instructions.
bool decodeSixteenDigits(const unsigned char *digits, unsigned char *out, unsigned *total,
                         int counted = 0)
{
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(digits));
    const auto within = [](__m128i c, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(char(low - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(char(high + 1))));
    };
    // Bytes from 0x80 compare as negative, so they are neither.
    const __m128i isDigit = within(text, '0', '9');
    const __m128i folded = _mm_or_si128(text, _mm_set1_epi8(0x20));
    const __m128i isLetter = within(folded, 'a', 'f');
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
        return false;
    const __m128i value = _mm_or_si128(
            _mm_and_si128(isDigit, _mm_sub_epi8(text, _mm_set1_epi8('0'))),
            _mm_andnot_si128(isDigit, _mm_sub_epi8(folded, _mm_set1_epi8('a' - 10))));
    // Each 16-bit lane holds a pair, its first digit in the low byte.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0xFF)), 4);
    const __m128i pairs = _mm_or_si128(high, _mm_srli_epi16(value, 8));
    const __m128i bytes = _mm_packus_epi16(pairs, _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i fresh = _mm_cmpgt_epi8(index, _mm_set1_epi8(char(counted - 1)));
    const __m128i uncounted = _mm_and_si128(bytes, fresh);
    *total += unsigned(_mm_cvtsi128_si32(_mm_sad_epu8(uncounted, _mm_setzero_si128())));
    return true;
}
#endif

} // namespace

int hexDigitValue(char c)
{
    return DigitValues[static_cast<unsigned char>(c)];
}

bool decodeHexPairs(const char *text, int length, RecordBytes *record)
{
    if (length % 2 != 0)
        return false;
    const auto *digits = reinterpret_cast<const unsigned char *>(text);
    const int kept = qMin(length / 2, MostRecordBytes);
    // Every record's digits pass here twice, when the file is indexed and when it is read.
    int invalid = 0;
    unsigned total = 0;
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= kept; i += 8) {
        if (!decodeSixteenDigits(digits + 2 * i, record->bytes + i, &total))
            return false;
    }
    // The last few pairs are decoded with some before them again, which are not added twice.
    if (i > 0 && i < kept) {
        if (!decodeSixteenDigits(digits + 2 * (kept - 8), record->bytes + kept - 8, &total,
                                 8 - (kept - i)))
            return false;
        i = kept;
    }
#endif
    for (; i < kept; ++i) {
        const int high = DigitValues[digits[2 * i]];
        const int low = DigitValues[digits[2 * i + 1]];
        invalid |= high | low;
        const unsigned byte = (unsigned(high) << 4 | unsigned(low)) & 0xFF;
        record->bytes[i] = static_cast<unsigned char>(byte);
        total += byte;
    }
    // A longer line is still checked digit by digit; its count cannot match, which the
    // record's length check then says.
    for (int i = 2 * kept; i < length; ++i)
        invalid |= DigitValues[digits[i]];
    if (invalid < 0)
        return false;
    record->count = length / 2;
    record->total = total;
    return true;
}

bool refuseRecord(ReadProblem *why, const ReadProblem &problem)
{
    if (why)
        *why = problem;
    return false;
}

ReadProblem wrongChecksum(const RecordBytes &record, unsigned expected)
{
    return readProblem(ReadProblemCode::WrongChecksum,
                       { hexText(expected & 0xFF, 2), hexText(record.bytes[record.count - 1], 2) });
}
