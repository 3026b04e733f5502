#ifndef INPUTFILE_H
#define INPUTFILE_H

#include <QFile>

// A file opened for reading whose descriptor is closed here, once. Qt 5 repeats a close that a
// signal interrupts, but on Linux the descriptor is released by then, and the repeat could close
// a file that another thread of the merge has just opened.
class InputFile : public QFile
{
public:
    explicit InputFile(const QString &path) : QFile(path) { }
    ~InputFile() override { close(); }

    // Opens the file for reading; mode may add Unbuffered. False, with errno set, on failure.
    bool open(OpenMode mode) override;
    void close() override;

private:
    int descriptor = -1;
};

#endif
