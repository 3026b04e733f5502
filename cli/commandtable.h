#ifndef COMMANDTABLE_H
#define COMMANDTABLE_H

#include <QStringList>

// Runs the command line (the program's path first): a command, the tool's help or its version.
// Returns the exit status.
int runCommandLine(const QStringList &arguments);

#endif
