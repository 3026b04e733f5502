#ifndef TEXTRECORDSINK_H
#define TEXTRECORDSINK_H

#include "formats/addressedsink.h"
#include "formats/sinkoptions.h"

#include <QByteArray>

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
    void skip(qint64 length) override { address += quint64(length); }

protected:
    virtual void appendRecord(quint64 address, const unsigned char *data, int length) = 0;
    virtual void appendEnd() = 0;

    // Room for one record's text; advance() then counts what was put there.
    char *room() { return text.data() + used; }
    void advance(char *end) { used = int(end - text.constData()); }
    // Puts the line end after a record's text.
    char *endLine(char *out) const;

    const quint64 firstAddress;
    const std::optional<StartAddress> start; // written before the end when there is one
    const int recordBytes;
    const bool crlf;

private:
    bool writeText();
    void startWritebackOfText();

    QIODevice &device;
    QByteArray text;
    int used = 0;
    qint64 sinceWriteback = 0;
    quint64 address;
    bool failed = false;
};

#endif
