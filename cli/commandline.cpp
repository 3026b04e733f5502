#include "commandline.h"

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

std::optional<int> parseCommand(QCommandLineParser &parser, const QStringList &arguments)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        standardError() << "quorvel-cli: " << parser.errorText() << "\n\n" << parser.helpText();
        standardError().flush();
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        standardOutput() << parser.helpText();
        standardOutput().flush();
        return ExitOk;
    }
    if (parser.isSet(version))
        return printVersion();
    return std::nullopt;
}

QString inputProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return path + QStringLiteral(": no such file");
    if (info.isDir())
        return path + QStringLiteral(": is a directory");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": cannot be read: ") + file.errorString();
    return QString();
}

std::variant<QString, int> parseSingleFileCommand(const QStringList &arguments,
                                                  const QString &command,
                                                  const QString &description,
                                                  const QString &argumentName,
                                                  const QString &argumentHelp)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(command, QStringLiteral("The command."));
    parser.addPositionalArgument(argumentName, argumentHelp);
    if (const std::optional<int> done = parseCommand(parser, arguments))
        return *done;
    const QStringList files = parser.positionalArguments().mid(1);
    if (files.size() != 1)
        return fail(ExitUsage, command + QStringLiteral(": give exactly one ") + argumentName);
    const QString problem = inputProblem(files.first());
    if (!problem.isEmpty())
        return fail(ExitUsage, command + QStringLiteral(": ") + problem);
    return files.first();
}
