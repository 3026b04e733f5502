#ifndef FIRSTREWRITE_H
#define FIRSTREWRITE_H

#include "formats/sparseimage.h"

#include <optional>
#include <vector>

// Two runs that write the same address: the later one in the file, and of the runs before it
// that it writes into, the one with the lowest address, where its first such byte lies.
struct Rewrite
{
    size_t later;
    size_t earlier;
    quint64 address; // the first address of later that earlier wrote
};

// The first run, in the order of the file, that writes an address a run before it wrote, as a
// reader taking the file in turn finds it; none when the runs lie apart.
std::optional<Rewrite> firstRewrite(const std::vector<ImageRun> &fileOrder);

#endif
