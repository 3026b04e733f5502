#ifndef STARTADDRESS_H
#define STARTADDRESS_H

#include <QtGlobal>

// Where the code starts running, as a file states it: a linear address (an ELF entry point,
// Intel HEX type 05, an S7..S9 record), or Intel HEX type 03's CS:IP pair, kept as written so
// that a hex output can write it back the same way.
struct StartAddress
{
    quint32 value = 0;
    bool segmented = false; // value is CS << 16 | IP

    quint32 linear() const { return segmented ? (value >> 16) * 16 + (value & 0xFFFF) : value; }
};

// A start address and the line of the record that states it.
struct StatedStart
{
    StartAddress address;
    quint32 line = 0;
};

#endif
