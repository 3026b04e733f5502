#include "merge/addresslisting.h"
#include "io/filehelpers.h"
#include "io/numbertext.h"
#include "io/outputtarget.h"

#include <QFileDevice>
#include <QTextStream>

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

QString listingPathFor(const QString &outputPath)
{
    return directoryPrefix(outputPath) + ListingFileName;
}

bool writeListingText(const QString &path, const QString &text)
{
    OutputTarget target(path);
    if (!target.open())
        return false;
    QTextStream stream(&target.device());
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && target.commit() == StreamStatus::Ok;
}
