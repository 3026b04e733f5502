#include "cli/commandline.h"

#include "cli/formathelp.h"
#include "cli/standardinput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

QTextStream &standardOutput()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &standardError()
{
    static QTextStream stream(stderr);
    return stream;
}

int printVersion()
{
    standardOutput() << "quorvel-cli " << QCoreApplication::applicationVersion() << Qt::endl;
    return ExitOk;
}

int fail(int status, const QString &message)
{
    standardError() << "quorvel-cli: " << message << Qt::endl;
    return status;
}

namespace {

QStringList &warnings()
{
    static QStringList given;
    return given;
}

} // namespace

void warn(const QString &message)
{
    warnings().append(message);
    standardError() << "quorvel-cli: warning: " << message << Qt::endl;
}

const QStringList &warningsGiven()
{
    return warnings();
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

std::optional<int> parseCommand(QCommandLineParser &parser, const QStringList &arguments)
{
    // Our own help option: the toolkit's adds --help-all, which lists options of its own.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        standardError() << "quorvel-cli: " << parser.errorText() << "\n\n" << helpTextOf(parser);
        standardError().flush();
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        standardOutput() << helpTextOf(parser);
        standardOutput().flush();
        return ExitOk;
    }
    if (parser.isSet(version))
        return printVersion();
    return std::nullopt;
}

std::optional<ImageFormat> namedFormat(const QCommandLineParser &parser,
                                       const QCommandLineOption &option, const QString &command,
                                       bool *known)
{
    *known = true;
    if (!parser.isSet(option))
        return std::nullopt;
    const std::optional<ImageFormat> format = formatNamed(parser.value(option));
    if (!format) {
        *known = false;
        fail(ExitUsage, command + QStringLiteral(": unknown format '%1' (%2)")
                                         .arg(parser.value(option), formatChoices(false)));
    }
    return format;
}

InputImage loadTypedInput(const QString &typed, std::optional<ImageFormat> forced,
                          StandardInput &standardInput)
{
    const InputName name = parseInputName(typed);
    const std::optional<ImageFormat> format = name.format ? name.format : forced;
    if (name.path != QLatin1String("-"))
        return loadInput(name.path, format);
    InputImage input;
    const QString copy = standardInput.copy(&input.problem);
    return copy.isEmpty() ? input : loadInput(copy, format, name.path);
}

std::variant<InputImage, int> parseSingleFileCommand(const QStringList &arguments,
                                                     StandardInput &standardInput,
                                                     const QString &command,
                                                     const QString &description,
                                                     const QString &argumentName,
                                                     const QString &argumentHelp,
                                                     const QList<QCommandLineOption> &extraOptions,
                                                     QStringList *given)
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
    parser.addOption(format);
    parser.addOptions(extraOptions);
    if (const std::optional<int> done = parseCommand(parser, arguments))
        return *done;
    for (const QCommandLineOption &option : extraOptions) {
        if (given && parser.isSet(option))
            given->append(option.names().last());
    }
    const QStringList files = parser.positionalArguments().mid(1);
    if (files.size() != 1)
        return fail(ExitUsage, command + QStringLiteral(": give exactly one ") + argumentName);
    bool known = true;
    const std::optional<ImageFormat> forced = namedFormat(parser, format, command, &known);
    if (!known)
        return ExitUsage;
    InputImage input = loadTypedInput(files.first(), forced, standardInput);
    if (!input.problem.isEmpty())
        return fail(ExitUsage, command + QStringLiteral(": ") + input.problem);
    return input;
}
