#include "io/platform.h"
#include "cli/commandtable.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ignoreBrokenPipes();
    useBinaryStandardStreams();
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    return runCommandLine(QCoreApplication::arguments());
}
