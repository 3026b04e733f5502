#ifndef MERGECONFIG_H
#define MERGECONFIG_H

#include "formats/decodeoptions.h"
#include "formats/formatid.h"
#include "formats/formatoptions.h"
#include "formats/readproblem.h"
#include "formats/startaddress.h"
#include "merge/addressranges.h"
#include "merge/flashlayout.h"
#include "merge/storedchecksum.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// One input of a merge as a front end names it, and where it goes.
struct MergeInput
{
    QString path; // the file to read; "-" for standard input
    std::optional<ImageFormat> format; // forced: else its content, then its extension, decides
    // Where it starts: at offset; else at the region of the layout, or the offset, that at names
    // (typed after "IMAGE@"; FIRST takes only a region, else the "@" is part of its path); else
    // where its addresses or the image before it put it.
    std::optional<qint64> offset;
    QString at;
};

// Where the merged image goes and the options of its format.
struct MergeOutputConfig
{
    QString path; // "-" for standard output; empty when nothing is written yet
    ImageFormat format = ImageFormat::Binary;
    std::optional<qint64> start; // the start address of an output that holds one
    int recordBytes = 16; // of a full record of a text output
    int addressBytes = 4; // of its records, for a format written with several widths
    bool crlf = false; // text lines end in CR LF
    bool sparse = false; // only the bytes the inputs supply
    int align = 1; // the runs of a sparse output start and end on multiples of it (addresses)
    int byteSwap = 1; // every word of this many bytes is turned round, for the programmer
};

// What a merge is asked to do: what the command line's options and the window's fields say,
// with nothing yet read or checked. planMerge reads the inputs and checks it.
struct MergeConfig
{
    QVector<MergeInput> inputs;
    MergeOutputConfig output;
    std::optional<qint64> base; // the address of offset 0; else FIRST's lowest, or 0
    std::optional<qint64> padTo; // the least length; a longer image is refused
    bool padToAtLeast = false; // a longer image is no fault: the window pads only a shorter one
    std::optional<qint64> flashSize;
    quint8 fill = 0xFF;
    bool header = true; // false: stamp nothing and keep bytes 372 to 383
    // An image that ends before the header block does is merged as it is, only the part of the
    // block below its end stamped, rather than refused (as the window has always merged it).
    bool shortImage = false;
    AddressFilter filter; // --crop and --exclude, in output addresses
    QString layoutPath; // the regions of the flash, checked and named by IMAGE@NAME
    EspIdfOffsets espIdf;
    OverlapPolicy overlap = OverlapPolicy::Error;
    QVector<StoredChecksum> checksums; // in output addresses, in the order they are taken
    bool forceChecksum = false; // stored bytes may replace input bytes
    // The family of a UF2 output, and the blocks read from a UF2 input of several families.
    std::optional<quint32> uf2Family;
    FormatOptionValues formatOptions; // the formats' own options, for the inputs and the output
    // Where decoded copies of text inputs go when not into the output; empty for the system's
    // temporary directory.
    QString scratchDirectory;
    bool checkOnly = false; // nothing is written, so no input is copied as it is decoded
    // The copy of standard input for a "-" input, or empty with *problem saying why.
    std::function<QString(ReadProblem *problem)> standardInput;
};

#endif
