/*
 * Parses TI-TXT text one line at a time. readTiTxtLine() sorts a line into a kind and hands its
 * content to readAddress() or readBytes(); format detection, the decoder and dataOfTiTxtLine() go
 * through it, so they agree on what is well formed. Between lines the decoder keeps the address of
 * the section's next byte, so lines must reach it in file order, and a "q" clears that address.
 */
#include "formats/titxtdecoder.h"
#include "formats/formatdetection.h"
#include "formats/hexdigits.h"
#include "formats/textlines.h"

namespace {

// A refusal shows at most this much of what it refuses, so that a line of megabytes does not
// fill a message box.
constexpr int ShownCharacters = 16;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Latin-1 gives each byte one character, so bytes that are no valid text still show. A text of 16
// characters comes out whole, one of 17 as its first 16 and "...".
QString shown(const char *text, int length)
{
    const QString start = QString::fromLatin1(text, qMin(length, ShownCharacters));
    return length > ShownCharacters ? start + QStringLiteral("...") : start;
}

// True for an empty text too: readAddress() rules that out beforehand, and a token in readBytes()
// holds at least one character.
bool allHexDigits(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (hexDigitValue(text[i]) < 0)
            return false;
    }
    return true;
}

// Returns Malformed so that a parser can refuse in a single return statement; callers that only
// want a yes or no, such as detection, pass no why.
TiTxtLine refuse(ReadProblem *why, ReadProblemCode code, const QStringList &facts = {})
{
    if (why)
        *why = readProblem(code, facts);
    return TiTxtLine::Malformed;
}

// The digits after the "@" of an address line.
TiTxtLine readAddress(const char *digits, int length, quint64 *address, ReadProblem *why)
{
    if (length == 0)
        return refuse(why, ReadProblemCode::AtWithoutAddress);
    if (!allHexDigits(digits, length))
        return refuse(why, ReadProblemCode::NotHexAddress, { shown(digits, length) });
    quint64 value = 0;
    for (int i = 0; i < length; ++i) {
        value = value << 4 | quint64(hexDigitValue(digits[i]));
        // Tested after each digit, so that value cannot overflow however long the line is, while
        // leading zeros do no harm: "@0000000012" gives 0x12. *address is written only once the
        // whole number has passed.
        if (value > quint64(MaxAddress))
            return refuse(why, ReadProblemCode::AddressTooWide, { shown(digits, length) });
    }
    *address = value;
    return TiTxtLine::Address;
}

TiTxtLine readBytes(const char *line, int length, std::vector<unsigned char> *bytes,
                    ReadProblem *why)
{
    // The vector is reused from line to line, so old bytes must go first. A blank line thus ends
    // as Bytes with an empty vector, which callers test for.
    bytes->clear();
    for (int at = 0; at < length;) {
        if (isBlank(line[at])) {
            ++at;
            continue;
        }
        const int start = at;
        while (at < length && !isBlank(line[at]))
            ++at;
        const char *token = line + start;
        const int count = at - start;
        // The digits are tested before their count, so "0G1" is refused as not hexadecimal and
        // "012" as not two digits.
        if (!allHexDigits(token, count))
            return refuse(why, ReadProblemCode::NotHexByte, { shown(token, count) });
        if (count != 2)
            return refuse(why, ReadProblemCode::NotTwoDigitByte, { shown(token, count) });
        bytes->push_back(
                static_cast<unsigned char>(hexDigitValue(token[0]) << 4 | hexDigitValue(token[1])));
    }
    return TiTxtLine::Bytes;
}

// A line of text without its leading blanks, which editors may leave.
void skipLeadingBlanks(const char **line, int *length)
{
    while (*length > 0 && isBlank(**line)) {
        ++*line;
        --*length;
    }
}

} // namespace

TiTxtLine readTiTxtLine(const char *line, int length, quint64 *address,
                        std::vector<unsigned char> *bytes, ReadProblem *why)
{
    skipLeadingBlanks(&line, &length);
    // The "q" must stand alone: "q1", or a "q" with a blank left after it, goes on to readBytes()
    // and is refused there.
    if (length == 1 && (line[0] == 'q' || line[0] == 'Q'))
        return TiTxtLine::End;
    if (length > 0 && line[0] == '@')
        return readAddress(line + 1, length - 1, address, why);
    return readBytes(line, length, bytes, why);
}

bool isTiTxtHead(const QByteArray &head)
{
    const QByteArray text = head.startsWith(Utf8ByteOrderMark) ? head.mid(3) : head;
    QList<QByteArray> lines = text.split('\n');
    // The last line may be cut where the head ends, unless the head is all the file holds.
    if (head.size() >= DetectionLength)
        lines.removeLast();
    bool seen = false;
    bool addressNext = true; // at the start, and after a "q" that a joined file follows
    quint64 address = 0;
    std::vector<unsigned char> bytes;
    for (const QByteArray &line : lines) {
        int length = line.size();
        while (length > 0 && isLinePadding(line[length - 1]))
            --length;
        if (length == 0)
            continue;
        const TiTxtLine kind = readTiTxtLine(line.constData(), length, &address, &bytes);
        // While an address is due, a line of bytes is refused and so is a second "q" in a row.
        if (kind == TiTxtLine::Malformed || (addressNext && kind != TiTxtLine::Address))
            return false;
        seen = true;
        addressNext = kind == TiTxtLine::End;
    }
    // A head of nothing but empty lines passes the loop without a refusal, yet is no TI-TXT.
    return seen;
}

ReadProblem TiTxtDecoder::take(const char *line, int length)
{
    quint64 at = 0;
    ReadProblem why;
    switch (readTiTxtLine(line, length, &at, &bytes, &why)) {
    case TiTxtLine::Address:
        address = at;
        return {};
    case TiTxtLine::End:
        // A file joined after this one starts its own sections.
        address.reset();
        ended = true;
        endHere();
        return {};
    case TiTxtLine::Malformed:
        return why;
    case TiTxtLine::Bytes:
        break;
    }
    // Comes before the address test, so that a blank line is accepted even where bytes would be
    // refused.
    if (bytes.empty())
        return {};
    if (!address)
        return readProblem(ended ? ReadProblemCode::BytesAfterEnd
                                 : ReadProblemCode::BytesBeforeAddress);
    // The address moves on by the bytes of this line: after 16 bytes at 0x1000 the next line goes
    // to 0x1010.
    const ReadProblem problem = addData(*address, bytes.data(), int(bytes.size()));
    *address += bytes.size();
    return problem;
}

bool TiTxtDecoder::startsChunk(const char *line, int length) const
{
    skipLeadingBlanks(&line, &length);
    quint64 at = 0;
    return length > 0 && line[0] == '@'
            && readAddress(line + 1, length - 1, &at, nullptr) == TiTxtLine::Address;
}

ReadProblem TiTxtDecoder::missingEnd() const
{
    return readProblem(ReadProblemCode::NoTiTxtEnd);
}

int dataOfTiTxtLine(const char *line, int length, std::vector<unsigned char> *bytes,
                    const unsigned char **data, int *dataLength)
{
    if (length == 0)
        return 0;
    quint64 address = 0;
    const TiTxtLine kind = readTiTxtLine(line, length, &address, bytes);
    if (kind == TiTxtLine::Malformed)
        return -1;
    if (kind != TiTxtLine::Bytes || bytes->empty())
        return 0;
    *data = bytes->data();
    *dataLength = int(bytes->size());
    // *data points into *bytes, so it holds only until the caller next changes that vector; the
    // other returns leave *data and *dataLength untouched.
    return 1;
}
