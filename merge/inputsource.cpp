#include "merge/inputsource.h"
#include "formats/sparseimage.h"

namespace {

class DecodedSource : public ImageSource
{
public:
    explicit DecodedSource(std::shared_ptr<const SparseImage> image)
        : image(std::move(image)), reader(*this->image)
    {
    }

    // Past the span the bytes read as 0xFF, as erased flash does: a sparse image's length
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
    qint64 position = 0;
};

} // namespace

std::unique_ptr<ImageSource> openImageSource(const QString &path,
                                             std::shared_ptr<const SparseImage> decoded,
                                             qint64 fileOffset)
{
    if (decoded)
        return std::make_unique<DecodedSource>(std::move(decoded));
    auto source = std::make_unique<FileSource>(path);
    return source->open() && source->seek(fileOffset) ? std::move(source) : nullptr;
}
