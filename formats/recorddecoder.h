#ifndef RECORDDECODER_H
#define RECORDDECODER_H

#include "formats/sparseimage.h"

#include <QString>

#include <memory>

// A decoded hex or S-record file, or why it was refused ("line 12: wrong checksum").
struct DecodedImage
{
    std::shared_ptr<const SparseImage> image;
    QString error;
};

// What the Intel HEX and S-record readers share: the data records land in one sparse image,
// and a record after the end record is refused, since it usually means two files were joined.
class RecordDecoder
{
public:
    virtual ~RecordDecoder() = default;

    // Takes one line without its line end; returns why it is malformed, or an empty string.
    virtual QString take(const QByteArray &line) = 0;

    DecodedImage decode(const QString &path);

protected:
    QString addData(quint64 address, const QByteArray &data);
    void endHere() { ended = true; }

private:
    std::shared_ptr<SparseImage> image = std::make_shared<SparseImage>();
    bool ended = false;
};

#endif
