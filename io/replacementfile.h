#ifndef REPLACEMENTFILE_H
#define REPLACEMENTFILE_H

#include "io/streamstatus.h"

#include <QFile>

// A new file beside target that takes target's place only once complete: commit() closes it,
// checking the close, and renames it over target in one step (renameOver, which on Windows
// writes the rename through); a link to a file replaces that file. Removed, never renamed, when it is not committed. Unlike
// QSaveFile, every step reports its failure.
class ReplacementFile : public QFile
{
public:
    explicit ReplacementFile(const QString &target);
    ~ReplacementFile() override;

    // Creates the temporary file, never over an existing one, with target's permissions.
    bool open(OpenMode mode) override;
    // Closes the written file and renames it over target; a failing close or rename is a
    // ShortWrite or TargetUnwritable with its errno, and the temporary file is removed.
    StreamStatus commit();

private:
    QString target;
    bool committed = false;
};

#endif
