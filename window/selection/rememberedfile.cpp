#include "window/selection/rememberedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString rememberedDirsFile(const QString &executableDir)
{
    const QString name = QStringLiteral("bin_path.ini");
    if (QFileInfo(executableDir).isWritable())
        return QDir(executableDir).filePath(name);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir(config).filePath(name);
}
