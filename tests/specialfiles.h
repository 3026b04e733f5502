#ifndef SPECIALFILES_H
#define SPECIALFILES_H

#include "testsupport.h"

#include <QDir>
#include <QLocalServer>

namespace TestSupport {

// Puts an input that is not a regular file at path: a FIFO, a socket that server listens on, or
// a directory. A character device cannot be made without root, so "chardev" is /dev/zero (which
// a careless merge once took as an empty image). Returns the path to use, empty on failure;
// kindMissingHere tells the kinds this system has not.
inline QString makeSpecialFile(const QString &kind, const QString &path, QLocalServer &server)
{
    if (kind == QLatin1String("directory"))
        return QDir().mkdir(path) ? path : QString();
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("chardev"))
        return QStringLiteral("/dev/zero");
    const bool made = kind == QLatin1String("fifo") ? makeFifo(path)
            : kind == QLatin1String("socket")       ? server.listen(path)
                                                     : false;
    return made ? path : QString();
#else
    Q_UNUSED(server);
    return QString();
#endif
}

} // namespace TestSupport

#endif
