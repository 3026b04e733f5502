#ifndef IMAGESOURCE_H
#define IMAGESOURCE_H

#include "io/inputfile.h"

#include <QString>

// The bytes of one input image, read front to back: a raw file, or the decoded records of an
// image file with 0xFF in its holes.
class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // Reads exactly length bytes; false when the source has fewer.
    virtual bool read(char *data, qint64 length) = 0;
    // True when nothing follows the bytes read so far: a file that grew during the merge is not.
    virtual bool endsHere() = 0;
    // The errno of the read that failed; 0 when the source only had fewer bytes.
    virtual int error() const { return 0; }
};

// A regular file, read front to back.
class FileSource : public ImageSource
{
public:
    explicit FileSource(const QString &path) : file(path) { }
    // False for anything but a regular file, which is never opened: a FIFO or a device could
    // block or never end.
    bool open();
    bool read(char *data, qint64 length) override;
    bool seek(qint64 position) { return file.seek(position); }
    qint64 size() const { return file.size(); }
    bool endsHere() override { return file.size() == file.pos(); }
    int handle() const { return file.handle(); }
    int error() const override { return failure; }

private:
    InputFile file;
    int failure = 0;
};

#endif
