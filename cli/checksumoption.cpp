#include "cli/checksumoption.h"
#include "io/numbertext.h"
#include "merge/mergeplan.h"

std::optional<ChecksumOption> parseChecksumOption(const QString &text, QString *problem)
{
    const QString form = QStringLiteral("invalid --checksum '%1' (ALGO:LO..HI@ADDR, or "
                                        "ALGO:LO..HI@ADDR,be for a big-endian value)")
                                 .arg(text);
    const int colon = text.indexOf(QLatin1Char(':'));
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (colon < 0 || at < colon) {
        *problem = form;
        return std::nullopt;
    }
    ChecksumOption option { text, {} };
    const QString name = text.left(colon);
    const ChecksumAlgorithm *algorithm = checksumNamed(name);
    if (!algorithm) {
        *problem
                = QStringLiteral("unknown checksum algorithm '%1' (%2)").arg(name, checksumNames());
        return std::nullopt;
    }
    option.checksum.algorithm = algorithm;
    QString address = text.mid(at + 1);
    option.checksum.bigEndian = address.endsWith(QLatin1String(",be"));
    if (option.checksum.bigEndian)
        address.chop(3);
    const std::optional<ByteRange> range
            = parseByteRange(text.mid(colon + 1, at - colon - 1), MaxAddress);
    const std::optional<qint64> stored = parseSize(address);
    if (!range || !stored) {
        *problem = form;
        return std::nullopt;
    }
    option.checksum.range = *range;
    option.checksum.at = *stored;
    return option;
}

QString checksumValueText(const ChecksumAlgorithm &algorithm, quint32 value)
{
    return hexText(value, algorithm.hexDigits());
}

QString checksumLine(const StoredChecksum &checksum, qint64 base, quint32 value)
{
    return QStringLiteral("%1 %2..%3 at %4: %5")
            .arg(QLatin1String(checksum.algorithm->name),
                 hexText(quint64(base + checksum.range.begin), 8),
                 hexText(quint64(base + checksum.range.end), 8),
                 hexText(quint64(base + checksum.at), 8),
                 checksumValueText(*checksum.algorithm, value));
}

QJsonObject checksumObject(const StoredChecksum &checksum, qint64 base, quint32 value)
{
    return { { "algorithm", QLatin1String(checksum.algorithm->name) },
             { "from", hexText(quint64(base + checksum.range.begin), 8) },
             { "to", hexText(quint64(base + checksum.range.end), 8) },
             { "at", hexText(quint64(base + checksum.at), 8) },
             { "bigEndian", checksum.bigEndian },
             { "value", qint64(value) },
             { "valueText", checksumValueText(*checksum.algorithm, value) } };
}
