/*
 * Keeps three directory paths between runs in bin_path.ini beside the executable. Loading creates
 * the settings object that saving writes through, so it must run first.
 */
#include "mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

void MainWindow::loadRememberedDirs()
{
    const QString iniPath =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bin_path.ini"));
    settings = new QSettings(iniPath, QSettings::IniFormat, this);
    // Set before the first value is read, so that non-ASCII paths decode as UTF-8.
    settings->setIniCodec("UTF-8");
    firstDir = settings->value(QStringLiteral("/set/FirstPath"), QString()).toString();
    secondDir = settings->value(QStringLiteral("/set/SecondPath"), QString()).toString();
    saveDir = settings->value(QStringLiteral("/set/Path"), QString()).toString();
}

void MainWindow::saveRememberedDirs()
{
    settings->setValue(QStringLiteral("/set/FirstPath"), firstDir);
    settings->setValue(QStringLiteral("/set/SecondPath"), secondDir);
    settings->setValue(QStringLiteral("/set/Path"), saveDir);
    settings->sync();
}
