#ifndef UF2BLOCK_H
#define UF2BLOCK_H

#include <QtGlobal>

// The fields of a UF2 block, little-endian, as the UF2 specification lays them out.
constexpr int Uf2BlockSize = 512;
constexpr quint32 Uf2MagicStart0 = 0x0A324655; // "UF2\n"
constexpr quint32 Uf2MagicStart1 = 0x9E5D5157;
constexpr quint32 Uf2MagicEnd = 0x0AB16F30;
constexpr int Uf2FlagsField = 8;
constexpr int Uf2AddressField = 12;
constexpr int Uf2PayloadSizeField = 16;
constexpr int Uf2BlockNumberField = 20;
constexpr int Uf2BlockCountField = 24;
constexpr int Uf2FamilyField = 28;
constexpr int Uf2PayloadOffset = 32;
constexpr int Uf2EndMagicField = 508;
constexpr int Uf2MostPayload = 476;

constexpr quint32 Uf2NotMainFlash = 0x1; // a comment or a file for the host, not for the flash
constexpr quint32 Uf2FileContainer = 0x1000; // the block carries a file, its size at 28
constexpr quint32 Uf2FamilyPresent = 0x2000;
constexpr quint32 Uf2ExtensionTags = 0x8000; // tags follow the payload, a zero word ends them

// The extension tag of Raspberry Pi's RP2350 boot ROM that says "ignore this block": the first
// block of an RP2350 file carries it (bytes 04 e3 57 99: size 4, this type).
constexpr quint32 Uf2IgnoreBlockTag = 0x9957e3;

// The payload this tool writes: 256 bytes at a 256-aligned address, the one size every
// bootloader accepts.
constexpr int Uf2WrittenPayload = 256;

#endif
