/*
 * Tells an image file's format from its name and its first bytes. detectFormat reads the head and
 * formatOfContent offers it to each format's sniff function in table order, the first match
 * winning. The text formats are recognised by running their record decoder on the first line that
 * isn't blank.
 */
#include "formats/formatdetection.h"
#include "formats/intelhexdecoder.h"
#include "formats/srecorddecoder.h"
#include "formats/textlines.h"

#include <QFile>

namespace {

QByteArray firstLineOf(QByteArray head)
{
    if (head.startsWith(Utf8ByteOrderMark))
        head.remove(0, 3);
    for (const QByteArray &line : head.split('\n')) {
        int length = line.size();
        while (length > 0 && isLinePadding(line[length - 1]))
            --length;
        if (length > 0)
            return line.left(length);
    }
    return QByteArray();
}

} // namespace

bool isElfHead(const QByteArray &head)
{
    // The literal is split because E is a hexadecimal digit and would otherwise join the \x7F
    // escape.
    return head.startsWith("\x7F" "ELF");
}

// A line cut at the end of what was read fails as a record and leaves the file raw.
bool isIntelHexHead(const QByteArray &head)
{
    const QByteArray line = firstLineOf(head);
    return line.startsWith(':') && IntelHexDecoder().take(line).isNone();
}

bool isSRecordHead(const QByteArray &head)
{
    const QByteArray line = firstLineOf(head);
    // The size test guards line[1].
    return line.size() > 1 && (line[0] == 'S' || line[0] == 's') && line[1] >= '0'
            && line[1] <= '9' && SRecordDecoder().take(line).isNone();
}

std::optional<ImageFormat> formatOfContent(const QByteArray &head)
{
    for (const FormatInfo &info : imageFormats()) {
        if (info.sniff && info.sniff(head))
            return info.format;
    }
    return std::nullopt;
}

std::optional<ImageFormat> detectFormat(const QString &path)
{
    const ImageFormat named = formatOfPath(path);
    if (formatInfo(named).traits.nameDecides)
        return named;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray head(int(DetectionLength), Qt::Uninitialized);
    const qint64 got = file.read(head.data(), DetectionLength);
    // Only a failure is negative; an empty file gives 0 and goes on with an empty head.
    if (got < 0)
        return std::nullopt;
    head.resize(int(got));
    return formatOfContent(head).value_or(formatOfPath(path));
}
