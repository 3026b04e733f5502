#include "commandline.h"

#include "crc32.h"
#include "filehelpers.h"

#include <QTextStream>

int runCrc(const QStringList &arguments)
{
    const std::variant<QString, int> parsed = parseSingleFileCommand(
            arguments, QStringLiteral("crc"),
            QStringLiteral(
                    "Prints the CRC-32 of FILE as the header block stores it (register from 0, no final\n"
                    "inversion), as 0x and eight upper-case hexadecimal digits."),
            QStringLiteral("FILE"), QStringLiteral("The file."));
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    standardOutput() << hex8(static_cast<qint32>(fileCrc32(std::get<QString>(parsed)))) << Qt::endl;
    return ExitOk;
}
