#include "addresslisting.h"
#include "filehelpers.h"

#include <QSaveFile>
#include <QTextStream>

QString addressLine(qint64 start, qint64 size)
{
    return QStringLiteral("{") + hex8(static_cast<qint32>(start)) + QStringLiteral(", ")
        + hex8(static_cast<qint32>(size)) + QStringLiteral("},//");
}

QString addressListing(const QVector<ImagePlacement> &images)
{
    QString text;
    for (int i = 0; i < images.size(); ++i) {
        const bool last = i > 0 && i == images.size() - 1;
        text += addressLine(images[i].start, images[i].size) + images[i].path
            + (last ? QStringLiteral(".") : QStringLiteral("\n"));
    }
    return text;
}

QString listingPathFor(const QString &outputPath)
{
    return directoryPrefix(outputPath) + ListingFileName;
}

bool writeTextAtomically(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.commit();
}
