#ifndef MERGEWARNINGS_H
#define MERGEWARNINGS_H

#include <QStringList>

struct MergeLayout;

// What a merge of layout, its offset 0 at address base, would do without a word otherwise: the
// header replacing data in the first image, and far regions of fill. One line each, naming the
// input, for the command line and the window to show with their own hints.
struct MergeWarnings
{
    QString dataUnderHeader; // empty when bytes 372..383 hold no data
    QStringList farFills;
};

MergeWarnings mergeWarnings(const MergeLayout &layout, qint64 base);

#endif
