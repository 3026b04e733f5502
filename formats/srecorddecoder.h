#ifndef SRECORDDECODER_H
#define SRECORDDECODER_H

#include "formats/hexdigits.h"
#include "formats/recorddecoder.h"

// Address bytes of the S-record types S0..S9; 0 for S4, which is reserved.
constexpr int SRecordAddressLength[10] = { 2, 2, 3, 4, 0, 2, 3, 4, 3, 2 };

// Checks one line as an S-record (the S and a known type digit, the digit pairs, the byte count
// and the checksum) and leaves its type in *type and its bytes in *record. When it is not
// sound, says why in *why if given. Inline, since both passes over a file call it for every
// record.
inline bool isSRecordFrame(const char *line, int length, int *type, RecordBytes *record,
                           QString *why = nullptr)
{
    if (length == 0 || (line[0] != 'S' && line[0] != 's'))
        return refuseRecord(why, QStringLiteral("no 'S' at the start of the record"));
    const char typeDigit = length > 1 ? line[1] : '\0';
    if (typeDigit < '0' || typeDigit > '9' || SRecordAddressLength[typeDigit - '0'] == 0)
        return refuseRecord(why,
                            QStringLiteral("unknown record type S%1").arg(QLatin1Char(typeDigit)));
    *type = typeDigit - '0';
    if (!decodeHexPairs(line + 2, length - 2, record))
        return refuseRecord(why, QStringLiteral("not a sequence of hexadecimal digit pairs"));
    if (record->count == 0 || record->count != record->bytes[0] + 1
        || record->count < SRecordAddressLength[*type] + 2)
        return refuseRecord(why,
                            QStringLiteral("the record's length does not match its byte count"));
    const unsigned sum = record->sum();
    if (sum != 0xFF)
        return refuseRecord(why,
                            wrongChecksum(*record, record->bytes[record->count - 1] + 0xFF - sum));
    return true;
}

// Motorola S-records: data in S1, S2 and S3 (16-, 24- and 32-bit addresses), termination in
// S9, S8 and S7; the header (S0) carries no flash bytes, and a record count (S5, S6) must
// match the data records before it.
class SRecordDecoder : public RecordDecoder
{
public:
    using RecordDecoder::take;
    QString take(const char *line, int length) override;
    // Every record stands on its own; the counts are checked as the chunks are joined.
    bool startsChunk(const char *, int) const override { return true; }
};

#endif
