#include "formats/vmemsink.h"
#include "formats/hexdigits.h"
#include "formats/vmemdecoder.h"

#include <QIODevice>

namespace {

// The text is handed to the device in pieces of about this size.
constexpr int TextPiece = 1 << 20;

} // namespace

QString vmemSinkProblem(const SinkOptions &options)
{
    const int wordBytes = vmemOutputWordBytes(options);
    if (options.recordBytes % wordBytes == 0)
        return QString();
    return QStringLiteral("--record-bytes %1 cuts the %2-bit words of a VMEM OUT; give a "
                          "multiple of %3")
            .arg(options.recordBytes)
            .arg(8 * wordBytes)
            .arg(wordBytes);
}

int vmemOutputWordBytes(const SinkOptions &options)
{
    return vmemWordBytes(options.formatOptions, 1);
}

VmemSink::VmemSink(QIODevice &device, const SinkOptions &options)
    : device(device)
    , wordBytes(vmemOutputWordBytes(options))
    , recordBytes(options.recordBytes)
    , crlf(options.crlf)
{
    text.reserve(TextPiece + 64);
}

void VmemSink::endLine()
{
    if (crlf)
        text.append('\r');
    text.append('\n');
    onLine = 0;
}

void VmemSink::startRun()
{
    failed = failed || offset % wordBytes != 0 || recordBytes % wordBytes != 0;
    text.append('@');
    text.append(QByteArray::number(offset / wordBytes, 16).toUpper().rightJustified(8, '0'));
    endLine();
    inRun = true;
}

void VmemSink::endRun()
{
    if (!inRun)
        return;
    failed = failed || offset % wordBytes != 0;
    if (onLine > 0)
        endLine();
    inRun = false;
}

bool VmemSink::write(const char *data, qint64 length)
{
    for (qint64 i = 0; i < length; ++i) {
        if (!inRun)
            startRun();
        if (onLine > 0 && onLine % wordBytes == 0)
            text.append(' ');
        while (nextWatched < watched.size() && watched[nextWatched].end <= offset)
            ++nextWatched;
        if (nextWatched < watched.size() && watched[nextWatched].begin <= offset)
            places.append({ offset, handed + text.size() });
        char pair[2];
        putHexByte(pair, static_cast<unsigned char>(data[i]));
        text.append(pair, 2);
        ++onLine;
        ++offset;
        if (offset % recordBytes == 0)
            endLine();
        if (text.size() >= TextPiece && !writeText())
            return false;
    }
    return !failed;
}

void VmemSink::skip(qint64 length)
{
    if (length <= 0)
        return;
    endRun();
    offset += length;
}

bool VmemSink::finish()
{
    endRun();
    return writeText() && !failed;
}

void VmemSink::watch(const QVector<ByteRange> &ranges)
{
    watched = joinRanges(watched + ranges);
}

bool VmemSink::rewrite(const ByteRange &range, const QByteArray &bytes)
{
    for (const auto &[at, place] : places) {
        if (!range.contains(at))
            continue;
        char pair[2];
        putHexByte(pair, static_cast<unsigned char>(bytes[int(at - range.begin)]));
        if (!device.seek(place) || device.write(pair, 2) != 2)
            return false;
    }
    return true;
}

bool VmemSink::writeText()
{
    failed = failed || device.write(text) != text.size();
    handed += text.size();
    text.clear();
    return !failed;
}
