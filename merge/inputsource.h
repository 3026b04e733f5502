#ifndef INPUTSOURCE_H
#define INPUTSOURCE_H

#include "io/imagesource.h"

#include <QString>

#include <memory>

class SparseImage;

// Opens the decoded records when there are any, their holes read as fill, else the regular file
// at path from fileOffset on, and skips the first from bytes of the image. Null when it cannot
// be opened.
std::unique_ptr<ImageSource> openImageSource(const QString &path,
                                             std::shared_ptr<const SparseImage> decoded = {},
                                             qint64 fileOffset = 0, quint8 fill = 0xFF,
                                             qint64 from = 0);

#endif
