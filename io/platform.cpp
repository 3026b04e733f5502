#include "io/platform.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t interrupted = 0;

void raiseFlag(int)
{
    interrupted = 1;
}

} // namespace

bool isTerminal(int fd)
{
#ifdef Q_OS_UNIX
    return ::isatty(fd) == 1;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

void catchInterrupts()
{
    std::signal(SIGINT, raiseFlag);
    std::signal(SIGTERM, raiseFlag);
}

bool interruptRequested()
{
    return interrupted != 0;
}

void ignoreBrokenPipes()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool isBrokenPipe(int fd)
{
#ifdef Q_OS_UNIX
    // The write end of a pipe without a reader polls as an error; a file or a terminal never
    // does.
    pollfd end { fd, POLLOUT, 0 };
    return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

int endAsBrokenPipe()
{
#if defined(Q_OS_UNIX) && defined(SIGPIPE)
    std::fflush(nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    std::raise(SIGPIPE);
    return 128 + SIGPIPE;
#else
    return 1;
#endif
}

qint64 copyInKernel(int in, int out, qint64 length)
{
#ifdef Q_OS_LINUX
    for (;;) {
        const qint64 copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(length), 0);
        if (copied >= 0)
            return copied;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return KernelCopyUnsupported;
        if (errno != EINTR)
            return KernelCopyFailed;
    }
#else
    Q_UNUSED(in);
    Q_UNUSED(out);
    Q_UNUSED(length);
    return KernelCopyUnsupported;
#endif
}

int openForReading(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
#else
    Q_UNUSED(path);
    return NoDescriptors;
#endif
}

void closeOnce(int fd)
{
#ifdef Q_OS_UNIX
    ::close(fd);
#else
    Q_UNUSED(fd);
#endif
}

bool writeAt(int fd, const char *data, qint64 length, qint64 offset)
{
#ifdef Q_OS_UNIX
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(length), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno; a full file system is what it means.
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        data += written;
        length -= written;
        offset += written;
    }
    return true;
#else
    Q_UNUSED(fd);
    Q_UNUSED(data);
    Q_UNUSED(offset);
    return length == 0;
#endif
}

QString descriptorPath(int fd)
{
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    return QFileInfo::exists(path) ? path : QString();
}

void startWriteback(int fd)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
#endif
}

bool syncToDisk(int fd)
{
#ifdef Q_OS_UNIX
    int synced;
    do
        synced = ::fdatasync(fd);
    while (synced != 0 && errno == EINTR);
    return synced == 0;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int renamed;
    do
        renamed = ::rename(source.constData(), target.constData());
    while (renamed != 0 && errno == EINTR);
    return renamed == 0;
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
#endif
}
