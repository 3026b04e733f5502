#ifndef MERGEREPORT_H
#define MERGEREPORT_H

class CommandContext;
struct MergeOutcome;
struct MergeRequest;
struct PlacedImages;

// Prints what a finished merge wrote as one JSON object on standard output, for pipelines: the
// output, the base, length and CRC, each image with the address ranges its bytes fill, and the
// warnings.
void printMergeReport(CommandContext &context, const MergeRequest &request,
                      const PlacedImages &placed, const MergeOutcome &outcome);

#endif
