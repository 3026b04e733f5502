/*
 * Checks a line's frame, joins its address bytes high byte first, and by type adds data, checks in
 * a record count, or sets the start address and ends the file.
 */
#include "formats/srecorddecoder.h"
#include "formats/hexdigits.h"

ReadProblem SRecordDecoder::take(const char *line, int length)
{
    int type = 0;
    RecordBytes record;
    ReadProblem why;
    if (!isSRecordFrame(line, length, &type, &record, &why))
        return why;
    const int addressLength = SRecordAddressLength[type];

    quint64 address = 0;
    for (int i = 1; i <= addressLength; ++i)
        address = address << 8 | record.bytes[i];
    if (type >= 1 && type <= 3) {
        countData();
        // The 2 stands for the length byte and the checksum: an S1 record of 20 bytes holds 16 of
        // data.
        return addData(address, record.bytes + 1 + addressLength, record.count - addressLength - 2);
    }
    if (type == 5 || type == 6)
        countRecords(qint64(address));
    if (type >= 7) {
        startAt({ quint32(address), false });
        endHere();
    }
    return {};
}
