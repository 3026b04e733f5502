#include "io/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#endif

namespace {

volatile std::sig_atomic_t interrupted = 0;

void raiseFlag(int)
{
    interrupted = 1;
}

#ifdef Q_OS_WIN
// Windows' system error codes travel in errno above every C runtime value, so that the words
// for them come from the system (errorText) and not from the runtime's short list.
constexpr int SystemErrorBase = 0x10000;

// Sets errno from the calling thread's last system error, keeping a full disk a full disk.
void takeSystemError()
{
    const DWORD code = GetLastError();
    errno = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                       : int(SystemErrorBase + code);
}

// The form every Win32 call here is given a path in.
QString longPathForm(const QString &path)
{
    return extendedLengthPath(
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

HANDLE systemHandle(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Ctrl-C and Ctrl-Break raise the flag. Closing the console ends the process as soon as the
// handler returns, so there it waits a little for the merge to discard its temporary files;
// the process ends sooner when the merge is done.
BOOL WINAPI consoleEvent(DWORD event)
{
    interrupted = 1;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4000);
    return TRUE;
}

// A rename is held up by a program that has the file open without sharing it (a virus scanner
// reading the new file, an editor holding the old one); it lets go within moments.
bool heldByAnotherProgram(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION
        || code == ERROR_ACCESS_DENIED;
}

// Windows refuses to rename over a file that is open anywhere with "access denied", the words
// of a missing right too. Only a file in use refuses to be opened for itself alone.
DWORD renameRefusal(const std::wstring &target, DWORD code)
{
    if (code != ERROR_ACCESS_DENIED)
        return code;
    const HANDLE alone = CreateFileW(target.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (alone != INVALID_HANDLE_VALUE) {
        CloseHandle(alone);
        return code;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : code;
}
#endif

} // namespace

bool isTerminal(int fd)
{
#if defined(Q_OS_UNIX)
    return ::isatty(fd) == 1;
#elif defined(Q_OS_WIN)
    // _isatty is true for the NUL device as well; only a console has a console mode.
    DWORD mode;
    const HANDLE handle = systemHandle(fd);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

void catchInterrupts()
{
    std::signal(SIGINT, raiseFlag);
    std::signal(SIGTERM, raiseFlag);
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleEvent, TRUE);
#endif
}

bool interruptRequested()
{
    return interrupted != 0;
}

void ignoreBrokenPipes()
{
    // Windows has no such signal: a write to a closed pipe fails with an error by itself.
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
#elif defined(Q_OS_WIN)
    // A write to a pipe fails only once its reader has gone; the C runtime then says EINVAL.
    return GetFileType(systemHandle(fd)) == FILE_TYPE_PIPE;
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
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
#elif defined(Q_OS_WIN)
    // Binary: the runtime's text mode would turn every 0x0D 0x0A into 0x0A and stop at 0x1A.
    const std::wstring name = longPathForm(path).toStdWString();
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        errno = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT
                : code == ERROR_ACCESS_DENIED                                ? EACCES
                                                                             : int(SystemErrorBase + code);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
#else
    Q_UNUSED(path);
    return NoDescriptors;
#endif
}

void closeOnce(int fd)
{
#if defined(Q_OS_UNIX)
    ::close(fd);
#elif defined(Q_OS_WIN)
    _close(fd);
#else
    Q_UNUSED(fd);
#endif
}

bool writeAt(int fd, const char *data, qint64 length, qint64 offset)
{
#if defined(Q_OS_UNIX)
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
#elif defined(Q_OS_WIN)
    // The offset travels with the call, so threads never share a file pointer. Windows moves
    // the pointer as well, which no caller of this function relies on.
    const HANDLE handle = systemHandle(fd);
    while (length > 0) {
        OVERLAPPED at = {};
        at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        const DWORD piece = DWORD(qMin<qint64>(length, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, piece, &written, &at)) {
            takeSystemError();
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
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

bool isRegularFile(int fd)
{
#if defined(Q_OS_UNIX)
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
#elif defined(Q_OS_WIN)
    const HANDLE handle = systemHandle(fd);
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

void startWriteback(int fd)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    // Windows writes back by itself; there is no call to hurry it without waiting.
    Q_UNUSED(fd);
#endif
}

bool syncToDisk(int fd)
{
#if defined(Q_OS_UNIX)
    int synced;
    do
        synced = ::fdatasync(fd);
    while (synced != 0 && errno == EINTR);
    return synced == 0;
#elif defined(Q_OS_WIN)
    if (FlushFileBuffers(systemHandle(fd)))
        return true;
    takeSystemError();
    return false;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

bool syncDirectory(const QString &directory)
{
#ifdef Q_OS_LINUX
    const QByteArray name = QFile::encodeName(directory);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    const int error = errno;
    // Nothing was written through this descriptor, so its close can lose nothing.
    closeOnce(fd);
    errno = error;
    return synced == 0;
#else
    // On Windows the rename itself is written through (renameOver); a directory cannot be synced.
    Q_UNUSED(directory);
    return true;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#if defined(Q_OS_UNIX)
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int renamed;
    do
        renamed = ::rename(source.constData(), target.constData());
    while (renamed != 0 && errno == EINTR);
    return renamed == 0;
#elif defined(Q_OS_WIN)
    // Write-through: the rename is on the disk when the call returns, as a synced directory is
    // after a POSIX rename.
    const std::wstring source = longPathForm(from).toStdWString();
    const std::wstring target = longPathForm(to).toStdWString();
    constexpr int Attempts = 20;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if (!heldByAnotherProgram(code) || attempt == Attempts) {
            // A sharing violation says that the file is in use.
            errno = int(SystemErrorBase + renameRefusal(target, code));
            return false;
        }
        Sleep(100);
    }
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
#endif
}

bool isSameFile(const QString &first, const QString &second)
{
#if defined(Q_OS_UNIX)
    struct stat one, other;
    return ::stat(QFile::encodeName(first).constData(), &one) == 0
        && ::stat(QFile::encodeName(second).constData(), &other) == 0 && one.st_dev == other.st_dev
        && one.st_ino == other.st_ino;
#elif defined(Q_OS_WIN)
    // Case, slashes, ".\" and short 8.3 names all spell the same volume and file index.
    const auto identity = [](const QString &path, BY_HANDLE_FILE_INFORMATION *info) {
        const std::wstring name = longPathForm(path).toStdWString();
        const HANDLE handle = CreateFileW(name.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(handle, info) != 0;
        CloseHandle(handle);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION one, other;
    return identity(first, &one) && identity(second, &other)
        && one.dwVolumeSerialNumber == other.dwVolumeSerialNumber
        && one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
#else
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
#endif
}

QString extendedLengthPath(const QString &windowsPath)
{
    // Win32 calls refuse paths of 260 characters or more unless they carry this prefix, which
    // also turns off their parsing of "." and "..": the path must be absolute and clean.
    const QString plain = QStringLiteral("\\\\?\\");
    if (windowsPath.startsWith(plain))
        return windowsPath;
    if (windowsPath.startsWith(QLatin1String("\\\\")))
        return plain + QStringLiteral("UNC\\") + windowsPath.mid(2);
    const bool drive = windowsPath.size() >= 3 && windowsPath.at(0).isLetter()
        && windowsPath.at(1) == QLatin1Char(':') && windowsPath.at(2) == QLatin1Char('\\');
    return drive ? plain + windowsPath : windowsPath;
}

QString windowsDevicePath(const QString &path)
{
    const QString name = path.mid(qMax(path.lastIndexOf(QLatin1Char('/')),
                                       path.lastIndexOf(QLatin1Char('\\')))
                                  + 1);
    // Windows drops an extension and trailing blanks from such a name: "nul.txt" is NUL too.
    const QString base = name.left(name.indexOf(QLatin1Char('.'))).trimmed().toUpper();
    static const QRegularExpression devices(
            QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"));
    // Qt opens every other path in its \\?\ form, where NUL is a name like any other.
    return devices.match(base).hasMatch() ? QStringLiteral("\\\\.\\") + base : QString();
}

QString reservedDevicePath(const QString &path)
{
#ifdef Q_OS_WIN
    return windowsDevicePath(path);
#else
    Q_UNUSED(path)
    return QString();
#endif
}

QString textLineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString errorText(int error)
{
#ifdef Q_OS_WIN
    if (error >= SystemErrorBase) {
        wchar_t *words = nullptr;
        const DWORD length = FormatMessageW(
                FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                        | FORMAT_MESSAGE_IGNORE_INSERTS,
                nullptr, DWORD(error - SystemErrorBase), 0, reinterpret_cast<wchar_t *>(&words), 0,
                nullptr);
        QString text = length ? QString::fromWCharArray(words, int(length)).trimmed()
                              : QStringLiteral("system error %1").arg(error - SystemErrorBase);
        LocalFree(words);
        // The system ends its sentences with a full stop; ours go on after the reason.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
#endif
    return QString::fromLocal8Bit(std::strerror(error));
}

void useBinaryStandardStreams()
{
#ifdef Q_OS_WIN
    // The runtime opens them in text mode, which would write every 0x0A of an image as
    // 0x0D 0x0A and read 0x1A as the end.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool writeToConsole(FILE *stream, const QByteArray &utf8)
{
#ifdef Q_OS_WIN
    const HANDLE handle = systemHandle(_fileno(stream));
    DWORD mode;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    // The console's code page (936 on a Chinese desktop) would garble UTF-8; it takes UTF-16.
    std::fflush(stream);
    const std::wstring text = QString::fromUtf8(utf8).toStdWString();
    DWORD written = 0;
    return WriteConsoleW(handle, text.data(), DWORD(text.size()), &written, nullptr) != 0;
#else
    Q_UNUSED(stream);
    Q_UNUSED(utf8);
    return false;
#endif
}
