// Peak resident memory of a merge of two 1 MiB images at a small and at a huge start offset,
// for the command line and for the real window, and of reading, inspecting and comparing large
// Intel HEX files. Each runs in a child process so that wait4() reports its own maximum
// resident set.

#include "benchdata.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak RSS in MiB of a child running argv, or -1 when it failed.
double peakMiB(const QStringList &arguments)
{
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
}

// Intel HEX of one-byte records with one-byte holes between them, ascending or descending, with
// a linear address record wherever the upper address bits change.
QString holedHex(int records, bool descending)
{
    const QString path = benchDirectory() + (descending ? QStringLiteral("/holes-down.hex")
                                                        : QStringLiteral("/holes-up.hex"));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray text;
    int upper = -1;
    for (int i = 0; i < records; ++i) {
        const quint32 address = 2 * quint32(descending ? records - 1 - i : i);
        if (int(address >> 16) != upper) {
            upper = int(address >> 16);
            const unsigned sum = 2 + 4 + unsigned(upper >> 8) + unsigned(upper & 0xFF);
            text += QString::asprintf(":02000004%04X%02X\n", upper, (0x100 - (sum & 0xFF)) & 0xFF).toLatin1();
        }
        const unsigned byte = unsigned(i) & 0xFF;
        const unsigned sum = 1 + ((address >> 8) & 0xFF) + (address & 0xFF) + byte;
        text += QString::asprintf(":01%04X00%02X%02X\n", address & 0xFFFF, byte, (0x100 - (sum & 0xFF)) & 0xFF).toLatin1();
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    text += ":00000001FF\n";
    file.write(text);
    return path;
}

// A 256 MiB image as Intel HEX, written once by objcopy.
QString largeHex()
{
    const QString path = benchDirectory() + QStringLiteral("/large.hex");
    if (!QFile::exists(path))
        std::system(qPrintable(QStringLiteral("objcopy -I binary -O ihex '%1' '%2'")
                                       .arg(benchImage(qint64(256) << 20, 4), path)));
    return path;
}

// A second copy of a file, for a comparison of two files that streams both.
QString copyOf(const QString &file)
{
    const QString path = file + QStringLiteral(".copy");
    if (!QFile::exists(path))
        QFile::copy(file, path);
    return path;
}

// Peak memory of info and diff on the large hex, against crc of it measured in the same run:
// all three stream the file, so their peaks should stay close.
void inspectionRows(const QString &hex)
{
    const QString cli = QStringLiteral(QUORVEL_CLI);
    const double baseline = peakMiB({ cli, QStringLiteral("crc"), hex });
    const double info = peakMiB({ cli, QStringLiteral("info"), hex });
    const double diff = peakMiB({ cli, QStringLiteral("diff"), hex, copyOf(hex) });
    std::printf("\n%-40s %14s %8s  %s\n", "256 MiB Intel HEX", "peak", "vs crc", "goal");
    std::printf("%-40s %10.1f MiB %8.3f  %s\n", "crc (baseline)", baseline, 1.0, "");
    std::printf("%-40s %10.1f MiB %8.3f  %s\n", "info", info, info / baseline, "peak < 100 MiB");
    std::printf("%-40s %10.1f MiB %8.3f  %s\n", "diff against a copy", diff, diff / baseline,
                "peak < 100 MiB");
}

// Peak memory of crc of a hex input and of its merge into every output format.
void readingRow(const char *name, const QString &file)
{
    const QString cli = QStringLiteral(QUORVEL_CLI);
    std::printf("%-40s", name);
    std::printf(" %10.1f MiB", peakMiB({ cli, QStringLiteral("crc"), file }));
    for (const char *suffix : { "bin", "hex", "srec" }) {
        const QString output = benchDirectory() + QStringLiteral("/reading.") + QLatin1String(suffix);
        std::printf(" %10.1f MiB",
                    peakMiB({ cli, QStringLiteral("merge"), file, QStringLiteral("-o"), output,
                              QStringLiteral("--quiet") }));
        QFile::remove(output);
    }
    std::printf("  %s\n", "peak < 100 MiB");
}

} // namespace

int main(int argc, char **argv)
{
    if (isWindowMergeCall(argc, argv))
        return mergeInWindow(argc, argv);

    const QString self = QString::fromLocal8Bit(argv[0]);
    const QString first = benchImage(1 << 20, 1);
    const QString second = benchImage(1 << 20, 2);
    QString output = benchDirectory() + QStringLiteral("/memory.bin");
    std::printf("%-28s %14s %14s %8s  %s\n", "merge of 2 x 1 MiB", "offset 1.5e6", "offset 1.5e9",
                "ratio", "goal");
    const auto row = [&](const char *name, const auto &command) {
        const double small = peakMiB(command(QStringLiteral("1500000")));
        QFile::remove(output);
        const double large = peakMiB(command(QStringLiteral("1500000000")));
        QFile::remove(output);
        std::printf("%-28s %10.1f MiB %10.1f MiB %8.3f  %s\n", name, small, large, large / small,
                    "peak < 100 MiB, ratio about 1");
    };
    row("quorvel-cli", [&](const QString &offset) {
        return QStringList { QStringLiteral(QUORVEL_CLI), QStringLiteral("merge"), first,
                             second + QLatin1Char('@') + offset, QStringLiteral("-o"), output,
                             QStringLiteral("--listing"), benchDirectory() + QStringLiteral("/memory.txt") };
    });
    output = benchDirectory() + QStringLiteral("/memory.hex");
    row("quorvel-cli, Intel HEX out", [&](const QString &offset) {
        return QStringList { QStringLiteral(QUORVEL_CLI), QStringLiteral("merge"), first,
                             second + QLatin1Char('@') + offset, QStringLiteral("-o"), output,
                             QStringLiteral("--listing"), benchDirectory() + QStringLiteral("/memory.txt") };
    });
    output = benchDirectory() + QStringLiteral("/memory.bin");
    row("window (stage sequence)", [&](const QString &offset) {
        return windowMergeCall(self, first, second, offset, output);
    });

    std::printf("\n%-40s %14s %14s %14s %14s  %s\n", "an Intel HEX input", "crc", "merge to .bin",
                "to .hex", "to .srec", "goal");
    readingRow("256 MiB of data", largeHex());
    readingRow("3 million 1-byte records, holes, ascending", holedHex(3000000, false));
    readingRow("the same, descending", holedHex(3000000, true));
    inspectionRows(largeHex());
    return 0;
}
