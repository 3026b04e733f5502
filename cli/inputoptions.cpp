#include "cli/inputoptions.h"
#include "cli/formathelp.h"
#include "formats/imageformat.h"
#include "io/numbertext.h"
#include "merge/byteswap.h"
#include "merge/swappedinput.h"

#include <QCommandLineParser>

namespace {

QStringList choicesOf(const FormatOption &option)
{
    return QString::fromLatin1(option.choices).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QList<QCommandLineOption> formatOwnOptions()
{
    QList<QCommandLineOption> options;
    for (const FormatOption *option : formatOptions())
        options.append({ QString::fromLatin1(option->name), QString::fromLatin1(option->help),
                         choicesOf(*option).join(QLatin1Char('|')) });
    return options;
}

std::optional<FormatOptionValues> takeFormatOptions(CommandContext &context,
                                                    const QCommandLineParser &parser,
                                                    const QString &command)
{
    FormatOptionValues values;
    for (const FormatOption *option : formatOptions()) {
        const QString name = QString::fromLatin1(option->name);
        if (!parser.isSet(name))
            continue;
        const QString value = parser.value(name);
        if (!choicesOf(*option).contains(value)) {
            context.fail(ExitUsage, QStringLiteral("%1: invalid --%2 '%3' (%4)")
                                            .arg(command, name, value,
                                                 spokenList(choicesOf(*option))));
            return std::nullopt;
        }
        values.insert(name, value);
    }
    return values;
}

QCommandLineOption byteSwapOption(const QString &help)
{
    return { QStringLiteral("byte-swap"), help, QStringLiteral("N") };
}

std::optional<int> takeByteSwap(CommandContext &context, const QCommandLineParser &parser,
                                const QCommandLineOption &option, const QString &command)
{
    if (!parser.isSet(option))
        return 1;
    const QString text = parser.value(option);
    const int count = text.toInt();
    if (text != QString::number(count) || !isByteSwapWidth(count)) {
        context.fail(ExitUsage,
                     QStringLiteral("%1: invalid --byte-swap '%2' (2, 4 or 8)").arg(command, text));
        return std::nullopt;
    }
    return count;
}

std::optional<int> swapInputBack(CommandContext &context, const QString &command,
                                 InputImage *input, int wordBytes)
{
    if (wordBytes <= 1)
        return std::nullopt;
    const SwappedBack swapped = swapBack(*input, wordBytes);
    switch (swapped.problem) {
    case SwapBackProblem::None:
        *input = swapped.input;
        return std::nullopt;
    case SwapBackProblem::CutsWord:
        return context.fail(ExitUsage,
                            QStringLiteral("%1: %2: the bytes %3 are not whole %4-byte words, "
                                           "which --byte-swap %4 turns round")
                                    .arg(command, input->shownPath(), rangeText(swapped.run))
                                    .arg(wordBytes));
    case SwapBackProblem::Unreadable:
        break;
    }
    return context.fail(ExitUsage, QStringLiteral("%1: %2: read failed, or its copy with the words "
                                                  "swapped back could not be written")
                                           .arg(command, input->shownPath()));
}
