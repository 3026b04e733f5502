#ifndef VMEMDECODER_H
#define VMEMDECODER_H

#include "formats/decodeoptions.h"
#include "formats/recorddecoder.h"

// The option that sets the width of a VMEM file's words, for reading and for writing.
constexpr char VmemWidthOption[] = "vmem-width";

// The bytes of a word that the values of the formats' options give: --vmem-width in bits, else
// fallback.
int vmemWordBytes(const FormatOptionValues &options, int fallback);

// A Verilog VMEM file, as $readmemh reads one and objcopy -O verilog writes one: hexadecimal
// words separated by white space, "@ADDR" setting the word address of the next (counted from
// options.base, ADDR times the word's bytes), "//" and "/* */" comments and "_" inside numbers
// passed over. The width is --vmem-width, else the widest word's, rounded up to 8, 16 or 32
// bits; a shorter word is zero-extended, and each is placed big-endian. x and z digits, an
// unclosed comment and a word wider than the width are refused, naming the line.
DecodedImage decodeVmemFile(const QString &path, const DecodeOptions &options = {});

#endif
