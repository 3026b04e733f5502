#include "formats/uf2decoder.h"
#include "fuzzrecordfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFileOf(data, size);
    if (path.isEmpty())
        return 0;
    // Two inputs in three pick a family, so the choice among several is fuzzed too, and so is
    // taking the blocks tagged "ignore this block" of the family named.
    DecodeOptions options;
    if (size % 3 == 1)
        options.uf2Family = 0xe48bff56;
    else if (size % 3 == 2)
        options.uf2Family = 0xe48bff57;
    bytesOf(decodeUf2File(path, options));
    return 0;
}
