#ifndef DECODEOPTIONS_H
#define DECODEOPTIONS_H

#include "io/streamstatus.h"
#include "formats/formatoptions.h"

#include <optional>

class ChunkBytesTaker;

// What happens where bytes are written twice: by two inputs of a merge, or by two records of
// one hex or S-record file.
enum class OverlapPolicy {
    Error, // refuse it
    Identical, // accept the bytes written again only where they are equal
    Replace // the later bytes win
};

// What a decoder may be told beyond the file: how to report progress, which family of a UF2
// file with several to take, what to do with records that write an address again, the values
// of the formats' own options, and the base of a format whose addresses count from it.
struct DecodeOptions
{
    Progress progress; // the bytes of the file read so far; false to stop
    std::optional<quint32> uf2Family;
    OverlapPolicy overlaps = OverlapPolicy::Error;
    ChunkBytesTaker *bytes = nullptr; // is handed the data bytes of a hex or S-record file
    FormatOptionValues formatOptions = {};
    quint64 base = 0; // where address 0 of a format whose addresses count from the base lies
    // What builds no image may read a file whose data spans more than an
    // image holds, up to the whole 32-bit address space.
    bool anySpan = false;
};

#endif
