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

// Parses the context's arguments for the command named first, with its options and the help
// and version options; the command's own positional arguments follow it in
// positionalArguments(). Its help shows usage ("merge FIRST ... -o OUT") after "quorvel-cli",
// then "[options]". Returns an exit status when the command is done already (--help, --version
// or a usage error, told in one line with the closest option to a mistyped one), nothing when
// the command should run.
std::optional<int> parseCommand(CommandContext &context, QCommandLineParser &parser,
                                const QList<QCommandLineOption> &options, const QString &usage);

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
// its content; "-" is standard input. The options say which blocks of a UF2 file with several
// families to take, what to do with records that write an address again and how wide the data
// may span; their bytes, when given, is handed the data of a hex or S-record file as it is
// decoded, except from standard input. The decoders are told the values of the formats' own
// options, and the base, where a format whose addresses count from it puts address 0.
InputImage loadTypedInput(const QString &typed, std::optional<ImageFormat> forced,
                          StandardInput &standardInput, const DecodeOptions &options = {});

// What reading input gives warning of: records after an end record, and a later start address
// that differs from the one that stands.
QStringList readWarnings(const InputImage &input);

// "fw.hex: line 12: wrong checksum: expected 0x3A, found 0x3B", as the command line says why an
// input cannot be read.
QString inputProblemText(const InputImage &input);

// ["0xLO", "0xHI"], as the JSON reports give a range.
QJsonArray rangeJson(const ByteRange &range);

// The --uf2-family option of a command whose inputs are named inputs in its help.
QCommandLineOption uf2FamilyOption(const QString &inputs);

// A command that takes one input file, as typed: the file is not read yet, so that its own
// options are checked first.
struct SingleFileCommand
{
    QString command;
    QString file;
    std::optional<ImageFormat> forced; // --format
    std::optional<quint32> uf2Family; // --uf2-family
    FormatOptionValues formatOptions; // the values of the formats' own options
    int byteSwap = 1; // --byte-swap: the bytes of the words to turn back; 1 for none
    QStringList given; // the names of the command's own options given, and "byte-swap"
    QMap<QString, QStringList> values; // the values of those given that take values
};

// Parses a command that takes one input file, described by description and named by
// argumentName in the help, with its own options extraOptions and those of the formats, and
// --byte-swap. Returns the command as typed, or the exit status when done already.
std::variant<SingleFileCommand, int>
parseSingleFileCommand(CommandContext &context, const QString &command, const QString &description,
                       const QString &argumentName, const QString &argumentHelp,
                       const QList<QCommandLineOption> &extraOptions = {});

// Loads the file of a parsed command, its words swapped back with --byte-swap, or returns the
// exit status of the usage error printed. The context's standard input holds its copy while
// the input is used.
std::variant<InputImage, int> loadSingleFile(CommandContext &context,
                                             const SingleFileCommand &typed);

#endif
