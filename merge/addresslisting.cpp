#include "merge/addresslisting.h"
#include "io/filehelpers.h"
#include "io/numbertext.h"
#include "io/outputtarget.h"
#include "io/platform.h"

#include <QFileDevice>

QString addressLine(qint64 start, qint64 size)
{
    return QStringLiteral("{") + hexText(quint32(start), 8) + QStringLiteral(", ")
        + hexText(quint32(size), 8) + QStringLiteral("},//");
}

QString addressListing(const QVector<ImagePlacement> &images)
{
    QString text;
    for (int i = 0; i < images.size(); ++i) {
        const bool last = i > 0 && i == images.size() - 1;
        text += addressLine(images[i].start, images[i].size) + images[i].shownPath()
            + (last ? QStringLiteral(".") : QStringLiteral("\n"));
    }
    return text;
}

QString listingFileText(const QString &listing)
{
    QString text = listing;
    return text.replace(QLatin1Char('\n'), textLineEnd());
}

QString listingPathFor(const QString &outputPath)
{
    return directoryPrefix(outputPath) + ListingFileName;
}

ListingFile::ListingFile(const QString &path) : path(path) { }

ListingFile::~ListingFile() = default;

StreamStatus ListingFile::prepare(const QString &text)
{
    bytes = listingFileText(text).toUtf8();
    if (isSpecialFile(path))
        return StreamStatus::Ok;
    const StreamStatus written = write();
    return written == StreamStatus::Ok ? target->prepare() : written;
}

StreamStatus ListingFile::commit()
{
    if (!target) {
        const StreamStatus written = write();
        if (written != StreamStatus::Ok)
            return written;
    }
    return target->commit();
}

StreamStatus ListingFile::write()
{
    target = std::make_unique<OutputTarget>(path);
    if (!target->open())
        return failedCall(StreamStatus::TargetUnwritable);
    return target->device().write(bytes) == bytes.size() ? StreamStatus::Ok
                                                         : failedCall(StreamStatus::ShortWrite);
}
