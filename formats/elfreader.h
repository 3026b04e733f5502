#ifndef ELFREADER_H
#define ELFREADER_H

#include "formats/recorddecoder.h"

// The flash bytes of an ELF executable of 32 or 64 bits, either byte order: the allocated
// sections inside each PT_LOAD segment with file bytes, at the segment's load address (p_paddr,
// or p_vaddr where every such segment has p_paddr 0). Without section headers a segment gives
// all of its file bytes. The .bss tail (p_memsz past p_filesz) is never taken.
DecodedImage decodeElf(const char *data, qint64 size);

// decodeElf of the file at path.
DecodedImage readElfFile(const QString &path);

#endif
