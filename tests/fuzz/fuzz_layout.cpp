#include "merge/flashlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both bootloaders given, so that every kind of ESP-IDF row is placed.
    EspIdfOffsets offsets;
    offsets.primaryBootloader = 0x1000;
    offsets.recoveryBootloader = 0x3F0000;
    const FlashLayout layout = parseFlashLayout(
            QByteArray(reinterpret_cast<const char *>(data), int(size)), offsets);
    for (const FlashRegion &region : layout.regions) {
        if (region.range.isEmpty() || region.range.end > 0x100000000)
            __builtin_trap();
    }
    return 0;
}
