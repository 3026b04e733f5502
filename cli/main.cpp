#include "io/platform.h"
#include "cli/commandline.h"
#include "cli/formathelp.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QString usage()
{
    return QStringLiteral(
        "Usage: quorvel-cli merge FIRST [IMAGE[@OFFSET] ...] -o OUT [options]\n"
        "  or:  quorvel-cli verify IMAGE [--format %1]\n"
        "  or:  quorvel-cli crc FILE [--format %1]\n"
        "\n"
        "%3\n"
        "\n"
        "Commands:\n"
        "  merge          merge images; gaps are 0xFF, the header block at 372 is stamped;\n"
        "                 options: -o OUT, --format %2, --base ADDRESS,\n"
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
        "of a command, and 'quorvel-cli help formats' for the formats.\n")
            .arg(formatAlternatives(false), formatAlternatives(true),
                 wrappedText(QStringLiteral("Merges firmware images into one flash image and "
                                            "checks merged images. Inputs may be a %1, told by "
                                            "their content; '-' reads standard input.")
                                     .arg(formatTitles())));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ignoreBrokenPipes();
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("help")
        && arguments[2] == QLatin1String("formats"))
        return printFormatTable();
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
        standardOutput() << usage() << Qt::flush;
        return ExitOk;
    }
    if (command == QLatin1String("-v") || command == QLatin1String("--version"))
        return printVersion();
    if (command.isEmpty())
        standardError() << "quorvel-cli: no command given\n\n" << usage() << Qt::flush;
    else
        standardError() << "quorvel-cli: unknown command '" << command << "'\n\n"
                        << usage() << Qt::flush;
    return ExitUsage;
}
