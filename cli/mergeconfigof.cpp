#include "cli/mergeconfigof.h"
#include "cli/standardinput.h"

#include <QFileInfo>

TypedImage typedImage(const QString &argument)
{
    const int at = argument.lastIndexOf(QLatin1Char('@'));
    if (at < 0 || QFileInfo::exists(parseInputName(argument).path))
        return { argument, QString() };
    return { argument.left(at), argument.mid(at + 1) };
}

MergeConfig mergeConfigOf(const MergeRequest &request, StandardInput &standardInput)
{
    MergeConfig config;
    for (const QString &argument : request.images) {
        const TypedImage typed = typedImage(argument);
        const InputName name = parseInputName(typed.path);
        config.inputs.append({ name.path, name.format, std::nullopt, typed.at });
    }
    MergeOutputConfig &output = config.output;
    output.path = request.check ? QString() : request.output;
    output.format = request.format;
    output.start = request.start;
    output.recordBytes = request.recordBytes;
    output.addressBytes = request.sRecordAddressBytes;
    output.crlf = request.crlf;
    output.sparse = request.sparse;
    output.align = request.align;
    output.byteSwap = request.byteSwap;
    config.checkOnly = request.check;
    config.base = request.base;
    config.padTo = request.padTo;
    config.flashSize = request.flashSize;
    config.fill = quint8(request.fill.value_or(0xFF));
    config.header = request.header;
    config.filter = request.filter;
    config.layoutPath = request.layoutPath;
    config.espIdf = request.espIdf;
    config.overlap = request.overlap;
    for (const ChecksumOption &checksum : request.checksums)
        config.checksums.append(checksum.checksum);
    config.forceChecksum = request.forceChecksum;
    config.uf2Family = request.uf2Family;
    config.formatOptions = request.formatOptions;
    config.standardInput = [&standardInput](ReadProblem *problem) {
        return standardInput.copy(problem);
    };
    return config;
}
