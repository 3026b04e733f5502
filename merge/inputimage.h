#ifndef INPUTIMAGE_H
#define INPUTIMAGE_H

#include "io/byterange.h"
#include "io/streamstatus.h"
#include "formats/decodeoptions.h"
#include "formats/imageformat.h"

#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class QTemporaryFile;
class SparseImage;

// An input as the merge, verify and crc read it: a regular file, decoded when it holds hex,
// S-records or ELF.
struct InputImage
{
    QString path; // the file read, absolute
    QString label; // what messages and the listing call it instead of path ("-"); usually empty
    ImageFormat format = ImageFormat::Binary;
    qint64 size = 0; // raw: the file's size; decoded: lowest to highest address
    std::shared_ptr<const SparseImage> decoded;
    std::optional<StartAddress> start; // where the code starts running, when the file says
    std::optional<quint32> uf2Family; // of a UF2 file's blocks, when they name one
    QVector<ByteRange> rewritten; // addresses its records wrote again, as an overlap policy let
    QString problem; // why it cannot be used, naming the file; empty when it can
    bool cancelled = false; // decoding stopped when progress asked
    bool unreadable = false; // the problem is a read that failed
    // A copy read in place of the file (path names it), removed when the last input holding it
    // goes; null for the file itself.
    std::shared_ptr<const QTemporaryFile> copy;

    QString shownPath() const { return label.isEmpty() ? path : label; }
};

// The addresses of an input's bytes, ascending and apart: its records' for a decoded input, 0
// to its size for a raw one.
QVector<ByteRange> dataRanges(const InputImage &input);

// Checks path and reads it in the forced format, else in the format its content shows, else
// in its extension's. Nothing but a regular file is opened. Messages call it label when one is
// given, else path as given. Progress counts the bytes of a text file decoded; a UF2 file with
// blocks of several families gives those of uf2Family, and records of a hex or S-record file that
// write an address again are refused or resolved as overlaps says; bytes, when given, is
// handed their data as they are decoded. Every decoder is told the values of the formats' own
// options, and where address 0 of a format whose addresses count from the base lies.
InputImage loadInput(const QString &path, std::optional<ImageFormat> forced = {},
                     const QString &label = {}, const Progress &progress = {},
                     std::optional<quint32> uf2Family = {},
                     OverlapPolicy overlaps = OverlapPolicy::Error,
                     ChunkBytesTaker *bytes = nullptr,
                     const FormatOptionValues &formatOptions = {}, quint64 base = 0);

#endif
