#ifndef DECODEOPTIONS_H
#define DECODEOPTIONS_H

#include "io/streamstatus.h"

#include <optional>

// What a decoder may be told beyond the file: how to report progress, and which family of a UF2
// file with several to take.
struct DecodeOptions
{
    Progress progress; // the bytes of the file read so far; false to stop
    std::optional<quint32> uf2Family;
};

#endif
