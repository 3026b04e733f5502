#ifndef MERGEREPORT_H
#define MERGEREPORT_H

class CommandContext;
struct MergeOutcome;
struct MergeRequest;
struct MergePlan;

// Prints what a finished merge wrote as one JSON object on standard output, for pipelines: the
// output, the base, length and CRC, each image with the address ranges its bytes fill, and the
// warnings.
void printMergeReport(CommandContext &context, const MergeRequest &request,
                      const MergePlan &plan, const MergeOutcome &outcome);

// Prints what merge --check found: each region of --layout with its images and free bytes, the
// images outside them, or the same as one JSON object with --json. Returns ExitOk.
int printCheckReport(CommandContext &context, const MergeRequest &request,
                     const MergePlan &plan);

#endif
