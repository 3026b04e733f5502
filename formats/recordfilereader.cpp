#include "formats/recordfilereader.h"
#include "formats/intelhexdecoder.h"
#include "formats/srecorddecoder.h"
#include "formats/titxtdecoder.h"

namespace {

int intelDataOf(const char *line, int length, RecordBytes *record, const unsigned char **data,
                int *dataLength)
{
    if (!isIntelHexFrame(line, length, record))
        return -1;
    if (record->bytes[3] != 0)
        return 0;
    *data = record->bytes + 4;
    *dataLength = record->count - 5;
    return 1;
}

int sRecordDataOf(const char *line, int length, RecordBytes *record, const unsigned char **data,
                  int *dataLength)
{
    int type = 0;
    if (!isSRecordFrame(line, length, &type, record))
        return -1;
    const int addressLength = SRecordAddressLength[type];
    if (type < 1 || type > 3)
        return 0;
    *data = record->bytes + 1 + addressLength;
    *dataLength = record->count - addressLength - 2;
    return 1;
}

} // namespace

int dataOfRecord(ImageFormat format, const char *line, int length, RecordBytes *record,
                 const unsigned char **data, int *dataLength)
{
    if (length == 0)
        return 0;
    return format == ImageFormat::IntelHex ? intelDataOf(line, length, record, data, dataLength)
                                         : sRecordDataOf(line, length, record, data, dataLength);
}

bool RecordFileReader::nextData(const unsigned char **data, int *length)
{
    const char *line = nullptr;
    int lineLength = 0;
    while (lines.next(&line, &lineLength)) {
        const int found = format == ImageFormat::TiTxt
                ? dataOfTiTxtLine(line, lineLength, &lineBytes, data, length)
                : dataOfRecord(format, line, lineLength, &record, data, length);
        if (found < 0)
            return false;
        if (found > 0 && *length > 0)
            return true;
    }
    return false;
}
