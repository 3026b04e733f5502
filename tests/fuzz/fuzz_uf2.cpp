#include "formats/uf2decoder.h"
#include "fuzzrecordfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFileOf(data, size);
    if (path.isEmpty())
        return 0;
    // Every other input picks a family, so the choice among several is fuzzed too.
    DecodeOptions options;
    if (size % 2 == 1)
        options.uf2Family = 0xe48bff56;
    bytesOf(decodeUf2File(path, options));
    return 0;
}
