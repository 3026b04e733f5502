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
    quint32 uf2Skipped = 0; // UF2 blocks passed over: not for the main flash, or to be ignored
    QVector<ByteRange> rewritten; // addresses its records wrote again, as an overlap policy let
    quint32 afterEndLine = 0; // its first record after an end record; 0 for none
    std::optional<StatedStart> otherStart; // a later part's start address, which start overrules
    ReadProblem problem; // why it cannot be used; none when it can
    QString name; // what the problem calls it: the label, else the path as given
    bool cancelled = false; // decoding stopped when progress asked
    bool unreadable = false; // the problem is the file, not what it holds: gone, no file, unread
    // A copy read in place of the file (path names it), removed when the last input holding it
    // goes; null for the file itself.
    std::shared_ptr<const QTemporaryFile> copy;

    QString shownPath() const { return label.isEmpty() ? path : label; }
};

// Why the file at path cannot be read as an input (no such file, a directory, not a regular
// file, ...); none when it can. Nothing but a regular file is opened.
ReadProblem fileProblem(const QString &path);

// The addresses of an input's bytes, ascending and apart: its records' for a decoded input, 0
// to its size for a raw one.
QVector<ByteRange> dataRanges(const InputImage &input);

// Checks path and reads it in the forced format, else in the format its content shows, else
// in its extension's. Nothing but a regular file is opened. Messages call it label when one is
// given, else path as given. The decoder is told what options says: the progress, the family of
// a UF2 file with several, the overlap policy, the taker of the data bytes, how wide the data may
// span, the values of the formats' own options and the base of a format counted from it.
InputImage loadInput(const QString &path, std::optional<ImageFormat> forced = {},
                     const QString &label = {}, const DecodeOptions &options = {});

#endif
