#include "commandline.h"

#include "addresslisting.h"
#include "filehelpers.h"
#include "singlepassmerge.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <variant>

namespace {

struct ParsedLayout
{
    MergeLayout layout;
    QString error;
};

// FIRST starts at 0; IMAGE@OFFSET at OFFSET; an IMAGE without one right after the image before.
// A path that itself holds "@" is taken whole when what follows the last "@" is no offset.
ParsedLayout layoutFrom(const QStringList &images)
{
    ParsedLayout parsed;
    qint64 end = 0;
    for (int i = 0; i < images.size(); ++i) {
        QString path = images[i];
        std::optional<qint64> start = end;
        const int at = path.lastIndexOf(QLatin1Char('@'));
        if (i > 0 && at >= 0 && !QFileInfo::exists(path)) {
            const QString offset = path.mid(at + 1);
            path = path.left(at);
            start = parseStartOffset(offset);
            if (!start) {
                parsed.error = QStringLiteral("invalid offset '%1' for %2").arg(offset, path);
                return parsed;
            }
        }
        const QString problem = inputProblem(path);
        if (!problem.isEmpty()) {
            parsed.error = problem;
            return parsed;
        }
        const QFileInfo info(path);
        parsed.layout.images.append({ info.absoluteFilePath(), *start, info.size() });
        end = *start + info.size();
    }
    return parsed;
}

QString layoutProblem(const MergeLayout &layout)
{
    const LayoutCheck check = checkLayout(layout);
    if (check.problem == LayoutProblem::None)
        return QString();
    const ImagePlacement &image = layout.images[check.image];
    const QString where = QStringLiteral("%1@0x%2").arg(image.path).arg(image.start, 0, 16);
    switch (check.problem) {
    case LayoutProblem::OutOfOrder:
        return where + QStringLiteral(": offsets must ascend; it starts before the image before it");
    case LayoutProblem::Overlap:
        return where + QStringLiteral(": overlaps the image before it, which ends at 0x%1")
                .arg(layout.images[check.image - 1].start + layout.images[check.image - 1].size, 0, 16);
    case LayoutProblem::TooLarge:
        return where + QStringLiteral(": the merged image would exceed %1 bytes").arg(MaxImageLength);
    case LayoutProblem::None:
        break;
    }
    return QString();
}

// OUT and the listing replace whatever they name, so neither may name an input or the other.
QString targetProblem(const QString &output, const QString &listingPath, const MergeLayout &layout)
{
    QStringList targets { output };
    if (listingPath != QLatin1String("-"))
        targets.append(listingPath);
    for (const QString &target : targets) {
        const QFileInfo info(target);
        if (info.isDir())
            return target + QStringLiteral(": is a directory");
        for (const ImagePlacement &image : layout.images) {
            if (isSameFile(target, image.path))
                return target + QStringLiteral(": would overwrite one of the input images");
        }
    }
    if (targets.size() == 2 && QFileInfo(output).absoluteFilePath() == QFileInfo(listingPath).absoluteFilePath())
        return listingPath + QStringLiteral(": the listing cannot be written over the output");
    return QString();
}

QString describe(const MergeOutcome &outcome, const MergeLayout &layout, const QString &output)
{
    switch (outcome.status) {
    case StreamStatus::SourceUnreadable:
    case StreamStatus::ShortRead:
        return layout.images.value(outcome.failedImage).path
                + QStringLiteral(": read failed or the file changed during the merge");
    case StreamStatus::TargetUnwritable:
        return output + QStringLiteral(": cannot be written");
    case StreamStatus::ShortWrite:
        return output + QStringLiteral(": write failed (disk full or file too large?)");
    case StreamStatus::Ok:
        break;
    }
    return QString();
}

struct MergeRequest
{
    QStringList images;
    QString output;
    QString listingPath; // "-" for standard output
};

// The request on the command line, or the exit status when there is nothing to merge.
std::variant<MergeRequest, int> parseMergeRequest(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Merges images into one flash image. FIRST starts at 0, every further IMAGE at its\n"
            "OFFSET (decimal or 0x hexadecimal, ascending) or right after the image before it;\n"
            "gaps are filled with 0xFF and the header block at 372 receives the length, the\n"
            "CRC-32 and the inverted CRC-32. OUT is replaced only by a complete image."));
    parser.addPositionalArgument(QStringLiteral("merge"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FIRST"), QStringLiteral("The first image."));
    parser.addPositionalArgument(QStringLiteral("IMAGE@OFFSET"),
                                 QStringLiteral("Further images and their start offsets."),
                                 QStringLiteral("[IMAGE@OFFSET...]"));
    const QCommandLineOption outputOption({ QStringLiteral("o"), QStringLiteral("output") },
                                          QStringLiteral("Write the merged image to <OUT>."),
                                          QStringLiteral("OUT"));
    const QCommandLineOption listingOption(
            QStringLiteral("listing"),
            QStringLiteral("Write the address listing to <PATH> ('-': standard output only) "
                           "instead of Vantrel_Flash-Addr.txt beside OUT."),
            QStringLiteral("PATH"));
    parser.addOption(outputOption);
    parser.addOption(listingOption);
    if (const std::optional<int> done = parseCommand(parser, arguments))
        return *done;

    MergeRequest request;
    request.images = parser.positionalArguments().mid(1);
    if (request.images.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: no input image given"));
    if (!parser.isSet(outputOption))
        return fail(ExitUsage, QStringLiteral("merge: no output given (-o OUT)"));
    request.output = parser.value(outputOption);
    request.listingPath = parser.isSet(listingOption) ? parser.value(listingOption)
                                                      : listingPathFor(request.output);
    return request;
}

int writeListing(const MergeRequest &request, const QString &listing)
{
    if (request.listingPath == QLatin1String("-")) {
        standardOutput() << listing << Qt::flush;
        return ExitOk;
    }
    if (!writeTextAtomically(request.listingPath, listing))
        return fail(ExitFailure,
                    QStringLiteral("merge: ") + request.listingPath + QStringLiteral(": cannot be written"));
    standardOutput() << listing << (listing.endsWith(QLatin1Char('\n')) ? "" : "\n") << Qt::flush;
    return ExitOk;
}

} // namespace

int runMerge(const QStringList &arguments)
{
    const std::variant<MergeRequest, int> parsedRequest = parseMergeRequest(arguments);
    if (const int *done = std::get_if<int>(&parsedRequest))
        return *done;
    const MergeRequest &request = std::get<MergeRequest>(parsedRequest);

    const ParsedLayout parsed = layoutFrom(request.images);
    QString problem = parsed.error;
    if (problem.isEmpty())
        problem = layoutProblem(parsed.layout);
    if (problem.isEmpty())
        problem = targetProblem(request.output, request.listingPath, parsed.layout);
    if (!problem.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: ") + problem);

    const MergeOutcome outcome = mergeImages(parsed.layout, request.output);
    if (outcome.status != StreamStatus::Ok)
        return fail(ExitFailure,
                    QStringLiteral("merge: ") + describe(outcome, parsed.layout, request.output));
    return writeListing(request, addressListing(parsed.layout.images));
}
