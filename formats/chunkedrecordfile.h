#ifndef CHUNKEDRECORDFILE_H
#define CHUNKEDRECORDFILE_H

#include "formats/decodeoptions.h"
#include "formats/recorddecoder.h"

class ChunkBytesTaker;

// Decodes an Intel HEX, S-record or TI-TXT file in chunks of about chunkBytes, split at line
// ends and decoded side by side on up to eight threads; 0 picks the size from the file and the
// cores.
// The result, a refusal's line number included, is the same whatever the chunks. Progress,
// called on this thread, is told the bytes of the file read so far and returns false to stop.
// Records that write an address again are refused, or resolved as the options' overlaps say.
// Their bytes, when given, is handed each chunk's data bytes as they are decoded.
DecodedImage decodeRecordFile(ImageFormat format, const QString &path,
                              const DecodeOptions &options = {}, qint64 chunkBytes = 0);

#endif
