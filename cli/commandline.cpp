#include "cli/commandline.h"

#include "io/numbertext.h"
#include "cli/formathelp.h"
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

// The toolkit's help begins "Usage: <the path started>"; the help names the program instead.
QString helpTextOf(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    return QStringLiteral("Usage: quorvel-cli")
            + text.mid(text.indexOf(QLatin1String(" [options]")));
}

} // namespace

std::optional<int> parseCommand(CommandContext &context, QCommandLineParser &parser)
{
    // Our own help option: the toolkit's adds --help-all, which lists options of its own.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(context.arguments())) {
        context.err() << "quorvel-cli: " << parser.errorText() << "\n\n"
                      << helpTextOf(parser) << Qt::flush;
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        context.out() << helpTextOf(parser) << Qt::flush;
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
                          StandardInput &standardInput, std::optional<quint32> uf2Family,
                          OverlapPolicy overlaps, ChunkBytesTaker *bytes)
{
    const InputName name = parseInputName(typed);
    const std::optional<ImageFormat> format = name.format ? name.format : forced;
    if (name.path != QLatin1String("-"))
        return loadInput(name.path, format, QString(), {}, uf2Family, overlaps, bytes);
    InputImage input;
    const QString copy = standardInput.copy(&input.problem);
    return copy.isEmpty() ? input
                          : loadInput(copy, format, name.path, {}, uf2Family, overlaps);
}

QJsonArray rangeJson(const ByteRange &range)
{
    return { hexText(quint64(range.begin), 8), hexText(quint64(range.end), 8) };
}

QCommandLineOption uf2FamilyOption(const QString &inputs)
{
    return { QStringLiteral("uf2-family"),
             QStringLiteral("Read the blocks of family <NAME> (as 'quorvel-cli help uf2' lists "
                            "them, or 0xID) from a UF2 %1 with blocks of several families.")
                     .arg(inputs),
             QStringLiteral("NAME") };
}

std::variant<InputImage, int>
parseSingleFileCommand(CommandContext &context, const QString &command, const QString &description,
                       const QString &argumentName, const QString &argumentHelp,
                       const QList<QCommandLineOption> &extraOptions, QStringList *given,
                       QMap<QString, QStringList> *values)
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
    parser.addOptions({ format, family });
    parser.addOptions(extraOptions);
    if (const std::optional<int> done = parseCommand(context, parser))
        return *done;
    for (const QCommandLineOption &option : extraOptions) {
        if (given && parser.isSet(option))
            given->append(option.names().last());
        if (values && parser.isSet(option) && !option.valueName().isEmpty())
            values->insert(option.names().last(), parser.values(option));
    }
    const QStringList files = typedFiles(parser);
    if (files.size() != 1)
        return context.fail(ExitUsage,
                            command + QStringLiteral(": give exactly one ") + argumentName);
    bool known = true;
    const std::optional<ImageFormat> forced = namedFormat(context, parser, format, command, &known);
    if (!known)
        return ExitUsage;
    std::optional<quint32> uf2Family;
    if (parser.isSet(family)) {
        uf2Family = parseUf2FamilyOption(context, parser.value(family), command, &known);
        if (!known)
            return ExitUsage;
    }
    InputImage input = loadTypedInput(files.first(), forced, context.standardInput(), uf2Family);
    if (!input.problem.isEmpty())
        return context.fail(ExitUsage, command + QStringLiteral(": ") + input.problem);
    return input;
}
