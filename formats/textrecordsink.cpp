#include "formats/textrecordsink.h"
#include "io/platform.h"

#include <QFileDevice>

#include <cstring>

namespace {

constexpr int TextPiece = 1 << 20;
constexpr int LongestRecord = 2 * (TextRecordSink::MostRecordBytes + 8) + 8;
constexpr quint64 SegmentSize = 0x10000;
// The text is nearly three times the image; the disk starts on each such share of it while the
// rest is still being encoded, instead of all of it at the final sync.
constexpr qint64 WritebackPiece = qint64(8) << 20;

} // namespace

TextRecordSink::TextRecordSink(QIODevice &device, const SinkOptions &options)
    : firstAddress(options.firstAddress)
    , start(options.start)
    , recordBytes(options.recordBytes)
    , crlf(options.crlf)
    , device(device)
    , text(TextPiece + 2 * LongestRecord, Qt::Uninitialized)
    , address(options.firstAddress)
{
}

bool TextRecordSink::write(const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 done = 0; done < length;) {
        const quint64 inSegment = address % SegmentSize;
        const quint64 fits = qMin(recordBytes - inSegment % quint64(recordBytes),
                                  SegmentSize - inSegment);
        const int count = int(qMin(quint64(length - done), fits));
        appendRecord(address, bytes + done, count);
        noteWatched(address, bytes + done, count);
        address += quint64(count);
        done += count;
        if (used >= TextPiece && !writeText())
            return false;
    }
    return !failed;
}

void TextRecordSink::watch(qint64 from, qint64 to)
{
    watchFrom = firstAddress + quint64(from);
    watchTo = firstAddress + quint64(to);
}

void TextRecordSink::noteWatched(quint64 at, const unsigned char *data, int length)
{
    if (at < watchTo && at + quint64(length) > watchFrom)
        watched.append({ at, QByteArray(reinterpret_cast<const char *>(data), length),
                         written + used });
}

bool TextRecordSink::rewrite(const QByteArray &bytes)
{
    for (WatchedRecord &record : watched) {
        const quint64 from = qMax(record.address, watchFrom);
        const quint64 to = qMin(record.address + quint64(record.data.size()), watchTo);
        std::memcpy(record.data.data() + (from - record.address),
                    bytes.constData() + (from - watchFrom), size_t(to - from));
        used = 0;
        appendDataRecord(record.address,
                         reinterpret_cast<const unsigned char *>(record.data.constData()),
                         record.data.size());
        const qint64 at = record.textEnd - used;
        const bool rewritten = device.seek(at) && device.write(text.constData(), used) == used;
        used = 0;
        if (!rewritten)
            return false;
    }
    return true;
}

char *TextRecordSink::endLine(char *out) const
{
    if (crlf)
        *out++ = '\r';
    *out++ = '\n';
    return out;
}

bool TextRecordSink::finish()
{
    appendEnd();
    return writeText();
}

bool TextRecordSink::writeText()
{
    failed = failed || device.write(text.constData(), used) != used;
    written += used;
    sinceWriteback += used;
    used = 0;
    if (!failed && sinceWriteback >= WritebackPiece)
        startWritebackOfText();
    return !failed;
}

void TextRecordSink::startWritebackOfText()
{
    sinceWriteback = 0;
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file)
        return;
    failed = !file->flush();
    if (!failed)
        startWriteback(file->handle());
}
