#ifndef MERGEPLANNER_H
#define MERGEPLANNER_H

#include "io/outputtarget.h"
#include "merge/inputimage.h"
#include "merge/layoutmerge.h"
#include "merge/mergeconfig.h"
#include "merge/mergeproblem.h"
#include "merge/overlapresolution.h"

#include <memory>

// A merge read and checked: the layout to write and how, or the one problem that refuses it,
// with what was read and placed up to it for the words.
struct MergePlan
{
    QVector<InputImage> inputs; // as read, in the order given
    MergeLayout layout; // as placed: image i is input i
    MergeLayout streamed; // as written: overlaps resolved into pieces
    qint64 base = 0; // the address of offset 0
    std::optional<StartAddress> start; // of the output: the one given, or FIRST's own
    FlashLayout flash; // the layout file's regions
    QVector<int> regions; // the region each image was put in by IMAGE@NAME, or -1
    QVector<ImageOverlap> replaced; // under --overlap replace: the bytes a later input took
    QVector<quint32> uf2Families; // those the UF2 inputs carry, each once
    int alignment = 1; // what the runs of a sparse output start and end on, in addresses
    MergeOutput output; // how the layout is written, its target included
    // The output's replacement, when the inputs were decoded into it; a write into it that
    // failed fails the merge, once it is checked.
    std::unique_ptr<OutputTarget> target;
    StreamStatus targetFailure = StreamStatus::Ok;
    MergeProblem problem;

    bool isWritable() const { return problem.isNone(); }
};

// Reads the inputs of config, places them and checks the layout, the padding, the flash, the
// regions, the overlaps, the checksums and the output: what every front end asks of a merge,
// in the order a user would fix it. Every offset and region is looked at before the first
// input is read. Nothing is committed; a text input is decoded once, into the output where it
// will lie when that is a raw regular file, else into a scratch file, so that its records are
// not read again. Progress counts the bytes of text files decoded.
MergePlan planMerge(const MergeConfig &config, const Progress &progress = {});

// Checks output for a plan made without one, and makes it the plan's: the addresses and the
// start address fit its format, and a UF2 output has its family: uf2Family, else the one
// family the UF2 inputs carry.
MergeProblem planOutput(MergePlan &plan, const MergeOutputConfig &output,
                        std::optional<quint32> uf2Family);

#endif
