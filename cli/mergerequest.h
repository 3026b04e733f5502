#ifndef MERGEREQUEST_H
#define MERGEREQUEST_H

#include "cli/checksumoption.h"
#include "merge/mergeconfig.h"

#include <QStringList>

#include <variant>

// What the merge command was asked to do: what the planner takes, and what only the command
// line's own reports need.
struct MergeRequest
{
    QStringList images; // as typed: FILE, FILE@OFFSET or FILE@REGION, a format prefix allowed
    QString listingPath; // "-" for standard output only; empty for no listing
    bool quiet = false;
    bool json = false; // --json: one JSON object on standard output instead of the listing lines
    QVector<ChecksumOption> checksums; // --checksum, in the order given
    // Every other option; its inputs, checksums and standard input are filled in by
    // mergeConfigOf. output.path is "-" for standard output, and empty with --check.
    MergeConfig config;
};

class CommandContext;

// The request on the context's command line, or the exit status when there is nothing to merge.
std::variant<MergeRequest, int> parseMergeRequest(CommandContext &context);

#endif
