#ifndef FORMATDETECTION_H
#define FORMATDETECTION_H

#include "formats/imageformat.h"

#include <QByteArray>

// How much of a file its format is told from.
constexpr qint64 DetectionLength = 1024;

// The format that the first bytes of a file show: ELF by its magic, Intel HEX or S-records when
// the first non-empty line (after a UTF-8 byte-order mark) is a valid record of that format,
// checksum included. Empty when they show none of these.
std::optional<ImageFormat> formatOfContent(const QByteArray &head);

// The format of the file at path: its content decides, else its extension.
ImageFormat detectFormat(const QString &path);

#endif
