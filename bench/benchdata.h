#ifndef BENCHDATA_H
#define BENCHDATA_H

#include <QString>

// Directory for generated images: $QUORVEL_BENCH_DIR, or a temporary directory removed at exit.
QString benchDirectory();

// An image of size bytes of varied content, generated once per run.
QString benchImage(qint64 size, int seed);

#endif
