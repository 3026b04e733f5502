#ifndef UF2DECODER_H
#define UF2DECODER_H

#include "formats/decodeoptions.h"
#include "formats/recorddecoder.h"

#include <QByteArray>

// Whether the first bytes of a file are a UF2 block's start magic numbers.
bool isUf2Head(const QByteArray &head);

// The main-flash blocks of a UF2 file, placed by their addresses whatever their order. The
// payloads are only indexed and read from the file again when they are needed. A file with
// blocks of several families is refused unless options name the family to take. Blocks flagged
// "not main flash", and those whose extension tags say "ignore this block" unless options name
// their family, are passed over and counted.
DecodedImage decodeUf2File(const QString &path, const DecodeOptions &options = {});

#endif
