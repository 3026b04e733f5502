#include "window/mainwindow.h"

#include "window/selection/rememberedfile.h"

#include <QCoreApplication>
#include <QSettings>

void MainWindow::loadRememberedDirs()
{
    settings = new QSettings(rememberedDirsFile(QCoreApplication::applicationDirPath()),
                             QSettings::IniFormat, this);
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
