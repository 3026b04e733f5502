#ifndef TEXTOUTPUT_H
#define TEXTOUTPUT_H

#include <QIODevice>

#include <cstdio>

// Standard output or error as the device of a QTextStream that writes UTF-8: pipes and files
// get the bytes, a Windows console gets them as wide characters, since its code page would
// garble them.
class TextOutput : public QIODevice
{
public:
    explicit TextOutput(FILE *file);

protected:
    qint64 readData(char *data, qint64 length) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    FILE *file;
};

#endif
