#include "merge/inputsource.h"
#include "formats/sparseimage.h"

namespace {

class DecodedSource : public ImageSource
{
public:
    DecodedSource(std::shared_ptr<const SparseImage> image, quint8 fill, qint64 from)
        : image(std::move(image)), reader(*this->image, fill), position(from)
    {
    }

    // Past the span the bytes read as the fill, as erased flash does: a sparse image's length
    // field may reach beyond its last record. A text file changed since it was read fails.
    bool read(char *data, qint64 length) override
    {
        const bool complete = reader.read(position, data, length);
        position += length;
        return complete;
    }
    bool endsHere() override { return position >= image->span(); }
    int error() const override { return reader.error(); }

private:
    std::shared_ptr<const SparseImage> image;
    SparseImage::Reader reader;
    qint64 position;
};

} // namespace

std::unique_ptr<ImageSource> openImageSource(const QString &path,
                                             std::shared_ptr<const SparseImage> decoded,
                                             qint64 fileOffset, quint8 fill, qint64 from)
{
    if (decoded)
        return std::make_unique<DecodedSource>(std::move(decoded), fill, from);
    auto source = std::make_unique<FileSource>(path);
    return source->open() && source->seek(fileOffset + from) ? std::move(source) : nullptr;
}
