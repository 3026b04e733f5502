#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "cli/commandcontext.h"
#include "merge/inputimage.h"

#include <QCommandLineOption>
#include <QJsonArray>
#include <QMap>
#include <QStringList>

#include <optional>
#include <variant>

class QCommandLineParser;

// Prints the tool's name and version, the same for the tool and every command; returns ExitOk.
int printVersion(CommandContext &context);

// Parses the context's arguments for the command named first; the command's own positional
// arguments follow it in positionalArguments(). Returns an exit status when the command is done
// already (--help, --version or a usage error), nothing when the command should run.
std::optional<int> parseCommand(CommandContext &context, QCommandLineParser &parser);

// A path as typed. On Windows its backslashes become the '/' that every path is split at; on
// other systems a backslash belongs to a name, and the text stays as typed.
QString typedPath(const QString &typed);

// The files of the command that parser has parsed (its positional arguments after the command's
// name), as typedPath makes them.
QStringList typedFiles(const QCommandLineParser &parser);

// The format named by --format, when it is given and known; after a usage error has been
// printed, *known is false.
std::optional<ImageFormat> namedFormat(CommandContext &context, const QCommandLineParser &parser,
                                       const QCommandLineOption &option, const QString &command,
                                       bool *known);

// Loads an input as typed: a format prefix ("hex:fw.txt") or forced decides its format, else
// its content; "-" is standard input.
// A UF2 file with blocks of several families gives those of uf2Family; overlaps says what to
// do with records that write an address again; bytes, when given, is handed the data of a hex
// or S-record file as it is decoded.
InputImage loadTypedInput(const QString &typed, std::optional<ImageFormat> forced,
                          StandardInput &standardInput, std::optional<quint32> uf2Family = {},
                          OverlapPolicy overlaps = OverlapPolicy::Error,
                          ChunkBytesTaker *bytes = nullptr);

// ["0xLO", "0xHI"], as the JSON reports give a range.
QJsonArray rangeJson(const ByteRange &range);

// The --uf2-family option of a command whose inputs are named inputs in its help.
QCommandLineOption uf2FamilyOption(const QString &inputs);

// Parses a command that takes one input file, described by description and named by
// argumentName in the help. Returns the loaded input, or the exit status when done already.
// The context's standard input holds its copy while the input is used; the command's own
// options are added from extraOptions, the names of those given go to *given, and the values
// of those given that take values to *values.
std::variant<InputImage, int>
parseSingleFileCommand(CommandContext &context, const QString &command, const QString &description,
                       const QString &argumentName, const QString &argumentHelp,
                       const QList<QCommandLineOption> &extraOptions = {},
                       QStringList *given = nullptr, QMap<QString, QStringList> *values = nullptr);

#endif
