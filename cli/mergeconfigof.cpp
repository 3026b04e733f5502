/*
 * Turns the parsed request into the planner's configuration: it splits each typed image into path,
 * format and placement, then adds the checksums and a reader for standard input.
 */
#include "cli/mergeconfigof.h"
#include "formats/imageformat.h"
#include "cli/standardinput.h"

#include <QFileInfo>

TypedImage typedImage(const QString &argument)
{
    const int at = argument.lastIndexOf(QLatin1Char('@'));
    // With no file of the whole name, "app.bin@0x1000" becomes "app.bin" and "0x1000".
    if (at < 0 || QFileInfo::exists(parseInputName(argument).path))
        return { argument, QString() };
    return { argument.left(at), argument.mid(at + 1) };
}

MergeConfig mergeConfigOf(const MergeRequest &request, StandardInput &standardInput)
{
    MergeConfig config = request.config;
    for (const QString &argument : request.images) {
        const TypedImage typed = typedImage(argument);
        const InputName name = parseInputName(typed.path);
        config.inputs.append({ name.path, name.format, std::nullopt, typed.at });
    }
    for (const ChecksumOption &checksum : request.checksums)
        config.checksums.append(checksum.checksum);
    // The lambda keeps a reference, so standardInput must outlive the returned config.
    config.standardInput = [&standardInput](ReadProblem *problem) {
        return standardInput.copy(problem);
    };
    return config;
}
