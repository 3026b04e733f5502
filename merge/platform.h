#ifndef PLATFORM_H
#define PLATFORM_H

#include <QtGlobal>

// The few operating-system calls Qt has no portable form for, each with a plain fallback.

// True when the file descriptor is a terminal; false where that cannot be told.
bool isTerminal(int fd);

// From now on an interrupt (Ctrl-C) or a termination request only raises a flag, so that a
// merge can stop between two pieces and discard its temporary file.
void catchInterrupts();
bool interruptRequested();

// Writes to a pipe whose reader has gone fail with an error instead of ending the process.
void ignoreBrokenPipes();

#endif
