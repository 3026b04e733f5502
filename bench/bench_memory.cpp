// Peak resident memory of a merge of two 1 MiB images at a small and at a huge start offset,
// for the command line and for the real window. Each merge runs in a child process so that
// wait4() reports its own maximum resident set.

#include "benchdata.h"

#include <QFile>

#include <cstdio>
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
    return 0;
}
