#include "merge/layoutmerge.h"
#include "benchdata.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <functional>

#include <unistd.h>

namespace {

constexpr qint64 MiB = 1 << 20;

struct Inputs
{
    QString first;
    QString second;
    qint64 size;
};

// Both images of one size, read once so that every contender starts with a warm page cache.
Inputs inputs(benchmark::State &state)
{
    const qint64 size = state.range(0) * MiB;
    Inputs images { benchImage(size, 1), benchImage(size, 2), size };
    QProcess::execute(QStringLiteral("sh"),
                      { QStringLiteral("-c"), QStringLiteral("cat \"$0\" \"$1\" >/dev/null"),
                        images.first, images.second });
    return images;
}

// Removes the previous output and writes back all dirty pages, so that no iteration pays for
// the writeback of the one before.
QString freshOutput(const char *name)
{
    const QString path = benchDirectory() + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(path);
    ::sync();
    return path;
}

constexpr const char *CatSync = "cat \"$0\" \"$1\" >\"$2\" && sync \"$2\"";

void runShell(const QString &script, const Inputs &images, const QString &output)
{
    QProcess::execute(QStringLiteral("sh"),
                      { QStringLiteral("-c"), script, images.first, images.second, output });
}

// The baselines: cat alone, and cat with the durability of an atomic replace (CatSync: the
// data reaches the disk before it counts).
void shellCopy(benchmark::State &state, const char *script)
{
    const Inputs images = inputs(state);
    for (auto _ : state) {
        state.PauseTiming();
        const QString output = freshOutput("cat.bin");
        state.ResumeTiming();
        runShell(QString::fromLatin1(script), images, output);
    }
    state.SetBytesProcessed(state.iterations() * 2 * images.size);
}

// mergeImages in this process, at several sizes, for how its cost grows.
void inProcess(benchmark::State &state)
{
    const Inputs images = inputs(state);
    MergeLayout layout;
    layout.images = { { images.first, 0, images.size }, { images.second, images.size, images.size } };
    for (auto _ : state) {
        state.PauseTiming();
        const QString output = freshOutput("inprocess.bin");
        state.ResumeTiming();
        if (mergeImages(layout, { output }).status != StreamStatus::Ok)
            state.SkipWithError("merge failed");
    }
    state.SetBytesProcessed(state.iterations() * 2 * images.size);
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

using Call = QStringList (*)(const Inputs &, const QString &);

QStringList catSync(const Inputs &images, const QString &output)
{
    return { QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(CatSync),
             images.first, images.second, output };
}

// The command line and the real window, each in a process of its own as the baselines are:
// quorvel-cli merge, and the window driven as a user would (select both images, keep the
// proposed offset, press "Start merging", answer the save dialog). The disk's speed drifts over
// a run, so the baseline (cat + sync unless another is given) is timed again beside every
// iteration, in alternating order, and reported as this benchmark's own baseline.
void childProcess(benchmark::State &state, const char *name, Call command,
                  Call baselineCommand = catSync)
{
    const Inputs images = inputs(state);
    double baseline = 0;
    bool baselineFirst = true;
    for (auto _ : state) {
        const auto timeBaseline = [&] {
            const QString output = freshOutput("baseline.bin");
            const QStringList call = baselineCommand(images, output);
            baseline += secondsOf([&] { QProcess::execute(call.first(), call.mid(1)); });
        };
        if (baselineFirst)
            timeBaseline();
        const QString output = freshOutput(name);
        const QStringList call = command(images, output);
        bool merged = false;
        state.SetIterationTime(secondsOf([&] {
            merged = QProcess::execute(call.first(), call.mid(1)) == 0;
        }));
        if (!merged)
            state.SkipWithError("the merge failed");
        if (!baselineFirst)
            timeBaseline();
        baselineFirst = !baselineFirst;
    }
    state.counters[RatioReporter::PairedBaseline] =
            benchmark::Counter(baseline, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * 2 * images.size);
}

QString self;

QStringList cliMerge(const Inputs &images, const QString &output)
{
    return { QStringLiteral(QUORVEL_CLI), QStringLiteral("merge"), images.first, images.second,
             QStringLiteral("-o"), output, QStringLiteral("--quiet") };
}

// The raw merge padded by one word, which one checksum over the rest of the image then fills.
QStringList cliMergePadded(const Inputs &images, const QString &output)
{
    return cliMerge(images, output)
            << QStringLiteral("--pad-to") << QString::number(2 * images.size + 4);
}

QStringList cliMergeWithChecksum(const Inputs &images, const QString &output)
{
    const QString end = QString::number(2 * images.size);
    return cliMergePadded(images, output)
            << QStringLiteral("--checksum")
            << QStringLiteral("crc32:384..%1@%1").arg(end);
}

QStringList windowMerge(const Inputs &images, const QString &output)
{
    return windowMergeCall(self, images.first, images.second, QString::number(images.size), output);
}

} // namespace

BENCHMARK_CAPTURE(shellCopy, cat, "cat \"$0\" \"$1\" >\"$2\"")
        ->Arg(512)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(shellCopy, catSync, CatSync)
        ->Arg(512)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inProcess)->Arg(32)->Arg(128)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(childProcess, cli, "cli.bin", cliMerge)
        ->Arg(512)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(childProcess, window, "window.bin", windowMerge)
        ->Arg(512)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
// Two images of 256 MiB: a raw 512 MiB merge with one crc32 checksum, against the same merge
// without it.
BENCHMARK_CAPTURE(childProcess, checksum, "checksum.bin", cliMergeWithChecksum, cliMergePadded)
        ->Arg(256)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    if (isWindowMergeCall(argc, argv))
        return mergeInWindow(argc, argv);
    self = QString::fromLocal8Bit(argv[0]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto name = [](const char *fn, int mib, int iterations, const char *timing = "real_time") {
        return std::string(fn) + "/" + std::to_string(mib) + "/iterations:" + std::to_string(iterations)
                + "/" + timing;
    };
    const std::string cat = name("shellCopy/cat", 512, 5);
    const std::string cli = name("childProcess/cli", 512, 6, "manual_time");
    const std::string window = name("childProcess/window", 512, 6, "manual_time");
    const std::string checksum = name("childProcess/checksum", 256, 8, "manual_time");
    RatioReporter reporter({
            { cli, RatioReporter::pairedBaselineOf(cli), "<= 1.1 (cat + sync beside each run)" },
            { window, RatioReporter::pairedBaselineOf(window), "<= 1.5 (cat + sync beside each run)" },
            { checksum, RatioReporter::pairedBaselineOf(checksum), "<= 1.1 (the merge without the checksum beside each run)" },
            { cli, name("shellCopy/catSync", 512, 5), "cat + sync in a run of its own" },
            { window, name("shellCopy/catSync", 512, 5), "cat + sync in a run of its own" },
            { cli, cat, "no sync in the baseline" },
            { window, cat, "no sync in the baseline" },
            { name("inProcess", 128, 3), name("inProcess", 32, 3), "256 MiB against 64 MiB, linear: 4" },
            { name("inProcess", 512, 3), name("inProcess", 32, 3), "1 GiB against 64 MiB: <= 20" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
