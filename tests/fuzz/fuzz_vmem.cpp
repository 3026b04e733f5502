#include "formats/vmemdecoder.h"
#include "fuzzrecordfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFileOf(data, size);
    if (path.isEmpty())
        return 0;
    // The width the words give, or one of --vmem-width's, and now and then a base near the top
    // of the address space, so that the checks against 0xFFFFFFFF are fuzzed too.
    static const char *const widths[] = { "", "8", "16", "32" };
    DecodeOptions options;
    if (size > 0 && *widths[data[0] % 4])
        options.formatOptions.insert(QLatin1String(VmemWidthOption), QLatin1String(widths[data[0] % 4]));
    if (size % 3 == 1)
        options.base = 0xFFFFFF00;
    const DecodedImage decoded = decodeVmemFile(path, options);
    if (decoded.image) {
        quint64 end = 0;
        for (const ImageRun &run : decoded.image->runList()) {
            if (run.address < end || run.length == 0)
                std::abort();
            end = run.end();
        }
    }
    bytesOf(decoded);
    return 0;
}
