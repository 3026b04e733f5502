#ifndef SINKOPTIONS_H
#define SINKOPTIONS_H

#include "formats/startaddress.h"

#include <optional>

// How an output with addresses is written, beyond its format.
struct SinkOptions
{
    quint64 firstAddress = 0; // of the image's first byte
    std::optional<StartAddress> start; // written by a hex or S-record output when there is one
};

#endif
