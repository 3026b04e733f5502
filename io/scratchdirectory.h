#ifndef SCRATCHDIRECTORY_H
#define SCRATCHDIRECTORY_H

#include <QString>

#include <memory>

class QLockFile;

// Where a merge keeps its scratch files: temp/ under the start directory when it exists and can
// be written, else temp/ in the per-user cache (~/.cache/Quorvel/temp), made on first use. It is
// locked for the whole merge, so that two windows never write the same scratch files.
class ScratchDirectory
{
public:
    ScratchDirectory();
    ~ScratchDirectory();

    // False when no directory can be used or another merge holds it.
    bool acquire(const QString &startDirectory);
    void release();
    QString path() const { return directory; }

private:
    QString directory;
    std::unique_ptr<QLockFile> lock;
};

#endif
