#ifndef IMAGESINK_H
#define IMAGESINK_H

#include <QtGlobal>

class QIODevice;

// Where the bytes of an image go, piece by piece and in order: a raw file, or an encoder that
// turns them into hex or S-records.
class ImageSink
{
public:
    virtual ~ImageSink() = default;
    virtual bool write(const char *data, qint64 length) = 0;
    // Writes what must follow the last byte (an end record); false when that write fails.
    virtual bool finish() { return true; }
};

class RawSink : public ImageSink
{
public:
    explicit RawSink(QIODevice &device) : device(device) { }
    bool write(const char *data, qint64 length) override;

private:
    QIODevice &device;
};

#endif
