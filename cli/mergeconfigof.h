#ifndef MERGECONFIGOF_H
#define MERGECONFIGOF_H

#include "merge/mergeconfig.h"
#include "cli/mergerequest.h"

class StandardInput;

// IMAGE[@OFFSET|@NAME] as typed: the path with any format prefix, and what follows its last
// "@" unless a file of the whole name exists.
struct TypedImage
{
    QString path;
    QString at;
};
TypedImage typedImage(const QString &argument);

// The merge a request describes, for planMerge; a "-" input reads standardInput's copy.
MergeConfig mergeConfigOf(const MergeRequest &request, StandardInput &standardInput);

#endif
