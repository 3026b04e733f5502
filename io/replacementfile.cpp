#include "io/replacementfile.h"
#include "io/filehelpers.h"
#include "io/platform.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QString temporaryNameFor(const QString &target)
{
    return target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QLatin1Char('0'));
}

} // namespace

ReplacementFile::ReplacementFile(const QString &target) : target(target)
{
    // A link stays a link: the file it leads to is the one replaced.
    const QFileInfo info(target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        this->target = info.canonicalFilePath();
}

ReplacementFile::~ReplacementFile()
{
    if (!committed && !fileName().isEmpty()) {
        close();
        // It took a read-only target's permissions, and Windows removes no read-only file.
        setPermissions(permissions() | WriteOwner);
        remove();
    }
}

bool ReplacementFile::open(OpenMode mode)
{
    const QFileInfo existing(target);
    // A few tries, in case another merge beside this one drew the same name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        setFileName(temporaryNameFor(target));
        if (QFile::open(mode | NewOnly)) {
            if (existing.exists() && !setPermissions(existing.permissions())) {
                const StreamStatus failed = failedCall(StreamStatus::TargetUnwritable);
                close();
                remove();
                setFileName(QString());
                errno = failed.error;
                return false;
            }
            return true;
        }
        if (error() != QFileDevice::OpenError || !exists())
            break;
    }
    setFileName(QString());
    return false;
}

StreamStatus ReplacementFile::commit()
{
    const StreamStatus closed = closeWritten(*this);
    if (closed != StreamStatus::Ok)
        return closed;
    if (!renameOver(fileName(), target))
        return failedCall(StreamStatus::TargetUnwritable);
    committed = true;
    return StreamStatus::Ok;
}
