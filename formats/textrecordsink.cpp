#include "textrecordsink.h"

#include <QIODevice>

namespace {

constexpr int TextPiece = 1 << 20;
constexpr int LongestRecord = 2 * (TextRecordSink::RecordBytes + 8) + 8;

} // namespace

TextRecordSink::TextRecordSink(QIODevice &device, quint64 firstAddress)
    : firstAddress(firstAddress)
    , device(device)
    , text(TextPiece + 2 * LongestRecord, Qt::Uninitialized)
    , address(firstAddress)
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
    used = 0;
    return !failed;
}
