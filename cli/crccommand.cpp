#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/numbertext.h"
#include "merge/filechecksum.h"

#include <QTextStream>

int runCrc(CommandContext &context)
{
    const std::variant<InputImage, int> parsed = parseSingleFileCommand(
            context, QStringLiteral("crc"),
            QStringLiteral("Prints the CRC-32 of FILE as the header block stores it (register\n"
                           "from 0, no final inversion), as 0x and eight upper-case hexadecimal\n"
                           "digits. For a hex, S-record or ELF file it is the CRC of the decoded\n"
                           "bytes, lowest to highest address, holes as 0xFF. FILE may be '-'\n"
                           "(standard input) or carry a format prefix (hex:FILE)."),
            QStringLiteral("FILE"), QStringLiteral("The file."));
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    const InputImage &input = std::get<InputImage>(parsed);
    quint32 crc = 0;
    if (checksumInput(input.path, input.decoded, input.size, {}, &crc) != StreamStatus::Ok)
        return context.fail(ExitFailure,
                            QStringLiteral("crc: ") + input.shownPath()
                                    + QStringLiteral(": read failed or the file changed"));
    context.out() << hexText(crc, 8) << Qt::endl;
    return ExitOk;
}
