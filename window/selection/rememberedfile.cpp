#include "window/selection/rememberedfile.h"
#include "io/filehelpers.h"

#include <QDir>
#include <QStandardPaths>

QString rememberedDirsFile(const QString &executableDir)
{
    const QString name = QStringLiteral("bin_path.ini");
    if (canCreateFilesIn(executableDir))
        return QDir(executableDir).filePath(name);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir(config).filePath(name);
}
