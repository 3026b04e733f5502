#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/filehelpers.h"
#include "io/platform.h"
#include "merge/addresslisting.h"
#include "merge/layoutmerge.h"
#include "merge/mergewarnings.h"
#include "merge/mergeplanner.h"
#include "formats/uf2families.h"
#include "cli/mergeconfigof.h"
#include "cli/mergereport.h"
#include "cli/mergerequest.h"
#include "cli/mergewords.h"
#include "cli/progressline.h"

#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>

namespace {

// The listing replaces whatever it names, so it may name neither an input nor OUT.
QString listingProblem(const MergeRequest &request, const MergeLayout &layout)
{
    const QString &output = request.config.output.path;
    const QString &listing = request.listingPath;
    if (listing.isEmpty() || listing == QLatin1String("-"))
        return QString();
    if (QFileInfo(listing).isDir())
        return listing + QStringLiteral(": is a directory");
    for (const ImagePlacement &image : layout.images) {
        if (isSameFile(listing, image.path))
            return listing + QStringLiteral(": would overwrite one of the input images");
    }
    if (!output.isEmpty() && output != QLatin1String("-")
        && QFileInfo(output).absoluteFilePath() == QFileInfo(listing).absoluteFilePath())
        return listing + QStringLiteral(": the listing cannot be written over the output");
    return QString();
}

// The words for a failed call: its errno's, else what the status tells.
QString reasonOf(const StreamStatus &status)
{
    if (status.error != 0)
        return errorText(status.error);
    switch (status.code) {
    case StreamStatus::SourceUnreadable:
    case StreamStatus::ShortRead:
        return QStringLiteral("the file changed during the merge");
    case StreamStatus::TargetUnwritable:
        return QStringLiteral("refused by the file system");
    case StreamStatus::ShortWrite:
        return QStringLiteral("disk full, file too large or reader gone?");
    case StreamStatus::OutOfResources:
        return QStringLiteral("out of memory or threads");
    case StreamStatus::Cancelled:
    case StreamStatus::Ok:
        break;
    }
    return QString();
}

// One line naming the file that failed and why.
QString describe(const StreamStatus &status, const QString &file)
{
    switch (status.code) {
    case StreamStatus::SourceUnreadable:
    case StreamStatus::ShortRead:
        return file + QStringLiteral(": read failed: ") + reasonOf(status);
    case StreamStatus::TargetUnwritable:
        return file + QStringLiteral(": cannot be written: ") + reasonOf(status);
    case StreamStatus::ShortWrite:
        return file + QStringLiteral(": write failed: ") + reasonOf(status);
    case StreamStatus::OutOfResources:
        return file + QStringLiteral(": not written: ") + reasonOf(status);
    case StreamStatus::Cancelled:
    case StreamStatus::Ok:
        break;
    }
    return QString();
}

QString describe(const MergeOutcome &outcome, const MergeLayout &layout, const QString &output)
{
    const bool input = outcome.status == StreamStatus::SourceUnreadable
            || outcome.status == StreamStatus::ShortRead;
    return describe(outcome.status,
                    input ? layout.images.value(outcome.failedImage).shownPath() : output);
}

// The header or a checksum replacing data, and far regions of fill, would otherwise pass
// without a word.
void warnAboutSurprises(CommandContext &context, const MergeRequest &request,
                        const MergePlan &placed)
{
    for (const QString &warning : mergeReadWarnings(request, placed))
        context.warn(warning);
    for (int i = 0; i < placed.layout.checksums.size(); ++i) {
        if (storedOverData(placed.layout, placed.layout.checksums[i]))
            context.warn(QStringLiteral("--checksum %1: the stored bytes replace input data "
                                        "(--force-checksum)")
                                 .arg(request.checksums[i].text));
    }
    const MergeWarnings warnings = mergeWarnings(placed.layout, placed.base);
    if (const auto &header = warnings.dataUnderHeader)
        context.warn(QStringLiteral("%1: bytes 372..383 hold data (%2); the header replaces "
                                    "them (--no-header keeps them)")
                             .arg(header->path, header->bytes));
    for (const FarFillWarning &fill : warnings.farFills)
        context.warn(QStringLiteral("%1: %2 of fill between %3 and %4; --exclude or --crop drops "
                                    "a far region")
                             .arg(fill.path, fill.size, fill.from, fill.to));
}

// A listing file is written only beside a merged image: standard output gets the lines alone.
bool hasListingFile(const MergeRequest &request)
{
    return !request.listingPath.isEmpty() && request.listingPath != QLatin1String("-");
}

void printListing(CommandContext &context, const MergeRequest &request, const QString &listing)
{
    if (request.listingPath == QLatin1String("-"))
        context.out() << listingFileText(listing) << Qt::flush;
    // With the image on standard output, the listing lines would corrupt it.
    else if (!request.quiet && !request.json && request.config.output.path != QLatin1String("-"))
        context.out() << listing << (listing.endsWith(QLatin1Char('\n')) ? "" : "\n") << Qt::flush;
}

// The renames count only once the directories that hold them are on the disk: before that, a
// power cut may bring back the old files, or neither. The line of a failure, else empty.
QString directorySyncProblem(const MergeRequest &request)
{
    const QString &output = request.config.output.path;
    const QString outputDirectory
            = output == QLatin1String("-") ? QString() : directoryOfRegularFile(output);
    const QString listingDirectory
            = hasListingFile(request) ? directoryOfRegularFile(request.listingPath) : QString();
    const auto reason = [] { return errorText(errno); };
    if (!outputDirectory.isEmpty() && !syncDirectory(outputDirectory))
        return QStringLiteral("merge: %1 was written, but its directory could not be synced: %2; "
                              "it may not survive a power cut")
                .arg(output, reason());
    if (!listingDirectory.isEmpty() && listingDirectory != outputDirectory
        && !syncDirectory(listingDirectory))
        return QStringLiteral("merge: %1 was written, but the directory of its listing %2 could "
                              "not be synced: %3; it may not survive a power cut")
                .arg(output, request.listingPath, reason());
    return QString();
}

// After the listing lines, and like them only where they do not go into the image or the JSON.
void printChecksums(CommandContext &context, const MergeRequest &request,
                    const MergePlan &placed, const MergeOutcome &outcome)
{
    if (request.quiet || request.json || request.config.output.path == QLatin1String("-"))
        return;
    for (int i = 0; i < placed.layout.checksums.size(); ++i)
        context.out() << checksumLine(placed.layout.checksums[i], placed.base,
                                      outcome.checksums[i])
                      << '\n';
    context.out().flush();
}

// A UF2 input of another family than OUT's is ignored by a bootloader of either.
void warnAboutFamilies(CommandContext &context, const MergeRequest &request,
                       const MergePlan &plan)
{
    if (!request.config.uf2Family)
        return;
    for (const InputImage &input : plan.inputs) {
        if (input.uf2Family && *input.uf2Family != *request.config.uf2Family)
            context.warn(QStringLiteral("%1: its blocks are of family %2, but OUT is written as "
                                        "%3; a bootloader of either ignores the other's blocks")
                                 .arg(input.shownPath(), uf2FamilyText(*input.uf2Family),
                                      uf2FamilyText(*request.config.uf2Family)));
    }
}

} // namespace

int runMerge(CommandContext &context)
{
    const std::variant<MergeRequest, int> parsedRequest = parseMergeRequest(context);
    if (const int *done = std::get_if<int>(&parsedRequest))
        return *done;
    const MergeRequest &request = std::get<MergeRequest>(parsedRequest);
    const QString &output = request.config.output.path;

    // Nothing is committed before the layout is checked; a refusal discards what was written.
    if (!request.config.checkOnly)
        catchInterrupts(); // so that an interrupt leaves no replacement behind
    MergePlan placed = planMerge(mergeConfigOf(request, context.standardInput()));
    QString problem = mergeProblemText(placed.problem, request, placed);
    if (problem.isEmpty())
        problem = listingProblem(request, placed.layout);
    if (!problem.isEmpty())
        return context.fail(ExitUsage, QStringLiteral("merge: ") + problem);
    if (formatInfo(request.config.output.format).traits.deviceFamily)
        warnAboutFamilies(context, request, placed);

    // A write that failed while an input was decoded into OUT fails the merge; its bytes give
    // their room back to the listing first, as they would if the image came after it.
    const StreamStatus aheadFailure = placed.targetFailure;
    if (aheadFailure != StreamStatus::Ok)
        placed.target.reset();
    warnAboutSurprises(context, request, placed);
    if (request.config.checkOnly)
        return printCheckReport(context, request, placed);
    catchInterrupts();
    // The listing is written ahead and committed right after the image, so that a failure
    // before the image's rename leaves both as they were.
    const QString listingText = addressListing(placed.layout.images);
    ListingFile listing(request.listingPath);
    if (hasListingFile(request)) {
        const StreamStatus prepared = listing.prepare(listingText);
        if (prepared != StreamStatus::Ok)
            return context.fail(ExitFailure, QStringLiteral("merge: ")
                                        + describe(prepared, request.listingPath));
    }
    MergeOutcome outcome;
    {
        // Cleared when it goes, before anything else is printed.
        ProgressLine progress(context.err(), mergedLength(placed.layout), !request.quiet);
        if (aheadFailure != StreamStatus::Ok)
            outcome.status = aheadFailure;
        else
            outcome = mergeImages(placed.streamed, placed.output,
                                  [&progress](qint64 done) { return progress.update(done); });
    }
    if (outcome.status == StreamStatus::Cancelled)
        return ExitInterrupted;
    // A reader that took what it wanted and went (head) ends the merge without a word, as cat.
    const bool readerGone = outcome.status.error == EPIPE
            || (output == QLatin1String("-") && isBrokenPipe(fileno(stdout)));
    if (readerGone
        && (outcome.status.code == StreamStatus::ShortWrite
            || outcome.status.code == StreamStatus::TargetUnwritable))
        return ExitBrokenPipe;
    if (outcome.status != StreamStatus::Ok)
        return context.fail(ExitFailure,
                            QStringLiteral("merge: ") + describe(outcome, placed.streamed, output));
    const StreamStatus committed
            = hasListingFile(request) ? listing.commit() : StreamStatus(StreamStatus::Ok);
    printListing(context, request, listingText);
    printChecksums(context, request, placed, outcome);
    if (committed != StreamStatus::Ok)
        return context.fail(ExitFailure,
                            QStringLiteral("merge: %1 was written, but its listing %2 was not: %3")
                                    .arg(output, request.listingPath, reasonOf(committed)));
    const QString unsynced = directorySyncProblem(request);
    if (!unsynced.isEmpty())
        return context.fail(ExitFailure, unsynced);
    if (request.json)
        printMergeReport(context, request, placed, outcome);
    return ExitOk;
}
