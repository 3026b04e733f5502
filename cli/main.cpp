#include "io/platform.h"
#include "cli/commandcontext.h"
#include "cli/commandtable.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ignoreBrokenPipes();
    useBinaryStandardStreams();
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    const int status = runCommandLine(QCoreApplication::arguments());
    // Only now, with every temporary file gone, may the process end as a broken pipe ends it.
    return status == ExitBrokenPipe ? endAsBrokenPipe() : status;
}
