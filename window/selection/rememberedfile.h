#ifndef REMEMBEREDFILE_H
#define REMEMBEREDFILE_H

#include <QString>

// Where the remembered directories live: "bin_path.ini" beside the executable wherever that
// directory is writable (a build tree, a portable copy), else in the user's configuration
// directory, as for a program installed under /usr/bin.
QString rememberedDirsFile(const QString &executableDir);

#endif
