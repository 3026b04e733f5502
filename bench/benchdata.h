#ifndef BENCHDATA_H
#define BENCHDATA_H

#include <QStringList>

// Directory for generated images: $QUORVEL_BENCH_DIR, or a temporary directory removed at exit.
QString benchDirectory();

// An image of size bytes of varied content, generated once per run.
QString benchImage(qint64 size, int seed);

// A benchmark program started as "PROGRAM --window FIRST SECOND OFFSET OUTPUT" merges once
// through the real window in that child process, so that it is timed or measured on its own.
bool isWindowMergeCall(int argc, char **argv);
QStringList windowMergeCall(const QString &program, const QString &first, const QString &second,
                            const QString &offset, const QString &output);
// Selects both images, types the offset, presses "Start merging" and answers the save dialog;
// 0 when the window reports the merge complete.
int mergeInWindow(int argc, char **argv);

#endif
