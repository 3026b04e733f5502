#ifndef FORMATID_H
#define FORMATID_H

// The formats of image files; formats/imageformat.h holds what the tool knows of each.
enum class ImageFormat { Binary, IntelHex, SRecord, Elf, Uf2, TiTxt, Vmem };

#endif
