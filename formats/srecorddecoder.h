#ifndef SRECORDDECODER_H
#define SRECORDDECODER_H

#include "formats/recorddecoder.h"

// Motorola S-records: data in S1, S2 and S3 (16-, 24- and 32-bit addresses), termination in
// S9, S8 and S7; the header (S0) and the record counts (S5, S6) carry no flash bytes.
class SRecordDecoder : public RecordDecoder
{
public:
    QString take(const QByteArray &line) override;
};

#endif
