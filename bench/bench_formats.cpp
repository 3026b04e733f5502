// Writing an image as Intel HEX, and reading Intel HEX and S-records back to a raw image, as a
// user runs them (the header stamped) and with --no-header, and two hex inputs into one image:
// quorvel-cli against objcopy and against the durable copy of its own result (cat RESULT > o &&
// sync o), each as a whole process, so all pay for their start-up and their writes alike. UF2, which objcopy has not, is
// measured against the same copies and against the hex runs.

#include "benchdata.h"
#include "ratioreporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 ImageSize = qint64(64) << 20;
// The most threads a text input is read or written on.
constexpr int MostWorkers = 8;

const char *const CpuCounter = "cpu_s";
const char *const PerWorkerCounter = "MB/s/worker";

QString image()
{
    return benchImage(ImageSize, 3);
}

// The 64 MiB image as text, written once by objcopy for every reader.
QString textImage(const char *format)
{
    const QString path = benchDirectory() + QStringLiteral("/image.") + QLatin1String(format);
    if (!QFile::exists(path))
        QProcess::execute(QStringLiteral("objcopy"),
                          { "-I", "binary", "-O", format, image(), path });
    return path;
}

void warm(const QString &file)
{
    QProcess::execute(QStringLiteral("sh"),
                      { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null"), file });
}

double secondsOf(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

struct Timing
{
    double wall = 0;
    double cpu = 0; // user and system time of the process and its threads
    bool done = false;
};

// Runs command (OUT standing for output) after removing the output before and writing back
// all dirty pages, so that no run pays for the writeback of the one before.
Timing timeCommand(QStringList command, const QString &output)
{
    QFile::remove(output);
    ::sync();
    command.replaceInStrings(QStringLiteral("OUT"), output);
    Timing timing;
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    timing.done = QProcess::execute(command.first(), command.mid(1)) == 0;
    timing.wall = double(timer.nsecsElapsed()) / 1e9;
    timing.cpu = childCpuSeconds() - cpuBefore;
    return timing;
}

// Times command, and beside every iteration, in alternating order, baseline: the disk's speed
// drifts over a run, and the ratio is read from the pair. Reports the CPU time and the
// megabytes of image per second and worker too.
void pairedRun(benchmark::State &state, const QStringList &command, const QStringList &baseline)
{
    const QString output = benchDirectory() + QStringLiteral("/subject.out");
    const QString baselineOutput = benchDirectory() + QStringLiteral("/baseline.out");
    double baselineSeconds = 0;
    double cpu = 0;
    double wall = 0;
    bool baselineFirst = true;
    for (auto _ : state) {
        if (baselineFirst)
            baselineSeconds += timeCommand(baseline, baselineOutput).wall;
        const Timing timing = timeCommand(command, output);
        if (!timing.done)
            state.SkipWithError("the command failed");
        state.SetIterationTime(timing.wall);
        cpu += timing.cpu;
        wall += timing.wall;
        if (!baselineFirst)
            baselineSeconds += timeCommand(baseline, baselineOutput).wall;
        baselineFirst = !baselineFirst;
    }
    const double iterations = double(state.iterations());
    const int workers = qBound(1, QThread::idealThreadCount(), MostWorkers);
    state.counters[RatioReporter::PairedBaseline] =
            benchmark::Counter(baselineSeconds, benchmark::Counter::kAvgIterations);
    state.counters[CpuCounter] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters[PerWorkerCounter] = ImageSize / 1e6 / (wall / iterations) / workers;
    state.SetBytesProcessed(state.iterations() * ImageSize);
}

// The durable copy of a result: its bytes written and on the disk, nothing decoded.
QStringList durableCopy(const QString &result)
{
    return { "sh", "-c", "cat \"$0\" > \"$1\" && sync \"$1\"", result, "OUT" };
}

// Half of the image, from its start or from its middle, as Intel HEX at address 0, written once
// by objcopy: a bootloader and an application built apart.
QString halfAsHex(bool second)
{
    const QString path = benchDirectory() + (second ? QStringLiteral("/app.hex")
                                                    : QStringLiteral("/boot.hex"));
    if (!QFile::exists(path)) {
        const QString half = path + QStringLiteral(".bin");
        QProcess::execute(QStringLiteral("sh"),
                          { "-c",
                            QStringLiteral("dd if=\"$0\" of=\"$1\" bs=1M count=%1 skip=%2 "
                                           "status=none")
                                    .arg(ImageSize >> 21)
                                    .arg(second ? ImageSize >> 21 : 0),
                            image(), half });
        QProcess::execute(QStringLiteral("objcopy"), { "-I", "binary", "-O", "ihex", half, path });
        QFile::remove(half);
    }
    return path;
}

// Reading two text images into one raw image, the second at the offset where the first ends:
// the common pipeline of a bootloader and an application.
void readTwoHex(benchmark::State &state)
{
    warm(halfAsHex(false));
    warm(halfAsHex(true));
    warm(image());
    const QString offset = QStringLiteral("@0x%1").arg(ImageSize / 2, 0, 16);
    pairedRun(state,
              { QUORVEL_CLI, "merge", halfAsHex(false), halfAsHex(true) + offset, "-o", "OUT",
                "--quiet" },
              durableCopy(image()));
}

// Reading a text image into a raw one; the baseline copies the raw image it gives.
void readText(benchmark::State &state, const char *format, bool header)
{
    const QString input = textImage(format);
    warm(input);
    warm(image());
    QStringList command { QUORVEL_CLI, "merge", input, "-o", "OUT", "--quiet" };
    if (!header)
        command << "--no-header";
    pairedRun(state, command, durableCopy(image()));
}

// objcopy with a sync, as quorvel-cli syncs its output before it renames it into place.
void readWithObjcopy(benchmark::State &state, const char *format)
{
    const QString input = textImage(format);
    warm(input);
    pairedRun(state,
              { "sh", "-c",
                QStringLiteral("objcopy -I %1 -O binary \"$0\" \"$1\" && sync \"$1\"")
                        .arg(QLatin1String(format)),
                input, "OUT" },
              durableCopy(image()));
}

// Writing the raw image as Intel HEX; the baseline copies hex text of the same records.
void writeHex(benchmark::State &state)
{
    warm(image());
    warm(textImage("ihex"));
    pairedRun(state, { QUORVEL_CLI, "merge", image(), "-o", "OUT.hex", "--quiet" },
              durableCopy(textImage("ihex")));
}

void objcopyHex(benchmark::State &state)
{
    warm(image());
    pairedRun(state,
              { "sh", "-c", "objcopy -I binary -O ihex \"$0\" \"$1\" && sync \"$1\"", image(),
                "OUT" },
              durableCopy(textImage("ihex")));
}

// The 64 MiB image as UF2, written once by quorvel-cli for the reading runs and the copy.
QString uf2Image()
{
    const QString path = benchDirectory() + QStringLiteral("/image.uf2");
    if (!QFile::exists(path))
        QProcess::execute(QStringLiteral(QUORVEL_CLI),
                          { "merge", image(), "-o", path, "--quiet", "--no-header",
                            "--uf2-family", "RP2040" });
    return path;
}

void writeUf2(benchmark::State &state)
{
    warm(image());
    warm(uf2Image());
    pairedRun(state,
              { QUORVEL_CLI, "merge", image(), "-o", "OUT.uf2", "--quiet", "--uf2-family",
                "RP2040" },
              durableCopy(uf2Image()));
}

void readUf2(benchmark::State &state)
{
    warm(uf2Image());
    warm(image());
    pairedRun(state, { QUORVEL_CLI, "merge", uf2Image(), "-o", "OUT", "--quiet", "--no-header" },
              durableCopy(image()));
}

std::string nameOf(const std::string &benchmark)
{
    return benchmark + "/iterations:5/manual_time";
}

} // namespace

BENCHMARK_CAPTURE(readText, ihex, "ihex", true)
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(readText, ihex_no_header, "ihex", false)
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(readTwoHex)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(readWithObjcopy, ihex, "ihex")
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(readText, srec, "srec", true)
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(readText, srec_no_header, "srec", false)
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(readWithObjcopy, srec, "srec")
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(writeHex)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(objcopyHex)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(writeUf2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(readUf2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const auto paired = [](const std::string &benchmark) {
        return RatioReporter::pairedBaselineOf(nameOf(benchmark));
    };
    RatioReporter reporter({
            { nameOf("readText/ihex"), paired("readText/ihex"),
              "<= 2.0 (durable copy of the .bin, beside each run)" },
            { nameOf("readText/ihex"), nameOf("readWithObjcopy/ihex"), "<= 0.25 (objcopy + sync)" },
            { nameOf("readText/ihex_no_header"), paired("readText/ihex_no_header"),
              "<= 1.5 (--no-header, against the same copy)" },
            { nameOf("readTwoHex"), paired("readTwoHex"),
              "<= 1.5 (two hex of 32 MiB, durable copy of the .bin)" },
            { nameOf("readText/srec"), paired("readText/srec"),
              "<= 2.0 (durable copy of the .bin, beside each run)" },
            { nameOf("readText/srec"), nameOf("readWithObjcopy/srec"), "<= 0.25 (objcopy + sync)" },
            { nameOf("readText/srec_no_header"), paired("readText/srec_no_header"),
              "--no-header, against the same copy" },
            { nameOf("writeHex"), paired("writeHex"),
              "<= 1.1 (durable copy of the hex text, beside each run)" },
            { nameOf("writeHex"), nameOf("objcopyHex"), "objcopy + sync" },
            { nameOf("writeUf2"), paired("writeUf2"),
              "durable copy of the UF2 file, beside each run" },
            { nameOf("writeUf2"), nameOf("writeHex"), "UF2 against hex" },
            { nameOf("readUf2"), paired("readUf2"), "--no-header, durable copy of the .bin" },
            { nameOf("readUf2"), nameOf("readText/ihex_no_header"), "UF2 against hex" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
