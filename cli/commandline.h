#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QStringList>

#include <optional>
#include <variant>

class QCommandLineParser;
class QTextStream;

// Exit status of every command, as build scripts test it.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

QTextStream &standardOutput();
QTextStream &standardError();

// Prints the tool's name and version, the same for the tool and every command; returns ExitOk.
int printVersion();

// Prints "quorvel-cli: message" on standard error and returns status.
int fail(int status, const QString &message);

// Parses the program's arguments for the command named first; the command's own positional
// arguments follow it in positionalArguments(). Returns an exit status when the command is done already
// (--help, --version or a usage error), nothing when the command should run.
std::optional<int> parseCommand(QCommandLineParser &parser, const QStringList &arguments);

// Message for an input that cannot be read as an image, or empty when it can.
QString inputProblem(const QString &path);

// Parses a command that takes one readable file, described by description and named by
// argumentName in the help. Returns the file's path, or the exit status when done already.
std::variant<QString, int> parseSingleFileCommand(const QStringList &arguments,
                                                  const QString &command,
                                                  const QString &description,
                                                  const QString &argumentName,
                                                  const QString &argumentHelp);

int runMerge(const QStringList &arguments);
int runVerify(const QStringList &arguments);
int runCrc(const QStringList &arguments);

#endif
