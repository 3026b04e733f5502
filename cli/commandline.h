#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "formats/imageformat.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class QCommandLineOption;
class QCommandLineParser;
class QTextStream;
class SparseImage;

// Exit status of every command, as build scripts test it.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitInterrupted = 130 };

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

// The --format option of every command, and the format it names, or the format of path's
// extension when it is not given; empty after a usage error has been printed.
QCommandLineOption formatOption(const QString &whose);
std::optional<ImageFormat> chosenFormat(const QCommandLineParser &parser,
                                        const QCommandLineOption &option, const QString &path,
                                        const QString &command);

// An input as the commands read it: a regular file, decoded when it holds hex or S-records.
struct InputImage
{
    QString path;
    qint64 size = 0; // raw: the file's size; decoded: lowest to highest address
    std::shared_ptr<const SparseImage> decoded;
    QString problem; // why it cannot be used; empty when it can
};

// Checks and, for hex and S-records, decodes path. Nothing but a regular file is opened.
InputImage loadInput(const QString &path, ImageFormat format);

// Parses a command that takes one input file, described by description and named by
// argumentName in the help. Returns the loaded input, or the exit status when done already.
std::variant<InputImage, int> parseSingleFileCommand(const QStringList &arguments,
                                                     const QString &command,
                                                     const QString &description,
                                                     const QString &argumentName,
                                                     const QString &argumentHelp);

int runMerge(const QStringList &arguments);
int runVerify(const QStringList &arguments);
int runCrc(const QStringList &arguments);

#endif
