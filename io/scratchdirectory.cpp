#include "io/scratchdirectory.h"
#include "io/filehelpers.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// Started from a desktop menu the start directory is the home directory, which has no temp/.
QString usableDirectory(const QString &startDirectory)
{
    const QString local = startDirectory + QStringLiteral("/temp");
    if (canCreateFilesIn(local))
        return local;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString cached = cache + QStringLiteral("/temp");
    QDir().mkpath(cached);
    return canCreateFilesIn(cached) ? cached : QString();
}

} // namespace

ScratchDirectory::ScratchDirectory() = default;

ScratchDirectory::~ScratchDirectory() = default;

bool ScratchDirectory::acquire(const QString &startDirectory)
{
    release();
    directory = usableDirectory(startDirectory);
    if (directory.isEmpty())
        return false;
    lock = std::make_unique<QLockFile>(directory + QStringLiteral("/quorvel.lock"));
    if (lock->tryLock(0))
        return true;
    lock.reset();
    directory.clear();
    return false;
}

void ScratchDirectory::release()
{
    lock.reset();
    directory.clear();
}
