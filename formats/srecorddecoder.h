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
                           ReadProblem *why = nullptr)
{
    if (length == 0 || (line[0] != 'S' && line[0] != 's'))
        return refuseRecord(why, readProblem(ReadProblemCode::NoS));
    const char typeDigit = length > 1 ? line[1] : '\0';
    if (typeDigit < '0' || typeDigit > '9' || SRecordAddressLength[typeDigit - '0'] == 0)
        return refuseRecord(why, readProblem(ReadProblemCode::UnknownSRecordType,
                                             { QString(QLatin1Char(typeDigit)) }));
    *type = typeDigit - '0';
    if (!decodeHexPairs(line + 2, length - 2, record))
        return refuseRecord(why, readProblem(ReadProblemCode::NotHexPairs));
    if (record->count == 0 || record->count != record->bytes[0] + 1
        || record->count < SRecordAddressLength[*type] + 2)
        return refuseRecord(why, readProblem(ReadProblemCode::LengthMismatch));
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
    ReadProblem take(const char *line, int length) override;
    // Every record stands on its own; the counts are checked as the chunks are joined.
    bool startsChunk(const char *, int) const override { return true; }
};

#endif
