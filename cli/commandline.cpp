/*
 * Takes a command from its typed arguments to a loaded image. parseCommand deals with help,
 * version and usage errors for any command; parseSingleFileCommand builds on it and gathers one
 * file's options into a SingleFileCommand, which loadSingleFile then reads. An optional status or
 * the int of a variant means that the command is over and that the caller should return that
 * value.
 */
#include "cli/commandline.h"

#include "io/closestname.h"
#include "io/numbertext.h"
#include "cli/formathelp.h"
#include "cli/inputoptions.h"
#include "cli/uf2output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int printVersion(CommandContext &context)
{
    context.out() << "quorvel-cli " << QCoreApplication::applicationVersion() << Qt::endl;
    return ExitOk;
}

namespace {

// The toolkit's help begins "Usage: <the path started> [options] <arguments>"; the help shows
// the command as it is typed instead, its options after it, where they are taken.
QString helpTextOf(const QCommandLineParser &parser, const QString &usage)
{
    // Only the toolkit's first line is replaced; everything from its line break on is kept.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: quorvel-cli %1 [options]").arg(usage)
            + text.mid(text.indexOf(QLatin1Char('\n')));
}

// An option as typed: "--name" or "-n".
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// An unknown option as it was typed, dashes and all: the toolkit takes "-padto" for the letters
// -p, -a, ..., and names the first it does not know, but the word is what was meant.
QString typedOption(const QString &unknown, const QStringList &arguments)
{
    // A name of several letters can only have come from a "--name" argument, so it needs no
    // search.
    if (unknown.size() != 1)
        return dashed(unknown);
    for (const QString &argument : arguments) {
        // With -p known and 'a' not, "-padto" is found here and returned whole. An argument of two
        // characters is passed over, since dashed gives the same text for it.
        if (argument.size() > 2 && argument.startsWith(QLatin1Char('-'))
            && !argument.startsWith(QLatin1String("--")) && argument.indexOf(unknown, 1) > 0)
            return argument;
    }
    return dashed(unknown);
}

// Why the arguments do not parse, in one line: a mistyped option with the closest the command
// takes, else the toolkit's reason.
QString parseProblem(const QCommandLineParser &parser, const QStringList &arguments,
                     const QList<QCommandLineOption> &options)
{
    const QStringList unknown = parser.unknownOptionNames();
    // No unknown name means another mistake, such as a missing value. The toolkit's sentence loses
    // its full stop and its capital because it is set in the middle of a line, after the command's
    // name.
    if (unknown.isEmpty()) {
        QString reason = parser.errorText();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return reason.left(1).toLower() + reason.mid(1);
    }
    const QString typed = typedOption(unknown.first(), arguments);
    QStringList known;
    for (const QCommandLineOption &option : options)
        known += option.names();
    // The dashes are stripped for the comparison because the known names have none; dashed puts
    // the right number back on the suggestion.
    QString name = typed;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    const QString closest = closestName(name, known);
    return QStringLiteral("unknown option '%1'").arg(typed)
            + (closest.isEmpty() ? QString()
                                 : QStringLiteral(" (did you mean %1?)").arg(dashed(closest)));
}

} // namespace

std::optional<int> parseCommand(CommandContext &context, QCommandLineParser &parser,
                                const QList<QCommandLineOption> &options, const QString &usage)
{
    // Our own help option: the toolkit's adds --help-all, which lists options of its own.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
                                     QStringLiteral("Show the version."));
    // The list with help and version is also what parseProblem searches, so a mistyped --help gets
    // a suggestion too.
    QList<QCommandLineOption> all = options;
    all << help << version;
    parser.addOptions(all);
    // parse, unlike process, leaves printing and exiting to the caller. It skips the first
    // argument as the program's name, which is why the command's name is value(1) here.
    if (!parser.parse(context.arguments()))
        return context.fail(ExitUsage, QStringLiteral("%1: %2; see 'quorvel-cli help %1'")
                                               .arg(context.arguments().value(1),
                                                    parseProblem(parser, context.arguments(),
                                                                 all)));
    // Reached only when all arguments parse, so --help beside a mistyped option still ends in the
    // usage error. When both are given, help comes before version.
    if (parser.isSet(help)) {
        context.out() << helpTextOf(parser, usage) << Qt::flush;
        return ExitOk;
    }
    if (parser.isSet(version))
        return printVersion(context);
    return std::nullopt;
}

QString typedPath(const QString &typed)
{
    return QDir::fromNativeSeparators(typed);
}

QStringList typedFiles(const QCommandLineParser &parser)
{
    // The first positional argument is the command's own name.
    QStringList files = parser.positionalArguments().mid(1);
    for (QString &file : files)
        file = typedPath(file);
    return files;
}

std::optional<ImageFormat> namedFormat(CommandContext &context, const QCommandLineParser &parser,
                                       const QCommandLineOption &option, const QString &command,
                                       bool *known)
{
    *known = true;
    // No format has two meanings, told apart by *known: true when the option was not given, false
    // when its name is unknown. Callers have to test it before they use the result.
    if (!parser.isSet(option))
        return std::nullopt;
    const std::optional<ImageFormat> format = formatNamed(parser.value(option));
    if (!format) {
        *known = false;
        context.fail(ExitUsage, command
                                        + QStringLiteral(": unknown format '%1' (%2)")
                                                  .arg(parser.value(option), formatChoices(false)));
    }
    return format;
}

InputImage loadTypedInput(const QString &typed, std::optional<ImageFormat> forced,
                          StandardInput &standardInput, const DecodeOptions &options)
{
    const InputName name = parseInputName(typed);
    // The prefix on the file wins over --format, so "hex:fw.txt" is read as hex whatever was
    // forced.
    const std::optional<ImageFormat> format = name.format ? name.format : forced;
    if (name.path != QLatin1String("-"))
        return loadInput(name.path, format, QString(), options);
    InputImage input;
    input.name = name.path;
    // Describes the failure in advance: if no copy can be made, this input is returned with the
    // problem that copy filled in. Otherwise it is discarded for the loaded one, which is given
    // "-" as its name instead of the copy's path.
    input.unreadable = true;
    const QString copy = standardInput.copy(&input.problem);
    return copy.isEmpty() ? input : loadInput(copy, format, name.path, options);
}

QString inputProblemText(const InputImage &input)
{
    return input.name + QStringLiteral(": ") + readProblemText(input.problem);
}

QStringList readWarnings(const InputImage &input)
{
    QStringList warnings;
    // Zero stands for no such record.
    if (input.afterEndLine != 0)
        warnings.append(QStringLiteral("%1: line %2: records follow the end record (files "
                                       "joined?); they are read as well")
                                .arg(input.shownPath())
                                .arg(input.afterEndLine));
    // Both addresses are needed, since the message names the one ignored and the one that stands.
    if (input.otherStart && input.start)
        warnings.append(QStringLiteral("%1: line %2: another start address, %3, after an end "
                                       "record; the first, %4, stands")
                                .arg(input.shownPath())
                                .arg(input.otherStart->line)
                                .arg(hexText(input.otherStart->address.linear(), 8),
                                     hexText(input.start->linear(), 8)));
    return warnings;
}

QJsonArray rangeJson(const ByteRange &range)
{
    return { hexText(quint64(range.begin), 8), hexText(quint64(range.end), 8) };
}

QCommandLineOption uf2FamilyOption(const QString &inputs)
{
    return { QStringLiteral("uf2-family"),
             QStringLiteral("Read the blocks of family <NAME> (a name or alias of 'quorvel-cli "
                            "help uf2' in any case, or 0xID) from a UF2 %1 with blocks of several "
                            "families, with those tagged 'ignore this block' among them.")
                     .arg(inputs),
             QStringLiteral("NAME") };
}

// Checks everything that can be judged from the arguments alone and opens no input. The first
// mistake ends the parse with its exit status, so a returned SingleFileCommand has passed every
// check here.
std::variant<SingleFileCommand, int>
parseSingleFileCommand(CommandContext &context, const QString &command, const QString &description,
                       const QString &argumentName, const QString &argumentHelp,
                       const QList<QCommandLineOption> &extraOptions)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(command, QStringLiteral("The command."));
    parser.addPositionalArgument(argumentName, argumentHelp);
    const QCommandLineOption format(
            QStringLiteral("format"),
            QStringLiteral("Read %1 as <FORMAT> (%2), as the prefix FORMAT:%1 does, "
                           "whatever it holds.")
                    .arg(argumentName, formatChoices(false)),
            QStringLiteral("FORMAT"));
    const QCommandLineOption family = uf2FamilyOption(argumentName);
    const QCommandLineOption swap = byteSwapOption(
            QStringLiteral("Read %1 with every <N>-byte word (2, 4 or 8) turned round, as "
                           "merge --byte-swap N wrote it, counted from address 0.")
                    .arg(argumentName));
    if (const std::optional<int> done = parseCommand(
                context, parser,
                QList<QCommandLineOption> { format, family, swap } + formatOwnOptions()
                        + extraOptions,
                command + QLatin1Char(' ') + argumentName))
        return *done;
    SingleFileCommand typed;
    typed.command = command;
    for (const QCommandLineOption &option : extraOptions) {
        // Options are recorded under the last of their names, so with { "o", "output" } a command
        // has to look for "output".
        if (parser.isSet(option))
            typed.given.append(option.names().last());
        // An option without a value name is a plain switch and appears in given only. For one that
        // was repeated, every value is kept in the order typed.
        if (parser.isSet(option) && !option.valueName().isEmpty())
            typed.values.insert(option.names().last(), parser.values(option));
    }
    const QStringList files = typedFiles(parser);
    if (files.size() != 1)
        return context.fail(ExitUsage,
                            command + QStringLiteral(": give exactly one ") + argumentName);
    typed.file = files.first();
    // Tells an unknown format from one not given, as both leave typed.forced empty.
    bool known = true;
    typed.forced = namedFormat(context, parser, format, command, &known);
    if (!known)
        return ExitUsage;
    if (parser.isSet(family)) {
        typed.uf2Family = parseUf2FamilyOption(context, parser.value(family), command);
        if (!typed.uf2Family)
            return ExitUsage;
    }
    const std::optional<FormatOptionValues> formatValues
            = takeFormatOptions(context, parser, command);
    if (!formatValues)
        return ExitUsage;
    typed.formatOptions = *formatValues;
    const std::optional<int> swapped = takeByteSwap(context, parser, swap, command);
    if (!swapped)
        return ExitUsage;
    typed.byteSwap = *swapped;
    // The loop above sees only the command's extra options, so this shared one is added by hand.
    // --format and --uf2-family are not listed in given.
    if (parser.isSet(swap))
        typed.given.append(swap.names().last());
    return typed;
}

// Decodes first, then warns, then swaps. The options are copied into DecodeOptions because the
// decoders need them while reading, whereas the byte swap works on the decoded image.
std::variant<InputImage, int> loadSingleFile(CommandContext &context,
                                             const SingleFileCommand &typed)
{
    DecodeOptions decoding;
    decoding.uf2Family = typed.uf2Family;
    decoding.formatOptions = typed.formatOptions;
    InputImage input = loadTypedInput(typed.file, typed.forced, context.standardInput(), decoding);
    // An unreadable file ends with ExitUsage, the same status as a mistyped option.
    if (!input.problem.isNone())
        return context.fail(ExitUsage,
                            typed.command + QStringLiteral(": ") + inputProblemText(input));
    // Warnings go through the context so that a JSON report can repeat them. They are given even
    // when the swap below is then refused.
    for (const QString &warning : readWarnings(input))
        context.warn(warning);
    // Changes input in place; a value here is the exit status of a refusal, and none means that
    // the image is ready to return.
    if (const std::optional<int> refused
        = swapInputBack(context, typed.command, &input, typed.byteSwap))
        return *refused;
    return input;
}
