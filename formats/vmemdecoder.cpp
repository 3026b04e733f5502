#include "formats/vmemdecoder.h"
#include "formats/hexdigits.h"
#include "formats/textlines.h"
#include "io/numbertext.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

// A refusal shows at most this much of a word, so that a long one does not fill a message box.
constexpr int ShownCharacters = 16;

// How often, in bytes of text, the progress is told and asked whether to stop.
constexpr qint64 ProgressBytes = 1 << 20;

enum class TokenKind { Address, Word, End, Malformed };

QString shown(const char *text, qint64 length)
{
    const QString start = QString::fromLatin1(text, int(qMin<qint64>(length, ShownCharacters)));
    return length > ShownCharacters ? start + QStringLiteral("...") : start;
}

struct Token
{
    TokenKind kind = TokenKind::End;
    quint64 value = 0;
    int bits = 0; // of a word: four for each digit, at most 32 where its value fits
    bool fits = true; // its value fits in 32 bits
    quint32 line = 0;
    ReadProblem why; // of a malformed one
    const char *begin = nullptr; // the digits as written, shown only in a refusal
    qint64 length = 0;

    QString text() const { return shown(begin, length); }
};

Token malformed(quint32 line, ReadProblemCode code, const QStringList &facts = {})
{
    Token token;
    token.kind = TokenKind::Malformed;
    token.line = line;
    token.why = readProblem(code, facts);
    return token;
}

bool isUndefinedDigit(char c)
{
    return c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?';
}

// The words, addresses and comments of a VMEM file's text, one token at a time.
class VmemScanner
{
public:
    VmemScanner(const char *text, qint64 size) : at(text), end(text + size)
    {
        if (size >= 3 && std::memcmp(text, Utf8ByteOrderMark, 3) == 0)
            at += 3;
    }

    Token next();
    qint64 position(const char *start) const { return at - start; }

private:
    bool skipSpaceAndComments(Token *unclosed);
    Token number(TokenKind kind, const char *from, const char *to) const;

    const char *at;
    const char *end;
    quint32 line = 1;
};

bool VmemScanner::skipSpaceAndComments(Token *unclosed)
{
    while (at < end) {
        if (*at == '\n') {
            ++line;
            ++at;
        } else if (isLinePadding(*at)) {
            ++at;
        } else if (*at == '/' && at + 1 < end && at[1] == '/') {
            at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            if (!at)
                at = end;
        } else if (*at == '/' && at + 1 < end && at[1] == '*') {
            const quint32 opened = line;
            for (at += 2; at + 1 < end && !(at[0] == '*' && at[1] == '/'); ++at)
                line += *at == '\n' ? 1 : 0;
            if (at + 1 >= end) {
                *unclosed = malformed(opened, ReadProblemCode::UnclosedComment);
                return false;
            }
            at += 2;
        } else {
            return true;
        }
    }
    return true;
}

// The digits of a word or an address from..to, "_" passed over.
Token VmemScanner::number(TokenKind kind, const char *from, const char *to) const
{
    Token token;
    token.kind = kind;
    token.line = line;
    token.begin = from;
    token.length = to - from;
    const ReadProblemCode notHex = kind == TokenKind::Word ? ReadProblemCode::NotHexWord
                                                           : ReadProblemCode::NotVmemAddress;
    int digits = 0;
    int significant = 0;
    for (const char *c = from; c < to; ++c) {
        if (*c == '_')
            continue;
        if (isUndefinedDigit(*c) && kind == TokenKind::Word)
            return malformed(line, ReadProblemCode::UndefinedDigit, { token.text() });
        const int digit = hexDigitValue(*c);
        if (digit < 0)
            return malformed(line, notHex, { token.text() });
        ++digits;
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant <= 8)
            token.value = token.value << 4 | quint64(digit);
    }
    if (digits == 0)
        return malformed(line, notHex, { token.text() });
    token.fits = significant <= 8;
    token.bits = token.fits ? qMin(4 * digits, 32) : 4 * digits;
    return token;
}

Token VmemScanner::next()
{
    Token unclosed;
    if (!skipSpaceAndComments(&unclosed))
        return unclosed;
    if (at == end)
        return Token();
    const char *start = at;
    while (at < end && !isLinePadding(*at) && *at != '/')
        ++at;
    if (at == start)
        return malformed(line, ReadProblemCode::LoneSlash);
    if (*start == '@')
        return number(TokenKind::Address, start + 1, at);
    return number(TokenKind::Word, start, at);
}

DecodedImage refusedAt(quint32 line, const ReadProblem &why)
{
    return refusedImage(why.atLine(line));
}

DecodedImage cancelledImage()
{
    DecodedImage cancelled;
    cancelled.cancelled = true;
    return cancelled;
}

// Tells progress how far the text has been read, every ProgressBytes; false to stop.
class ProgressTicker
{
public:
    ProgressTicker(const Progress &progress, qint64 before, int passes)
        : progress(progress), before(before), passes(passes)
    {
    }
    bool at(qint64 position)
    {
        if (!progress || position - told < ProgressBytes)
            return true;
        told = position;
        return progress((before + position) / passes);
    }

private:
    const Progress &progress;
    const qint64 before;
    const int passes;
    qint64 told = 0;
};

// The first pass: every token checked, against the width when one is given, and the widest
// word's bits; the refusal otherwise.
DecodedImage checkTokens(const char *text, qint64 size, const Progress &progress, int givenBytes,
                         int *widest)
{
    VmemScanner scanner(text, size);
    ProgressTicker ticker(progress, 0, 2);
    *widest = 0;
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next()) {
        if (token.kind == TokenKind::Malformed)
            return refusedAt(token.line, token.why);
        if (token.kind == TokenKind::Address && !token.fits)
            return refusedAt(token.line,
                             readProblem(ReadProblemCode::AddressTooWide, { token.text() }));
        if (token.kind == TokenKind::Word && !token.fits)
            return refusedAt(token.line,
                             readProblem(ReadProblemCode::WordTooWide, { token.text() }));
        if (token.kind == TokenKind::Word && givenBytes > 0 && token.value >> (8 * givenBytes) != 0)
            return refusedAt(token.line,
                             readProblem(ReadProblemCode::WordWiderThanGiven,
                                         { token.text(), QString::number(8 * givenBytes),
                                           QLatin1String(VmemWidthOption) }));
        if (token.kind == TokenKind::Word)
            *widest = qMax(*widest, token.bits);
        if (!ticker.at(scanner.position(text)))
            return cancelledImage();
    }
    return DecodedImage();
}

// The words of one line that follow each other, gathered into one run of bytes.
class LineRun
{
public:
    explicit LineRun(SparseImage &image) : image(image) { }

    bool startsAt(quint64 address, quint32 line) const
    {
        return !bytes.isEmpty() && address == start + quint64(bytes.size()) && line == lineNumber;
    }
    void begin(quint64 address, quint32 line)
    {
        bytes.clear();
        start = address;
        lineNumber = line;
    }
    void append(quint64 value, int wordBytes)
    {
        for (int shift = 8 * (wordBytes - 1); shift >= 0; shift -= 8)
            bytes.append(char(value >> shift));
    }
    // Adds the run to the image; the refusal when an earlier line wrote one of its bytes.
    ReadProblem flush()
    {
        if (bytes.isEmpty() || image.add(start, bytes.constData(), bytes.size()))
            return {};
        return readProblem(ReadProblemCode::LinesOverlap,
                           { hexText(start, 8), hexText(start + quint64(bytes.size()) - 1, 8) })
                .atLine(lineNumber);
    }

private:
    SparseImage &image;
    QByteArray bytes;
    quint64 start = 0;
    quint32 lineNumber = 0;
};

// The second pass: the words placed at their addresses, big-endian.
DecodedImage placeWords(const char *text, qint64 size, const DecodeOptions &options,
                        int wordBytes)
{
    auto image = std::make_shared<SparseImage>();
    VmemScanner scanner(text, size);
    ProgressTicker ticker(options.progress, size, 2);
    LineRun run(*image);
    quint64 word = 0;
    quint64 lowest = ~quint64(0);
    quint64 highest = 0;
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next()) {
        if (token.kind == TokenKind::Address) {
            word = token.value;
            continue;
        }
        const quint64 address = options.base + word * quint64(wordBytes);
        if (address + quint64(wordBytes) - 1 > quint64(MaxAddress))
            return refusedAt(token.line,
                             readProblem(ReadProblemCode::WordPastAddressSpace,
                                         { QString::number(word, 16).toUpper() }));
        if (!run.startsAt(address, token.line)) {
            const ReadProblem overlap = run.flush();
            if (!overlap.isNone())
                return refusedImage(overlap);
            run.begin(address, token.line);
        }
        run.append(token.value, wordBytes);
        ++word;
        lowest = qMin(lowest, address);
        highest = qMax(highest, address + quint64(wordBytes));
        if (highest - lowest > widestSpan(options.anySpan))
            return refusedAt(token.line, spanTooWide());
        if (!ticker.at(scanner.position(text)))
            return cancelledImage();
    }
    const ReadProblem overlap = run.flush();
    if (!overlap.isNone())
        return refusedImage(overlap);
    if (image->isEmpty())
        return refusedImage(readProblem(ReadProblemCode::NoWords));
    DecodedImage decoded;
    decoded.image = image;
    return decoded;
}

int bytesForBits(int bits)
{
    return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

DecodedImage decodeVmemText(const char *text, qint64 size, const DecodeOptions &options)
{
    const int given = vmemWordBytes(options.formatOptions, 0);
    int widest = 0;
    DecodedImage checked = checkTokens(text, size, options.progress, given, &widest);
    if (!checked.problem.isNone() || checked.cancelled)
        return checked;
    return placeWords(text, size, options, given > 0 ? given : bytesForBits(widest));
}

} // namespace

int vmemWordBytes(const FormatOptionValues &options, int fallback)
{
    const int bits = options.value(QLatin1String(VmemWidthOption)).toInt();
    return bits == 8 || bits == 16 || bits == 32 ? bits / 8 : fallback;
}

DecodedImage decodeVmemFile(const QString &path, const DecodeOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableImage(file.errorString());
    if (file.size() == 0)
        return refusedImage(readProblem(ReadProblemCode::NoWords));
    if (const uchar *mapped = file.map(0, file.size()))
        return decodeVmemText(reinterpret_cast<const char *>(mapped), file.size(), options);
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadableImage(file.errorString());
    return decodeVmemText(text.constData(), text.size(), options);
}
