#include "benchdata.h"
#include "dialogdriver.h"
#include "mainwindow.h"
#include "ratioreporter.h"
#include "singlepassmerge.h"
#include "windowactions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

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

void runShell(const QString &script, const Inputs &images, const QString &output)
{
    QProcess::execute(QStringLiteral("sh"),
                      { QStringLiteral("-c"), script, images.first, images.second, output });
}

// The baselines: cat alone, and cat with the durability of an atomic replace (the data
// reaches the disk before it counts).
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

void singlePass(benchmark::State &state)
{
    const Inputs images = inputs(state);
    MergeLayout layout;
    layout.images = { { images.first, 0, images.size }, { images.second, images.size, images.size } };
    for (auto _ : state) {
        state.PauseTiming();
        const QString output = freshOutput("single.bin");
        state.ResumeTiming();
        if (mergeImages(layout, { output }).status != StreamStatus::Ok)
            state.SkipWithError("merge failed");
    }
    state.SetBytesProcessed(state.iterations() * 2 * images.size);
}

// The real window, driven as a user would: select both images, keep the proposed offset,
// press "Start merging" and answer the save dialog.
void windowStages(benchmark::State &state)
{
    const Inputs images = inputs(state);
    const QString previous = QDir::currentPath();
    QDir(benchDirectory()).mkdir(QStringLiteral("temp"));
    QDir::setCurrent(benchDirectory());
    {
        MainWindow window;
        DialogDriver driver;
        selectImages(window, driver, images.first, images.second);
        for (auto _ : state) {
            state.PauseTiming();
            driver.answerFile(freshOutput("window.bin"));
            state.ResumeTiming();
            clickButton(window, "pushButton_Merge");
        }
        const QString complete = QStringLiteral("Message: The bin file merge is complete!");
        if (driver.messages() != QVector<QString>(int(state.iterations()), complete).toList())
            state.SkipWithError(qPrintable(driver.messages().join(QLatin1String("; "))));
    }
    QDir::setCurrent(previous);
    state.SetBytesProcessed(state.iterations() * 2 * images.size);
}

} // namespace

BENCHMARK_CAPTURE(shellCopy, cat, "cat \"$0\" \"$1\" >\"$2\"")
        ->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(shellCopy, catSync, "cat \"$0\" \"$1\" >\"$2\" && sync \"$2\"")
        ->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(singlePass)->Arg(32)->Arg(128)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(windowStages)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto name = [](const char *fn, int mib) {
        return std::string(fn) + "/" + std::to_string(mib) + "/iterations:3/real_time";
    };
    RatioReporter reporter({
            { name("singlePass", 512), name("shellCopy/cat", 512), "<= 1.5" },
            { name("windowStages", 512), name("shellCopy/cat", 512), "<= 3" },
            { name("singlePass", 512), name("shellCopy/catSync", 512), "same durability" },
            { name("windowStages", 512), name("shellCopy/catSync", 512), "same durability" },
            { name("singlePass", 128), name("singlePass", 32), "256 MiB against 64 MiB, linear: 4" },
            { name("singlePass", 512), name("singlePass", 32), "1 GiB against 64 MiB: <= 20" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
