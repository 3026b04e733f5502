#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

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

// The merged image: the first image with its header block erased, 0xFF up to the second
// image's start, the second image, then length, CRC and inverted CRC at 372.
inline QByteArray expectedImage(const QByteArray &first, const QByteArray &second, qint64 start)
{
    QByteArray image = first;
    for (int i = 372; i < 384 && i < image.size(); ++i)
        image[i] = '\xFF';
    if (start > image.size())
        image.append(QByteArray(static_cast<int>(start - image.size()), '\xFF'));
    image.append(second);
    const quint32 crc = referenceCrc(image);
    char header[12];
    qToLittleEndian<quint32>(static_cast<quint32>(image.size()), header);
    qToLittleEndian<quint32>(crc, header + 4);
    qToLittleEndian<quint32>(~crc, header + 8);
    for (int i = 0; i < 12 && 372 + i < image.size(); ++i)
        image[372 + i] = header[i];
    return image;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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

} // namespace TestSupport

#endif
