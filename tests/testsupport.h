#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QVector>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

// The merged image: the images at their starts with the fill between them, the header block
// erased (0xFF) for the checksum, in the first image or in the fill after a short one, then
// length, CRC and inverted CRC at 372.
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

// Lowers this process's file-size limit for one scope; a child started inside inherits it.
// SIGXFSZ is ignored, so writes past the limit fail with EFBIG instead of killing.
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
}

} // namespace TestSupport

#endif
