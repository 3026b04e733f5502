/*
 * Fuzzes the S-record decoder, chosen by type rather than by ImageFormat.
 */
#include "fuzzrecordfile.h"
#include "formats/srecorddecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return decodeAsFile<SRecordDecoder>(data, size);
}
