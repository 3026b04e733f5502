/*
 * Turns a path into an input ready for merging, or into the reason it cannot be used. Loading
 * rules out unusable files first, then settles the format, and decodes only where the format has a
 * decoder. After a successful load a null decoded image therefore means raw, which is how the
 * address ranges are chosen.
 */
#include "merge/inputimage.h"
#include "io/filehelpers.h"
#include "io/platform.h"
#include "formats/formatdetection.h"
#include "formats/sparseimage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

ReadProblem fileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return readProblem(ReadProblemCode::NoSuchFile);
    // A directory is not a regular file either, so this test has to come before the next for the
    // more specific problem to be reported.
    if (info.isDir())
        return readProblem(ReadProblemCode::IsDirectory);
    if (!isRegularFile(path))
        return readProblem(ReadProblemCode::NotRegularFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return readProblem(ReadProblemCode::CannotRead, { file.errorString() });
    return {};
}

InputImage loadInput(const QString &path, std::optional<ImageFormat> forced, const QString &label,
                     const DecodeOptions &options)
{
    InputImage input;
    input.path = QFileInfo(path).absoluteFilePath();
    input.label = label;
    input.name = label.isEmpty() ? path : label;
    input.problem = fileProblem(path);
    if (!input.problem.isNone()) {
        input.unreadable = true;
        return input;
    }
    const std::optional<ImageFormat> format = forced ? forced : detectFormat(path);
    if (!format) {
        // errno is read right after detection, before another call can overwrite it.
        input.problem = readProblem(ReadProblemCode::CannotRead, { errorText(errno) });
        input.unreadable = true;
        return input;
    }
    input.format = *format;
    // A raw image has nothing to decode: it is streamed as it is.
    if (!formatInfo(input.format).decode) {
        input.size = QFileInfo(path).size();
        return input;
    }
    const DecodedImage decoded = decodeImageFile(input.format, path, options);
    // A cancelled load leaves problem at none and decoded null, just as a raw input does, so
    // callers must test cancelled first.
    input.cancelled = decoded.cancelled;
    if (input.cancelled)
        return input;
    if (!decoded.problem.isNone()) {
        input.problem = decoded.problem;
        input.unreadable = decoded.unreadable;
        return input;
    }
    input.decoded = decoded.image;
    input.size = decoded.image->span();
    input.start = decoded.start;
    input.uf2Family = decoded.uf2Family;
    input.uf2Skipped = decoded.uf2Skipped;
    input.rewritten = decoded.rewritten;
    input.afterEndLine = decoded.afterEndLine;
    input.otherStart = decoded.otherStart;
    return input;
}

QVector<ByteRange> dataRanges(const InputImage &input)
{
    if (!input.decoded)
        return { { 0, input.size } };
    // Records in address order; those that follow each other make one range.
    QVector<ByteRange> ranges;
    for (const ImageRun &run : input.decoded->runList()) {
        const ByteRange range { qint64(run.address), qint64(run.end()) };
        // Runs 0 to 16 and 16 to 32 give one range, 0 to 32; a run from 40 starts another. Taking
        // the larger end keeps a run that lies inside the last range from shortening it.
        if (!ranges.isEmpty() && range.begin <= ranges.last().end)
            ranges.last().end = qMax(ranges.last().end, range.end);
        else if (!range.isEmpty())
            ranges.append(range);
    }
    return ranges;
}
