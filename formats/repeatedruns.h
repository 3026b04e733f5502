#ifndef REPEATEDRUNS_H
#define REPEATEDRUNS_H

#include "formats/decodeoptions.h"

#include "io/byterange.h"
#include "formats/readproblem.h"

class SparseImage;

// Resolves the runs of a text file whose records write an address again, under the Identical or
// Replace policy: each address keeps the bytes of the last record that writes it, and under
// Identical each byte written again must equal the one before. The addresses written again go to
// *rewritten, ascending and apart. Returns why the file is refused ("line 12: ..."), or none.
ReadProblem resolveRepeatedRuns(SparseImage &image, OverlapPolicy policy,
                                QVector<ByteRange> *rewritten);

#endif
