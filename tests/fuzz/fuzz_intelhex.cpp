/*
 * Checks that Intel HEX input decodes alike whole and in chunks.
 */
#include "fuzzrecordfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return decodeAsFile(ImageFormat::IntelHex, data, size);
}
