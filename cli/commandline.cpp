#include "cli/commandline.h"

#include "io/filehelpers.h"
#include "formats/sparseimage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

// The toolkit's help begins "Usage: <the path started>"; the help names the program instead.
QString helpTextOf(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    return QStringLiteral("Usage: quorvel-cli") + text.mid(text.indexOf(QLatin1String(" [options]")));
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

QCommandLineOption formatOption(const QString &whose)
{
    return QCommandLineOption(QStringLiteral("format"),
                              QStringLiteral("Read or write %1 as <FORMAT>: bin, hex (Intel HEX) or "
                                             "srec (Motorola S-records), whatever its extension.")
                                      .arg(whose),
                              QStringLiteral("FORMAT"));
}

std::optional<ImageFormat> chosenFormat(const QCommandLineParser &parser,
                                        const QCommandLineOption &option, const QString &path,
                                        const QString &command)
{
    if (!parser.isSet(option))
        return formatOfPath(path);
    const std::optional<ImageFormat> format = formatNamed(parser.value(option));
    if (!format)
        fail(ExitUsage, command + QStringLiteral(": unknown format '%1' (bin, hex or srec)")
                                         .arg(parser.value(option)));
    return format;
}

namespace {

QString fileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return path + QStringLiteral(": no such file");
    if (info.isDir())
        return path + QStringLiteral(": is a directory");
    if (!isRegularFile(path))
        return path + QStringLiteral(": not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": cannot be read: ") + file.errorString();
    return QString();
}

} // namespace

InputImage loadInput(const QString &path, ImageFormat format)
{
    InputImage input;
    input.path = QFileInfo(path).absoluteFilePath();
    input.problem = fileProblem(path);
    if (!input.problem.isEmpty())
        return input;
    if (format == ImageFormat::Binary) {
        input.size = QFileInfo(path).size();
        return input;
    }
    const DecodedImage decoded = decodeRecordFile(format, path);
    if (!decoded.error.isEmpty()) {
        input.problem = path + QStringLiteral(": ") + decoded.error;
        return input;
    }
    input.decoded = decoded.image;
    input.size = decoded.image->span();
    return input;
}

std::variant<InputImage, int> parseSingleFileCommand(const QStringList &arguments,
                                                     const QString &command,
                                                     const QString &description,
                                                     const QString &argumentName,
                                                     const QString &argumentHelp)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(command, QStringLiteral("The command."));
    parser.addPositionalArgument(argumentName, argumentHelp);
    const QCommandLineOption format = formatOption(argumentName);
    parser.addOption(format);
    if (const std::optional<int> done = parseCommand(parser, arguments))
        return *done;
    const QStringList files = parser.positionalArguments().mid(1);
    if (files.size() != 1)
        return fail(ExitUsage, command + QStringLiteral(": give exactly one ") + argumentName);
    const std::optional<ImageFormat> chosen = chosenFormat(parser, format, files.first(), command);
    if (!chosen)
        return ExitUsage;
    InputImage input = loadInput(files.first(), *chosen);
    if (!input.problem.isEmpty())
        return fail(ExitUsage, command + QStringLiteral(": ") + input.problem);
    return input;
}
