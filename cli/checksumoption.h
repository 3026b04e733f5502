#ifndef CHECKSUMOPTION_H
#define CHECKSUMOPTION_H

#include "merge/storedchecksum.h"

#include <QJsonObject>

#include <optional>

// A --checksum ALGO:LO..HI@ADDR[,be] as typed; its range and address are output addresses.
struct ChecksumOption
{
    QString text;
    StoredChecksum checksum;
};

enum class ChecksumOptionProblem {
    None,
    Form, // not ALGO:LO..HI@ADDR[,be], or a range or address that does not parse
    UnknownAlgorithm // ALGO names no algorithm of the catalogue
};

// A --checksum as parsed, or why it does not parse.
struct ChecksumOptionParse
{
    std::optional<ChecksumOption> option;
    ChecksumOptionProblem problem = ChecksumOptionProblem::None;
    QString text; // as typed
    QString algorithm; // the name typed, for UnknownAlgorithm
};

ChecksumOptionParse parseChecksumOption(const QString &text);

// What the command line says of a --checksum that does not parse.
QString checksumOptionProblemText(const ChecksumOptionParse &parse);

// What the command line says of a name that is no algorithm of the catalogue.
QString unknownAlgorithmText(const QString &name);

// The value as 0x and one hexadecimal digit per four bits of the algorithm's width.
QString checksumValueText(const ChecksumAlgorithm &algorithm, quint32 value);

// "crc32 0x00000000..0x00003FFC at 0x00003FFC: 0x1A2B3C4D", the offsets shown at base.
QString checksumLine(const StoredChecksum &checksum, qint64 base, quint32 value);

// The catalogue for 'help checksums': each algorithm's name and title, then its parameters.
QString checksumTable();

// The same for a JSON report.
QJsonObject checksumObject(const StoredChecksum &checksum, qint64 base, quint32 value);

#endif
