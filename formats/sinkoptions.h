#ifndef SINKOPTIONS_H
#define SINKOPTIONS_H

#include "formats/startaddress.h"

#include <optional>

// How an output with addresses is written, beyond its format.
struct SinkOptions
{
    quint64 firstAddress = 0; // of the image's first byte
    std::optional<StartAddress> start; // written by a hex or S-record output when there is one
    quint8 fill = 0xFF; // the bytes of a UF2 block that the image does not cover
    quint32 uf2Family = 0;
    qint64 uf2Blocks = 0; // the blocks a UF2 output will hold, which every block states
};

#endif
