#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "merge/inputimage.h"

#include <QCommandLineOption>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class QCommandLineParser;
class QTextStream;
class StandardInput;

// Exit status of every command, as build scripts test it.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitInterrupted = 130 };

QTextStream &standardOutput();
QTextStream &standardError();

// Prints the tool's name and version, the same for the tool and every command; returns ExitOk.
int printVersion();

// Prints "quorvel-cli: message" on standard error and returns status.
int fail(int status, const QString &message);

// Prints "quorvel-cli: warning: message" on standard error; --quiet does not silence it.
void warn(const QString &message);
// Every warning printed so far, for a JSON report.
const QStringList &warningsGiven();

// Parses the program's arguments for the command named first; the command's own positional
// arguments follow it in positionalArguments(). Returns an exit status when the command is done
// already (--help, --version or a usage error), nothing when the command should run.
std::optional<int> parseCommand(QCommandLineParser &parser, const QStringList &arguments);

// The format named by --format, when it is given and known; after a usage error has been
// printed, *known is false.
std::optional<ImageFormat> namedFormat(const QCommandLineParser &parser,
                                       const QCommandLineOption &option, const QString &command,
                                       bool *known);

// Loads an input as typed: a format prefix ("hex:fw.txt") or forced decides its format, else
// its content; "-" is standard input.
InputImage loadTypedInput(const QString &typed, std::optional<ImageFormat> forced,
                          StandardInput &standardInput);

// Parses a command that takes one input file, described by description and named by
// argumentName in the help. Returns the loaded input, or the exit status when done already.
// standardInput holds the copy of standard input while the input is used; the command's own
// options are added from extraOptions, and the names of those given go to *given.
std::variant<InputImage, int> parseSingleFileCommand(
        const QStringList &arguments, StandardInput &standardInput, const QString &command,
        const QString &description, const QString &argumentName, const QString &argumentHelp,
        const QList<QCommandLineOption> &extraOptions = {}, QStringList *given = nullptr);

int runMerge(const QStringList &arguments);
int runVerify(const QStringList &arguments);
int runCrc(const QStringList &arguments);

#endif
