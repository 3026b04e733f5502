#include "formats/srecorddecoder.h"
#include "formats/hexdigits.h"

QString SRecordDecoder::take(const char *line, int length)
{
    if (length == 0 || (line[0] != 'S' && line[0] != 's'))
        return QStringLiteral("no 'S' at the start of the record");
    const char typeDigit = length > 1 ? line[1] : '\0';
    if (typeDigit < '0' || typeDigit > '9' || SRecordAddressLength[typeDigit - '0'] == 0)
        return QStringLiteral("unknown record type S%1").arg(QLatin1Char(typeDigit));
    const int type = typeDigit - '0';
    RecordBytes record;
    if (!decodeHexPairs(line + 2, length - 2, &record))
        return QStringLiteral("not a sequence of hexadecimal digit pairs");
    const int addressLength = SRecordAddressLength[type];
    if (record.count == 0 || record.count != record.bytes[0] + 1
        || record.count < addressLength + 2)
        return QStringLiteral("the record's length does not match its byte count");
    const unsigned sum = record.sum();
    if (sum != 0xFF)
        return wrongChecksum(record, record.bytes[record.count - 1] + 0xFF - sum);

    quint64 address = 0;
    for (int i = 1; i <= addressLength; ++i)
        address = address << 8 | record.bytes[i];
    if (type >= 1 && type <= 3) {
        ++dataRecords;
        return addData(address, record.count - addressLength - 2);
    }
    if (type == 5 || type == 6) {
        if (qint64(address) != dataRecords)
            return QStringLiteral("record count %1, but %2 data records")
                    .arg(address)
                    .arg(dataRecords);
        countedRecords = qint64(address);
    }
    if (type >= 7) {
        startAt({ quint32(address), false });
        endHere();
    }
    return QString();
}
