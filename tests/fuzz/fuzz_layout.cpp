#include "merge/flashlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FlashLayout layout
            = parseFlashLayout(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (const FlashRegion &region : layout.regions) {
        if (region.range.isEmpty() || region.range.end > 0x100000000)
            __builtin_trap();
    }
    return 0;
}
