#ifndef MERGEREQUEST_H
#define MERGEREQUEST_H

#include "formats/imageformat.h"
#include "merge/addressranges.h"
#include "merge/flashlayout.h"
#include "merge/overlapresolution.h"
#include "cli/checksumoption.h"

#include <QStringList>

#include <optional>
#include <variant>

// What the merge command was asked to do, as typed.
struct MergeRequest
{
    QStringList images;
    QString output; // "-" for standard output
    ImageFormat format = ImageFormat::Binary;
    std::optional<qint64> base;
    std::optional<qint64> padTo;
    std::optional<qint64> flashSize;
    std::optional<qint64> start; // --start: the start address of a hex or S-record OUT
    AddressFilter filter; // --crop and --exclude, in output addresses
    QString listingPath; // "-" for standard output only; empty for no listing
    bool quiet = false;
    bool header = true; // false with --no-header: stamp nothing
    bool sparse = false; // --sparse: a text OUT holds only the bytes the inputs supply
    std::optional<quint32> uf2Family; // --uf2-family
    std::optional<qint64> fill; // --fill
    int recordBytes = 16; // --record-bytes
    int sRecordAddressBytes = 4; // --srec-address, else what the name of an S-record OUT says
    bool crlf = false; // --eol crlf
    bool json = false; // --json: one JSON object on standard output instead of the listing lines
    QString layoutPath; // --layout: the regions of the flash, checked and named by IMAGE@NAME
    EspIdfOffsets espIdf; // --partition-table-offset and the bootloaders', for an ESP-IDF table
    bool check = false; // --check: check and report, write nothing
    OverlapPolicy overlap = OverlapPolicy::Error;
    QVector<ChecksumOption> checksums; // --checksum, in the order given
    bool forceChecksum = false; // --force-checksum: stored bytes may replace input bytes
    int byteSwap = 1; // --byte-swap: the words of OUT of this many bytes are turned round
    int align = 1; // --align: the runs of a sparse OUT start and end on multiples of it
    FormatOptionValues formatOptions; // the formats' own options, for the inputs and OUT
};

class CommandContext;

// The request on the context's command line, or the exit status when there is nothing to merge.
std::variant<MergeRequest, int> parseMergeRequest(CommandContext &context);

#endif
