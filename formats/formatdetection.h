#ifndef FORMATDETECTION_H
#define FORMATDETECTION_H

#include "formats/imageformat.h"

#include <QByteArray>

// How much of a file its format is told from.
constexpr qint64 DetectionLength = 1024;

// Whether the first bytes of a file show the format: ELF by its magic, Intel HEX or S-records
// when the first non-empty line (after a UTF-8 byte-order mark) is a valid record of that
// format, checksum included.
bool isElfHead(const QByteArray &head);
bool isIntelHexHead(const QByteArray &head);
bool isSRecordHead(const QByteArray &head);

// The format that the first bytes of a file show; empty when they show none.
std::optional<ImageFormat> formatOfContent(const QByteArray &head);

// The format of the file at path: an extension whose format the name decides (.vmem), else
// its content, else its extension. Empty, with errno set, when its first bytes cannot be read:
// a failed read never passes for a raw image.
std::optional<ImageFormat> detectFormat(const QString &path);

#endif
