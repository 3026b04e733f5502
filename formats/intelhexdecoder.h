#ifndef INTELHEXDECODER_H
#define INTELHEXDECODER_H

#include "formats/recorddecoder.h"

// Intel HEX: data (00), end (01), extended segment (02) and linear (04) addresses; the start
// addresses (03, 05) say where code runs, not what the flash holds, and are kept apart.
class IntelHexDecoder : public RecordDecoder
{
public:
    IntelHexDecoder() : RecordDecoder(RunSource::IntelHex) { }
    using RecordDecoder::take;
    QString take(const char *line, int length) override;

private:
    QString addRecordData(quint64 offset, int length);

    quint64 upperAddress = 0;
    bool segmented = false; // after a type 02 record, offsets wrap within the 64 KiB segment
};

#endif
