#include "commandline.h"

#include "addresslisting.h"
#include "singlepassmerge.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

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

QString outputProblem(const QString &output, const MergeLayout &layout)
{
    const QString target = QFileInfo(output).canonicalFilePath();
    if (QFileInfo(output).isDir())
        return output + QStringLiteral(": is a directory");
    for (const ImagePlacement &image : layout.images) {
        if (!target.isEmpty() && target == QFileInfo(image.path).canonicalFilePath())
            return output + QStringLiteral(": the output cannot be one of the input images");
    }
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

} // namespace

int runMerge(const QStringList &arguments)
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

    const QStringList images = parser.positionalArguments().mid(1);
    if (images.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: no input image given"));
    if (!parser.isSet(outputOption))
        return fail(ExitUsage, QStringLiteral("merge: no output given (-o OUT)"));
    const QString output = parser.value(outputOption);

    const ParsedLayout parsed = layoutFrom(images);
    if (!parsed.error.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: ") + parsed.error);
    const QString problem = layoutProblem(parsed.layout);
    if (!problem.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: ") + problem);
    const QString targetProblem = outputProblem(output, parsed.layout);
    if (!targetProblem.isEmpty())
        return fail(ExitUsage, QStringLiteral("merge: ") + targetProblem);

    const MergeOutcome outcome = mergeImages(parsed.layout, output);
    if (outcome.status != StreamStatus::Ok)
        return fail(ExitFailure, QStringLiteral("merge: ") + describe(outcome, parsed.layout, output));

    const QString listing = addressListing(parsed.layout.images);
    const QString listingPath =
            parser.isSet(listingOption) ? parser.value(listingOption) : listingPathFor(output);
    if (listingPath == QLatin1String("-")) {
        standardOutput() << listing << Qt::flush;
        return ExitOk;
    }
    if (!writeTextAtomically(listingPath, listing))
        return fail(ExitFailure, QStringLiteral("merge: ") + listingPath + QStringLiteral(": cannot be written"));
    standardOutput() << listing << (listing.endsWith(QLatin1Char('\n')) ? "" : "\n") << Qt::flush;
    return ExitOk;
}
