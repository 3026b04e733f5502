#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVector>
#include <QtEndian>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

// Expected values are worked out here from first principles, never with the code under test.
namespace TestSupport {

inline QByteArray pattern(qint64 size, quint8 seed)
{
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Bit by bit, reflected polynomial 0xEDB88320, register from 0, no final inversion.
inline quint32 referenceCrc(const QByteArray &bytes, quint32 crc = 0)
{
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

// The image with its header block stamped: bytes 372 to 383 erased (0xFF) for the checksum, then
// length, CRC and inverted CRC there, as far as the image reaches.
inline QByteArray stampedImage(QByteArray image)
{
    for (int j = 372; j < 384 && j < image.size(); ++j)
        image[j] = '\xFF';
    const quint32 crc = referenceCrc(image);
    char header[12];
    qToLittleEndian<quint32>(static_cast<quint32>(image.size()), header);
    qToLittleEndian<quint32>(crc, header + 4);
    qToLittleEndian<quint32>(~crc, header + 8);
    for (int i = 0; i < 12 && 372 + i < image.size(); ++i)
        image[372 + i] = header[i];
    return image;
}

// The merged image: the images at their starts with the fill between them, stamped; the header
// block lies in the first image or in the fill after a short one.
inline QByteArray expectedMergedImage(const QVector<QByteArray> &images,
                                      const QVector<qint64> &starts, qint64 padTo = 0,
                                      char fill = '\xFF')
{
    QByteArray image;
    for (int i = 0; i < images.size(); ++i) {
        image.append(QByteArray(static_cast<int>(starts[i] - image.size()), fill));
        image.append(images[i]);
    }
    if (padTo > image.size())
        image.append(QByteArray(static_cast<int>(padTo - image.size()), fill));
    return stampedImage(image);
}

// Two images as the window merges them; start at or below the first's size means no gap.
inline QByteArray expectedImage(const QByteArray &first, const QByteArray &second, qint64 start)
{
    if (second.isEmpty())
        return expectedMergedImage({ first }, { 0 }, start);
    return expectedMergedImage({ first, second }, { 0, start });
}

// The listing's address line, worked out with the plain formatting of printf.
inline QString addressLineOf(qint64 start, qint64 size)
{
    return QString::asprintf("{0x%08llX, 0x%08llX},//", static_cast<unsigned long long>(start),
                             static_cast<unsigned long long>(size));
}

// The listing is a text file, written in text mode, so its lines end as the system's text files
// do: CR LF on Windows. What a command prints ends its lines with LF everywhere.
#ifdef Q_OS_WIN
constexpr const char *ListingLineEnd = "\r\n";
#else
constexpr const char *ListingLineEnd = "\n";
#endif

// Lines that end with LF, with the line ends of the listing file instead.
inline QString listingFile(QString lines)
{
    return lines.replace(QLatin1Char('\n'), QLatin1String(ListingLineEnd));
}

#ifdef Q_OS_UNIX
// Lowers this process's file-size limit for one scope; a child started inside inherits it.
// SIGXFSZ is ignored, so writes past the limit fail with EFBIG instead of killing. Windows has
// no such limit: the tests that fail a write this way skip there.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};
#endif

// Sets an environment variable for one scope. XDG_CACHE_HOME or XDG_CONFIG_HOME set to a
// directory of the test's own keeps it apart from every other run on the machine, which
// QStandardPaths' test mode would share.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char *name, const QString &value)
        : name(name), wasSet(qEnvironmentVariableIsSet(name)), saved(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentVariable()
    {
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }

private:
    const char *name;
    bool wasSet;
    QByteArray saved;
};

#ifdef Q_OS_WIN
// Windows has no variable that moves the user's configuration and cache folders, as
// XDG_CONFIG_HOME and XDG_CACHE_HOME do. Qt's test mode gives them a "qttest" folder of their
// own for one scope instead, and the application's folders there are removed after it.
class SeparateUserFolders
{
public:
    SeparateUserFolders() { QStandardPaths::setTestModeEnabled(true); }
    ~SeparateUserFolders()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    }
};
#endif

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes an image of size pattern bytes to path and returns the path; a fixture that cannot
// be written stops the suite.
inline QString writeImage(const QString &path, qint64 size, quint8 seed)
{
    if (!writeFile(path, pattern(size, seed)))
        qFatal("cannot write the test image %s", qPrintable(path));
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

#ifdef Q_OS_UNIX
// A character device like /dev/null at path; false where the machine does not allow it
// (mknod needs root).
inline bool makeNullDevice(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}
#endif

// Why a file of kind ("fifo", "socket", "chardev", "symlink" or "/dev/full") cannot be put in
// a folder on this system, for QSKIP; null where it can.
inline const char *kindMissingHere(const QString &kind)
{
#ifdef Q_OS_WIN
    if (kind == QLatin1String("fifo"))
        return "FIFOs are a POSIX file kind; Windows has none";
    if (kind == QLatin1String("socket"))
        return "a local socket is a named pipe on Windows, which lives in no folder";
    if (kind == QLatin1String("chardev"))
        return "Windows keeps its devices (NUL, COM1) in no folder, so none can be made in one";
    if (kind == QLatin1String("symlink"))
        return "QFile::link makes a shortcut (.lnk) on Windows, not a link the system follows";
    if (kind == QLatin1String("/dev/full"))
        return "Windows has no device that refuses every write, as /dev/full does";
#else
    Q_UNUSED(kind);
#endif
    return nullptr;
}

// Why the build machine's own tools (srec_cat, objcopy, script, sh, cat), which check some
// results, cannot run here, for QSKIP; null where they can. Windows has none of them. Wine does
// start a Unix program given by its path, but detached: nobody waits for it and its exit status
// is lost, so a test cannot use one.
inline const char *linuxToolsMissingHere()
{
#ifdef Q_OS_WIN
    return "the check runs a Linux tool: Windows has none, and Wine starts one only detached, "
           "neither waited for nor with its exit status";
#else
    return nullptr;
#endif
}

// True once process has ended. It may have ended already, noticed while a dialog's event loop
// ran, and waitForFinished() is false for a process that is no longer running.
inline bool hasEnded(QProcess &process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(10000);
}

// What stands at path, without following a link: "missing", "regular", "symlink",
// "chardev", "fifo" or "other".
inline QString kindOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("regular");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("symlink");
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("chardev");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    return QStringLiteral("other");
#else
    // Windows has neither FIFOs nor device files in a folder; the tests of those skip there.
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("symlink");
    if (!info.exists())
        return QStringLiteral("missing");
    return info.isFile() ? QStringLiteral("regular") : QStringLiteral("other");
#endif
}

} // namespace TestSupport

#endif
