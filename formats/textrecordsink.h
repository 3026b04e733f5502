#ifndef TEXTRECORDSINK_H
#define TEXTRECORDSINK_H

#include "formats/addressedsink.h"
#include "formats/sinkoptions.h"

#include <QByteArray>
#include <QVector>

// Turns image bytes into text records of at most recordBytes each, each 64 KiB segment cut into
// records from its start, so that no record crosses a segment's boundary, and writes the text in
// large pieces.
class TextRecordSink : public AddressedSink
{
public:
    // The most data bytes a record of either format holds: Intel HEX's count byte.
    static constexpr int MostRecordBytes = 255;

    TextRecordSink(QIODevice &device, const SinkOptions &options);
    bool write(const char *data, qint64 length) override;
    bool finish() override;
    void skip(qint64 length) override;

    // Notes where the records that hold the offsets of ranges lie in the text, so that
    // rewrite() can write them again in place with other bytes there: a record keeps its length
    // whatever its bytes.
    void watch(const QVector<ByteRange> &ranges) override;
    // Writes the watched records that hold range again where they lie, with bytes there, once
    // the text is finished; the device must be a file that can seek.
    bool rewrite(const ByteRange &range, const QByteArray &bytes) override;

    // Makes this sink encode the part of an output from image offset offset on, for another
    // sink of the same options that writes its start and end: the records of a part that
    // starts a 64 KiB segment of addresses are those of the whole output. The watched records
    // of the part before are forgotten.
    void continueAt(qint64 offset);
    // Hands the records encoded so far to the device, a record the next bytes would go on
    // with as it is; false when the device refuses them.
    bool flushText();
    // Hands text that another sink encoded to the device, after what this one wrote, which
    // ended where a record ends; the records that encoder watched in that part, since its
    // continueAt(), become this sink's to rewrite.
    bool writeEncoded(const QByteArray &encoded, const TextRecordSink *encoder = nullptr);

protected:
    // Appends the record of length bytes at address, with what must come before it.
    virtual void appendRecord(quint64 address, const unsigned char *data, int length)
    {
        appendDataRecord(address, data, length);
    }
    virtual void appendDataRecord(quint64 address, const unsigned char *data, int length) = 0;
    // Appends what leads the records, if anything.
    virtual void appendStart() { }
    virtual void appendEnd() = 0;

    // Room for one record's text; advance() then counts what was put there.
    char *room() { return text.data() + used; }
    void advance(char *end) { used = int(end - text.constData()); }
    // Puts the line end after a record's text.
    char *endLine(char *out) const;
    // True when a record at address goes on from the record before it, or from where
    // continueAt() put this sink: a format that states an address only where one jumps asks.
    bool continuesRecords(quint64 at) const { return at == recordsEnd; }

    const quint64 firstAddress;
    const std::optional<StartAddress> start; // written before the end when there is one
    const int recordBytes;
    const bool crlf;

private:
    // A data record that holds watched bytes, and where its text ends.
    struct WatchedRecord
    {
        quint64 address;
        QByteArray data;
        qint64 textEnd;
    };

    bool writeText();
    bool put(const char *data, int length);
    void startWritebackOfText();
    void startOnce();
    void noteWatched(quint64 at, const unsigned char *data, int length);
    void appendAt(const unsigned char *data, int length);
    void appendPending();

    QIODevice &device;
    const int textBuffer;
    QByteArray text;
    int used = 0;
    qint64 written = 0; // the text handed to the device so far
    qint64 partStart = 0; // what was written when continueAt() started the part
    QVector<ByteRange> watchedRanges; // the watched addresses
    QVector<WatchedRecord> watched;
    qint64 sinceWriteback = 0;
    quint64 address; // of the next record
    quint64 recordsEnd = ~quint64(0); // where the records appended so far end; none yet
    unsigned char pending[MostRecordBytes]; // the start of that record, when it waits for more
    int pendingLength = 0;
    bool started = false; // appendStart() has been called
    bool failed = false;
};

#endif
