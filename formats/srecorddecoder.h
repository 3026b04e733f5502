#ifndef SRECORDDECODER_H
#define SRECORDDECODER_H

#include "formats/recorddecoder.h"

// Address bytes of the S-record types S0..S9; 0 for S4, which is reserved.
constexpr int SRecordAddressLength[10] = { 2, 2, 3, 4, 0, 2, 3, 4, 3, 2 };

// Motorola S-records: data in S1, S2 and S3 (16-, 24- and 32-bit addresses), termination in
// S9, S8 and S7; the header (S0) carries no flash bytes, and a record count (S5, S6) must
// match the data records before it.
class SRecordDecoder : public RecordDecoder
{
public:
    SRecordDecoder() : RecordDecoder(RunSource::SRecord) { }
    using RecordDecoder::take;
    QString take(const char *line, int length) override;

protected:
    // The most common converter ends a file with its S5 count and no S7..S9 unless it is given
    // a start address; a count that matches proves no line was lost.
    bool completeWithoutEnd() const override { return countedRecords == dataRecords; }

private:
    qint64 dataRecords = 0;
    qint64 countedRecords = -1; // what the last S5 or S6 said
};

#endif
