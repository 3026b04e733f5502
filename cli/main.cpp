#include "io/platform.h"
#include "cli/commandline.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char Usage[] =
        "Usage: quorvel-cli merge FIRST [IMAGE[@OFFSET] ...] -o OUT [options]\n"
        "  or:  quorvel-cli verify IMAGE [--format bin|hex|srec|elf]\n"
        "  or:  quorvel-cli crc FILE [--format bin|hex|srec|elf]\n"
        "\n"
        "Merges firmware images into one flash image and checks merged images. Inputs are raw,\n"
        "Intel HEX, S-records or ELF, told by their content; '-' reads standard input.\n"
        "\n"
        "Commands:\n"
        "  merge          merge images; gaps are 0xFF, the header block at 372 is stamped;\n"
        "                 options: -o OUT, --format bin|hex|srec, --base ADDRESS,\n"
        "                 --pad-to SIZE, --flash-size SIZE, --listing PATH|-, --quiet,\n"
        "                 --no-header, --start ADDRESS, --crop LO..HI, --exclude LO..HI,\n"
        "                 --sparse, --json\n"
        "  verify         check the length and CRC fields of a merged image or a flash\n"
        "                 readback (--readback); --json\n"
        "  crc            print the CRC-32 of a file as the header block stores it\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help\n"
        "  -v, --version  show the version\n"
        "\n"
        "Run 'quorvel-cli <command> --help' or 'quorvel-cli help <command>' for the options\n"
        "of a command.\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ignoreBrokenPipes();
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    // "help merge" is "merge --help"; a bare "help" is "--help".
    if (arguments.value(1) == QLatin1String("help") && arguments.size() <= 3)
        arguments = arguments.size() == 3
                ? QStringList { arguments[0], arguments[2], QStringLiteral("--help") }
                : QStringList { arguments[0], QStringLiteral("--help") };
    const QString command = arguments.value(1);
    if (command == QLatin1String("merge"))
        return runMerge(arguments);
    if (command == QLatin1String("verify"))
        return runVerify(arguments);
    if (command == QLatin1String("crc"))
        return runCrc(arguments);
    if (command == QLatin1String("-h") || command == QLatin1String("--help")) {
        standardOutput() << Usage << Qt::flush;
        return ExitOk;
    }
    if (command == QLatin1String("-v") || command == QLatin1String("--version"))
        return printVersion();
    if (command.isEmpty())
        standardError() << "quorvel-cli: no command given\n\n" << Usage << Qt::flush;
    else
        standardError() << "quorvel-cli: unknown command '" << command << "'\n\n"
                        << Usage << Qt::flush;
    return ExitUsage;
}
