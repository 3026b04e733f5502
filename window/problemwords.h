#ifndef PROBLEMWORDS_H
#define PROBLEMWORDS_H

#include <QString>

struct InputImage;

// Why an image cannot be read, in the window's language: the file as chosen, then the reader's
// reason ("fw.hex: line 12: wrong checksum: expected 0x3A, found 0x3B").
QString readProblemWords(const InputImage &input);

#endif
