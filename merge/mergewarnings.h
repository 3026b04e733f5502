#ifndef MERGEWARNINGS_H
#define MERGEWARNINGS_H

#include <QString>
#include <QVector>

#include <optional>

struct MergeLayout;

// The first image's bytes at 372..383 that the header would replace.
struct HeaderDataWarning
{
    QString path; // the image as messages name it
    QString bytes; // "0C 49 09 68 ..."
};

// A far region that would turn into fill, in addresses of the merged image.
struct FarFillWarning
{
    QString path; // the image before or around the fill
    QString size; // "17.0 MiB"
    QString from; // "0x08001000", the first byte of fill
    QString to; // and of the byte after it
};

// What a merge of layout, its offset 0 at address base, would do without a word otherwise: the
// header replacing data in the first image, and far regions of fill. The facts come as texts
// to put in; the command line and the window each word them, with their own hints.
struct MergeWarnings
{
    std::optional<HeaderDataWarning> dataUnderHeader;
    QVector<FarFillWarning> farFills;
};

MergeWarnings mergeWarnings(const MergeLayout &layout, qint64 base);

#endif
