#ifndef INPUTOPTIONS_H
#define INPUTOPTIONS_H

#include "cli/commandcontext.h"
#include "formats/formatoptions.h"

#include <QCommandLineOption>
#include <QList>

#include <optional>

class QCommandLineParser;
struct InputImage;

// The formats' own options, as the format table declares them, for every command that reads
// or writes images.
QList<QCommandLineOption> formatOwnOptions();

// The values given of the formats' own options; empty, after a usage error naming the choices
// was printed for command, when one is not among them.
std::optional<FormatOptionValues> takeFormatOptions(CommandContext &context,
                                                    const QCommandLineParser &parser,
                                                    const QString &command);

// --byte-swap N, described by help.
QCommandLineOption byteSwapOption(const QString &help);

// The word size --byte-swap gives: 1 without it; empty, after a usage error was printed for
// command, when it is not 2, 4 or 8.
std::optional<int> takeByteSwap(CommandContext &context, const QCommandLineParser &parser,
                                const QCommandLineOption &option, const QString &command);

// Turns *input into the image it was before merge --byte-swap reversed its words of
// wordBytes bytes, when wordBytes is more than 1; the exit status, after the refusal was
// printed for command, when it cannot.
std::optional<int> swapInputBack(CommandContext &context, const QString &command,
                                 InputImage *input, int wordBytes);

#endif
