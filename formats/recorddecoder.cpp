#include "formats/recorddecoder.h"

#include <QFile>

namespace {

// How often a long file reports how far it has been read.
constexpr int ProgressLines = 1 << 14;

QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

DecodedImage refused(int lineNumber, const QString &why)
{
    return refusedImage(QStringLiteral("line %1: %2").arg(lineNumber).arg(why));
}

} // namespace

QString RecordDecoder::addData(quint64 address, const QByteArray &data)
{
    if (!data.isEmpty() && address + quint64(data.size()) - 1 > quint64(MaxAddress))
        return QString::asprintf("bytes from address 0x%08llX run past 0xFFFFFFFF",
                                 static_cast<unsigned long long>(address));
    if (!image->add(address, data.constData(), data.size()))
        return QString::asprintf("writes address 0x%08llX, which an earlier record wrote",
                                 static_cast<unsigned long long>(address));
    if (image->span() > MaxDecodedSpan)
        return QStringLiteral("the data spans more than %1 bytes").arg(MaxDecodedSpan);
    return QString();
}

DecodedImage RecordDecoder::decode(const QString &path, const Progress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusedImage(QStringLiteral("cannot be read: ") + file.errorString());
    int lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray line = withoutLineEnd(file.readLine());
        if (++lineNumber == 1 && line.startsWith(Utf8ByteOrderMark))
            line.remove(0, 3);
        if (file.error() != QFileDevice::NoError)
            return refusedImage(QStringLiteral("cannot be read: ") + file.errorString());
        if (line.isEmpty())
            continue;
        if (progress && lineNumber % ProgressLines == 0 && !progress(file.pos())) {
            DecodedImage cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        if (ended)
            return refused(lineNumber, QStringLiteral("a record after the end record"));
        const QString why = take(line);
        if (!why.isEmpty())
            return refused(lineNumber, why);
    }
    if (!ended && !completeWithoutEnd())
        return refused(lineNumber + 1, QStringLiteral("no end record (is the file cut short?)"));
    if (image->isEmpty())
        return refusedImage(QStringLiteral("holds no data records"));
    DecodedImage decoded;
    decoded.image = image;
    decoded.start = start;
    return decoded;
}
