#ifndef SWAPPEDINPUT_H
#define SWAPPEDINPUT_H

#include "merge/inputimage.h"

enum class SwapBackProblem {
    None,
    CutsWord, // a run of bytes starts or ends inside a word
    Unreadable // the input or its copy could not be read or written
};

struct SwappedBack
{
    InputImage input;
    SwapBackProblem problem = SwapBackProblem::None;
    ByteRange run; // of CutsWord: the addresses (a raw file's offsets) of the run at fault
};

// An input as it was before merge --byte-swap reversed its words of wordBytes bytes, counted
// from address 0, so that verify, crc, info and diff agree with what the merge printed. A raw
// file is copied into a temporary file with its words swapped back, which the input then reads
// (its label keeps the name it had); a decoded one is held in memory with the same runs.
SwappedBack swapBack(const InputImage &input, int wordBytes);

#endif
