#ifndef INTELHEXDECODER_H
#define INTELHEXDECODER_H

#include "formats/hexdigits.h"
#include "formats/recorddecoder.h"

// Checks one line as an Intel HEX record (the colon, the digit pairs, the byte count and the
// checksum) and leaves its bytes in *record. When it is not sound, says why in *why if given.
// Inline, since both passes over a file call it for every record.
inline bool isIntelHexFrame(const char *line, int length, RecordBytes *record,
                            ReadProblem *why = nullptr)
{
    if (length == 0 || line[0] != ':')
        return refuseRecord(why, readProblem(ReadProblemCode::NoColon));
    if (!decodeHexPairs(line + 1, length - 1, record))
        return refuseRecord(why, readProblem(ReadProblemCode::NotHexPairs));
    if (record->count < 5 || record->count != record->bytes[0] + 5)
        return refuseRecord(why, readProblem(ReadProblemCode::LengthMismatch));
    const unsigned sum = record->sum();
    if (sum != 0)
        return refuseRecord(why, wrongChecksum(*record, record->bytes[record->count - 1] - sum));
    return true;
}

// Intel HEX: data (00), end (01), extended segment (02) and linear (04) addresses; the start
// addresses (03, 05) say where code runs, not what the flash holds, and are kept apart.
class IntelHexDecoder : public RecordDecoder
{
public:
    using RecordDecoder::take;
    ReadProblem take(const char *line, int length) override;
    // An extended address record sets both the upper address and the wrap.
    bool startsChunk(const char *line, int length) const override;

private:
    ReadProblem addRecordData(quint64 offset, const unsigned char *data, int length);

    quint64 upperAddress = 0;
    bool segmented = false; // after a type 02 record, offsets wrap within the 64 KiB segment
};

#endif
