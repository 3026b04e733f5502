#ifndef MERGEWORDS_H
#define MERGEWORDS_H

#include "merge/mergeplanner.h"
#include "cli/mergerequest.h"

#include <QStringList>

// What the command line says of a merge the planner refuses, from what it had read and placed.
QString mergeProblemText(const MergeProblem &problem, const MergeRequest &request,
                         const MergePlan &plan);

// What reading and placing the inputs warned of, in the order of the inputs: records after the
// end, records written again, and the overlaps that --overlap replace resolved.
QStringList mergeReadWarnings(const MergeRequest &request, const MergePlan &plan);

#endif
