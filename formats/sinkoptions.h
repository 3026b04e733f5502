#ifndef SINKOPTIONS_H
#define SINKOPTIONS_H

#include "formats/formatoptions.h"
#include "formats/startaddress.h"

#include <optional>

// How an output with addresses is written, beyond its format.
struct SinkOptions
{
    quint64 firstAddress = 0; // of the image's first byte
    std::optional<StartAddress> start; // written by a hex or S-record output when there is one
    int recordBytes = 16; // data bytes of a full hex or S-record line
    int sRecordAddressBytes = 4; // 2, 3 or 4: S1/S9, S2/S8 or S3/S7 records
    bool crlf = false; // text lines end in CR LF instead of LF
    // The text a text sink gathers before it hands it on: much for a file, little for memory.
    int textBuffer = 1 << 20;
    quint8 fill = 0xFF; // the bytes of a UF2 block that the image does not cover
    quint32 uf2Family = 0;
    FormatOptionValues formatOptions = {};
};

#endif
