#ifndef STANDARDINPUT_H
#define STANDARDINPUT_H

#include "formats/readproblem.h"

#include <QString>

#include <memory>

class QTemporaryFile;

// Standard input ("-" as an input), copied once into a temporary file that the commands read
// like any other input; the file goes when this does.
class StandardInput
{
public:
    StandardInput();
    ~StandardInput();

    // The copy's path, or empty with *problem set: standard input is a terminal, was taken
    // already, or cannot be copied.
    QString copy(ReadProblem *problem);

private:
    std::unique_ptr<QTemporaryFile> file;
};

#endif
