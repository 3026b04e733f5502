#include "formats/textrecordsink.h"
#include "io/platform.h"

#include <QFileDevice>

namespace {

constexpr int TextPiece = 1 << 20;
constexpr int LongestRecord = 2 * (TextRecordSink::RecordBytes + 8) + 8;
// The text is nearly three times the image; the disk starts on each such share of it while the
// rest is still being encoded, instead of all of it at the final sync.
constexpr qint64 WritebackPiece = qint64(8) << 20;

} // namespace

TextRecordSink::TextRecordSink(QIODevice &device, const SinkOptions &options)
    : firstAddress(options.firstAddress)
    , start(options.start)
    , device(device)
    , text(TextPiece + 2 * LongestRecord, Qt::Uninitialized)
    , address(options.firstAddress)
{
}

bool TextRecordSink::write(const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 done = 0; done < length;) {
        const int count = int(qMin<qint64>(length - done, RecordBytes - address % RecordBytes));
        appendRecord(address, bytes + done, count);
        address += quint64(count);
        done += count;
        if (used >= TextPiece && !writeText())
            return false;
    }
    return !failed;
}

bool TextRecordSink::finish()
{
    appendEnd();
    return writeText();
}

bool TextRecordSink::writeText()
{
    failed = failed || device.write(text.constData(), used) != used;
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
