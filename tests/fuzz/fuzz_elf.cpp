/*
 * Decodes raw input as ELF, then reads back any resulting image.
 */
#include "formats/elfreader.h"
#include "formats/sparseimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DecodedImage decoded = decodeElf(reinterpret_cast<const char *>(data), qint64(size));
    if (decoded.image) {
        // At most 64 KiB, however far the addresses spread.
        QByteArray bytes(int(qMin<qint64>(decoded.image->span(), 1 << 16)), '\0');
        decoded.image->read(0, bytes.data(), bytes.size());
    }
    return 0;
}
