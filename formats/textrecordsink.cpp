/*
 * Cuts a stream of bytes into records by address, gathers their text and hands it to the device in
 * large pieces. write() encodes a full record at once and holds a partial one in pending until
 * later data, a skip, a flush or finish() completes or ends it. written plus used is the place in
 * the output where the next text goes; watched records keep that place, so that rewrite() can
 * encode them again over their old text. finish() comes last, as it appends the termination.
 */
#include "formats/textrecordsink.h"
#include "io/platform.h"

#include <QFileDevice>

#include <cstring>

namespace {

// Two digits a byte, with room to spare: an S3 line takes 2 * (data + 6) + 4 characters with CR
// LF.
constexpr int LongestRecord = 2 * (TextRecordSink::MostRecordBytes + 8) + 8;
constexpr quint64 SegmentSize = 0x10000;
// The text is nearly three times the image; the disk starts on each such share of it while the
// rest is still being encoded, instead of all of it at the final sync.
constexpr qint64 WritebackPiece = qint64(8) << 20;

} // namespace

// The buffer exceeds textBuffer by two of the longest records, because write() checks the limit
// only after a record has been appended.
TextRecordSink::TextRecordSink(QIODevice &device, const SinkOptions &options)
    : firstAddress(options.firstAddress)
    , start(options.start)
    , recordBytes(options.recordBytes)
    , crlf(options.crlf)
    , device(device)
    , textBuffer(options.textBuffer)
    , text(options.textBuffer + 2 * LongestRecord, Qt::Uninitialized)
    , address(options.firstAddress)
{
}

void TextRecordSink::startOnce()
{
    if (!started)
        appendStart();
    started = true;
}

void TextRecordSink::continueAt(qint64 offset)
{
    // A part that continues an output must not repeat the header. partStart marks where its text
    // begins, for writeEncoded() to move the watched places by.
    started = true;
    address = firstAddress + quint64(offset);
    recordsEnd = address;
    watched.clear();
    partStart = written + used;
}

bool TextRecordSink::write(const char *data, qint64 length)
{
    startOnce();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 done = 0; done < length;) {
        const quint64 inSegment = address % SegmentSize;
        // address stays at the start of the pending record, so what is pending is taken off. With
        // 16-byte records, address 0x1008 and 3 bytes pending, 5 more fit. The second term ends a
        // record at a 64 KiB boundary even when recordBytes does not divide it.
        const int room = int(qMin(recordBytes - inSegment % quint64(recordBytes),
                                  SegmentSize - inSegment))
                - pendingLength;
        const int count = int(qMin<qint64>(length - done, room));
        if (pendingLength == 0 && count == room) {
            appendAt(bytes + done, count);
        } else {
            // A record that the next piece goes on with waits for it, so that records are cut
            // where the addresses say, not where the pieces end.
            std::memcpy(pending + pendingLength, bytes + done, size_t(count));
            pendingLength += count;
            if (count == room)
                appendPending();
        }
        done += count;
        if (used >= textBuffer && !writeText())
            return false;
    }
    return !failed;
}

void TextRecordSink::appendAt(const unsigned char *data, int length)
{
    appendRecord(address, data, length);
    // This must follow the encoding, as it takes the current end of the text for the end of the
    // record.
    noteWatched(address, data, length);
    address += quint64(length);
    recordsEnd = address;
}

void TextRecordSink::appendPending()
{
    const int length = pendingLength;
    pendingLength = 0;
    if (length > 0)
        appendAt(pending, length);
}

void TextRecordSink::skip(qint64 length)
{
    // Pending bytes belong before the gap, so they go out as a short record before address moves.
    appendPending();
    address += quint64(length);
}

bool TextRecordSink::flushText()
{
    appendPending();
    return writeText();
}

void TextRecordSink::watch(const QVector<ByteRange> &ranges)
{
    // The ranges come as offsets from the first address and are kept as addresses. Only records
    // appended from now on are compared with them.
    for (const ByteRange &range : ranges)
        watchedRanges.append(range.shifted(qint64(firstAddress)));
}

void TextRecordSink::noteWatched(quint64 at, const unsigned char *data, int length)
{
    const ByteRange record { qint64(at), qint64(at) + length };
    for (const ByteRange &range : watchedRanges) {
        if (range.overlaps(record)) {
            watched.append({ at, QByteArray(reinterpret_cast<const char *>(data), length),
                             written + used });
            // One match is enough; going on would note a record twice when two ranges touch it.
            return;
        }
    }
}

bool TextRecordSink::rewrite(const ByteRange &offsets, const QByteArray &bytes)
{
    const ByteRange range = offsets.shifted(qint64(firstAddress));
    for (WatchedRecord &record : watched) {
        const ByteRange part = range.intersected(
                { qint64(record.address), qint64(record.address) + record.data.size() });
        if (part.isEmpty())
            continue;
        // The record's own data is changed, so a second rewrite of the same record builds on the
        // first.
        std::memcpy(record.data.data() + (part.begin - qint64(record.address)),
                    bytes.constData() + (part.begin - range.begin), size_t(part.size()));
        // The text buffer serves as scratch space here and loses what it held, so the text must
        // have been written out before.
        used = 0;
        appendDataRecord(record.address,
                         reinterpret_cast<const unsigned char *>(record.data.constData()),
                         record.data.size());
        // The same address and data length give text of the same length, which covers the old line
        // exactly: 47 characters that end at 1000 start at 953.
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
    startOnce();
    appendPending();
    appendEnd();
    return writeText();
}

bool TextRecordSink::writeText()
{
    const bool written = put(text.constData(), used);
    // The text is dropped even when the write failed; failed stays set, so later calls return
    // false and write nothing more.
    used = 0;
    return written;
}

bool TextRecordSink::writeEncoded(const QByteArray &encoded, const TextRecordSink *encoder)
{
    // This sink's own text goes first, so that written is the place where the encoded part will
    // start. Places are moved before put() advances it: with partStart 40 and written 1000, a
    // textEnd of 87 becomes 1047.
    if (!writeText())
        return false;
    if (encoder) {
        for (const WatchedRecord &record : encoder->watched)
            watched.append({ record.address, record.data,
                             written + (record.textEnd - encoder->partStart) });
    }
    return put(encoded.constData(), encoded.size());
}

bool TextRecordSink::put(const char *data, int length)
{
    failed = failed || device.write(data, length) != length;
    written += length;
    sinceWriteback += length;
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
    // Text still in the file object's buffer has to reach the handle before its writeback can
    // start. A device that is not a file has left already.
    failed = !file->flush();
    if (!failed)
        startWriteback(file->handle());
}
