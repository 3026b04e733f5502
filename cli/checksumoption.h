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

// The option in text; nothing, with *problem saying why, when it does not parse or names no
// algorithm.
std::optional<ChecksumOption> parseChecksumOption(const QString &text, QString *problem);

// The value as 0x and one hexadecimal digit per four bits of the algorithm's width.
QString checksumValueText(const ChecksumAlgorithm &algorithm, quint32 value);

// "crc32 0x00000000..0x00003FFC at 0x00003FFC: 0x1A2B3C4D", the offsets shown at base.
QString checksumLine(const StoredChecksum &checksum, qint64 base, quint32 value);

// The catalogue for 'help checksums': each algorithm's name and title, then its parameters.
QString checksumTable();

// The same for a JSON report.
QJsonObject checksumObject(const StoredChecksum &checksum, qint64 base, quint32 value);

#endif
