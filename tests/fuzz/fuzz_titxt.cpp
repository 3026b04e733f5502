#include "formats/titxtdecoder.h"
#include "fuzzrecordfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The content sniff reads the same text as the reader, from the first kilobyte.
    isTiTxtHead(QByteArray(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 1024))));
    return decodeAsFile(ImageFormat::TiTxt, data, size);
}
