#ifndef LAYOUTWORDS_H
#define LAYOUTWORDS_H

#include "merge/mergeplanner.h"
#include "merge/regioncheck.h"

#include <QStringList>


// What the command line says of a layout file's faults, one line each, naming path and line.
QStringList layoutFaultTexts(const QString &path, const FlashLayout &flash);

// What the command line says of an image that does not fit the regions, naming it as typed.
QString regionProblemText(const MergeProblem &problem, const QString &name, const MergePlan &plan);

// "'factory' at 0x10000 size 0x100000", as messages name a region.
QString regionText(const FlashRegion &region);

// The text of 'help layouts'.
QString layoutHelp();

#endif
