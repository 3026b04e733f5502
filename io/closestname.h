#ifndef CLOSESTNAME_H
#define CLOSESTNAME_H

#include <QString>
#include <QStringList>

// The number of edits that turn a into b: a character inserted, deleted or replaced, or two
// neighbours swapped.
int editDistance(const QString &a, const QString &b);

// The name of names that typed most likely misspells, ignoring case: one that it begins (with
// three characters at least), else the nearest by edits when that is near enough to be a slip,
// about one edit in three characters; empty when none is.
QString closestName(const QString &typed, const QStringList &names);

#endif
