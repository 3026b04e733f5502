#include "commandline.h"

#include "crc32.h"
#include "filehelpers.h"

#include <QCommandLineParser>
#include <QTextStream>

int runCrc(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Prints the CRC-32 of FILE as the header block stores it (register from 0, no final\n"
            "inversion), as 0x and eight upper-case hexadecimal digits."));
    parser.addPositionalArgument(QStringLiteral("crc"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file."));
    if (const std::optional<int> done = parseCommand(parser, arguments))
        return *done;
    const QStringList files = parser.positionalArguments().mid(1);
    if (files.size() != 1)
        return fail(ExitUsage, QStringLiteral("crc: give exactly one FILE"));
    const QString problem = inputProblem(files.first());
    if (!problem.isEmpty())
        return fail(ExitUsage, QStringLiteral("crc: ") + problem);
    standardOutput() << hex8(static_cast<qint32>(fileCrc32(files.first()))) << Qt::endl;
    return ExitOk;
}
