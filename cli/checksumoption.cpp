/*
 * Turns a typed --checksum into a StoredChecksum and words the messages, table and report entries
 * about checksums. Parsing never prints: it returns either an option or a problem with the text
 * needed to explain it, which checksumOptionProblemText turns into a message. Hexadecimal values
 * are padded to the algorithm's width and addresses to eight digits, so text and JSON output
 * agree.
 */
#include "cli/checksumoption.h"
#include "io/numbertext.h"
#include "merge/mergeplan.h"

ChecksumOptionParse parseChecksumOption(const QString &text)
{
    ChecksumOptionParse parse;
    parse.text = text;
    // Form is the assumed problem until parsing succeeds, so the early returns below need not set
    // it.
    parse.problem = ChecksumOptionProblem::Form;
    // In "crc32:0x0..0x3FFC@0x3FFC,be" the colon is at 5 and the '@' at 17, so the range is the 11
    // characters from 6. A missing '@' gives -1, which the test for at < colon catches as well.
    const int colon = text.indexOf(QLatin1Char(':'));
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (colon < 0 || at < colon)
        return parse;
    ChecksumOption option { text, {} };
    const QString name = text.left(colon);
    const ChecksumAlgorithm *algorithm = checksumNamed(name);
    if (!algorithm) {
        // The name is checked before the range and address, so a text with both wrong is reported
        // for its name.
        parse.problem = ChecksumOptionProblem::UnknownAlgorithm;
        parse.algorithm = name;
        return parse;
    }
    option.checksum.algorithm = algorithm;
    QString address = text.mid(at + 1);
    option.checksum.bigEndian = address.endsWith(QLatin1String(",be"));
    // The suffix has to go before parseSize sees the address: "0x3FFC,be" becomes "0x3FFC". It is
    // matched in lower case only.
    if (option.checksum.bigEndian)
        address.chop(3);
    const std::optional<ByteRange> range
            = parseByteRange(text.mid(colon + 1, at - colon - 1), AddressSpaceEnd);
    const std::optional<qint64> stored = parseSize(address);
    if (!range || !stored)
        return parse;
    option.checksum.range = *range;
    option.checksum.at = *stored;
    // The option is set only here, together with None, so a caller may test either.
    parse.option = option;
    parse.problem = ChecksumOptionProblem::None;
    return parse;
}

QString checksumOptionProblemText(const ChecksumOptionParse &parse)
{
    switch (parse.problem) {
    case ChecksumOptionProblem::Form:
        // Both values go into one arg call, so a "%2" within the typed text is not taken for a
        // placeholder.
        return QStringLiteral("invalid --checksum '%1' (ALGO:LO..HI@ADDR, or "
                              "ALGO:LO..HI@ADDR,be for a big-endian value; %2)")
                .arg(parse.text, byteRangeForms(AddressSpaceEnd));
    case ChecksumOptionProblem::UnknownAlgorithm:
        return unknownAlgorithmText(parse.algorithm);
    case ChecksumOptionProblem::None:
        break;
    }
    return QString();
}

QString unknownAlgorithmText(const QString &name)
{
    return QStringLiteral("unknown checksum algorithm '%1' (%2)").arg(name, checksumNames());
}

QString checksumValueText(const ChecksumAlgorithm &algorithm, quint32 value)
{
    return hexText(value, algorithm.hexDigits());
}

QString checksumTable()
{
    QString text;
    for (const ChecksumAlgorithm &algorithm : checksumCatalogue()) {
        const QString check = hexText(algorithm.check, algorithm.hexDigits());
        QString parameters = QStringLiteral("width %1, check %2").arg(algorithm.width).arg(check);
        if (algorithm.kind == ChecksumKind::Crc)
            parameters = QStringLiteral("width %1, poly %2, init %3, refin/out %4, xorout %5, "
                                        "check %6")
                                 .arg(algorithm.width)
                                 .arg(hexText(algorithm.poly, algorithm.hexDigits()),
                                      hexText(algorithm.init, algorithm.hexDigits()),
                                      algorithm.reflected ? QStringLiteral("yes")
                                                          : QStringLiteral("no"),
                                      hexText(algorithm.xorout, algorithm.hexDigits()), check);
        // The negative width pads the name on the right to 19 characters, which lines up the
        // titles.
        text += QStringLiteral("%1 %2\n    %3\n")
                        .arg(QLatin1String(algorithm.name), -19)
                        .arg(QLatin1String(algorithm.title), parameters);
    }
    text += QStringLiteral(
            "\nA check is the value over the nine ASCII bytes \"123456789\". crc32-stm32 reads\n"
            "32-bit little-endian words from their most significant bit, as the STM32 CRC unit\n"
            "does after reset: its range must be whole words, and its check is over the 16 bytes\n"
            "00..0F. Fill counts as the fill byte (0xFF or --fill's), as the device reads erased\n"
            "flash. --checksum and crc --algorithm take the names in any case.\n");
    return text;
}

QString checksumLine(const StoredChecksum &checksum, qint64 base, quint32 value)
{
    // The checksum holds offsets, and base moves them to the addresses shown: offset 0x3FFC at
    // base 0x08000000 prints as 0x08003FFC.
    return QStringLiteral("%1 %2..%3 at %4: %5")
            .arg(QLatin1String(checksum.algorithm->name),
                 hexText(quint64(base + checksum.range.begin), 8),
                 hexText(quint64(base + checksum.range.end), 8),
                 hexText(quint64(base + checksum.at), 8),
                 checksumValueText(*checksum.algorithm, value));
}

QJsonObject checksumObject(const StoredChecksum &checksum, qint64 base, quint32 value)
{
    // The value is widened to qint64 so that one above 0x7FFFFFFF stays positive in the JSON.
    return { { "algorithm", QLatin1String(checksum.algorithm->name) },
             { "from", hexText(quint64(base + checksum.range.begin), 8) },
             { "to", hexText(quint64(base + checksum.range.end), 8) },
             { "at", hexText(quint64(base + checksum.at), 8) },
             { "bigEndian", checksum.bigEndian },
             { "value", qint64(value) },
             { "valueText", checksumValueText(*checksum.algorithm, value) } };
}
