// Writing an image as Intel HEX, and reading Intel HEX and S-records back to a raw image:
// quorvel-cli against objcopy on the same bytes, each as a whole process, so both pay for their
// start-up and their writes alike. UF2, which objcopy has not, is measured against the same
// objcopy runs: writing it against writing Intel HEX, reading it against reading Intel HEX.

#include "benchdata.h"
#include "ratioreporter.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

constexpr qint64 ImageSize = qint64(64) << 20;

void runCommand(benchmark::State &state, const QStringList &command, const QString &output)
{
    const QString image = benchImage(ImageSize, 3);
    QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null"), image });
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(output);
        ::sync();
        state.ResumeTiming();
        QStringList arguments = command.mid(1);
        arguments.replaceInStrings(QStringLiteral("IMAGE"), image);
        if (QProcess::execute(command.first(), arguments) != 0)
            state.SkipWithError("the command failed");
    }
    state.SetBytesProcessed(state.iterations() * ImageSize);
}

void objcopy(benchmark::State &state)
{
    const QString output = benchDirectory() + QStringLiteral("/objcopy.hex");
    runCommand(state, { "objcopy", "-I", "binary", "-O", "ihex", "IMAGE", output }, output);
}

// objcopy with the durability of quorvel-cli's atomic replace, which syncs before the rename.
void objcopySync(benchmark::State &state)
{
    const QString output = benchDirectory() + QStringLiteral("/objcopy.hex");
    runCommand(state, { "sh", "-c", "objcopy -I binary -O ihex \"$0\" \"$1\" && sync \"$1\"", "IMAGE", output },
               output);
}

void quorvelCli(benchmark::State &state)
{
    const QString output = benchDirectory() + QStringLiteral("/quorvel.hex");
    runCommand(state, { QUORVEL_CLI, "merge", "IMAGE", "-o", output, "--quiet" }, output);
}

// The 64 MiB image as text, written once by objcopy for both readers.
QString textImage(const char *format)
{
    const QString path = benchDirectory() + QStringLiteral("/image.") + QLatin1String(format);
    if (!QFile::exists(path))
        QProcess::execute(QStringLiteral("objcopy"), { "-I", "binary", "-O", format, benchImage(ImageSize, 3), path });
    QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null"), path });
    return path;
}

// Reading: objcopy with a sync, as quorvel-cli syncs its output before it renames it into place.
void readWithObjcopy(benchmark::State &state, const char *format)
{
    const QString input = textImage(format);
    const QString output = benchDirectory() + QStringLiteral("/objcopy.bin");
    runCommand(state, { "sh", "-c", QStringLiteral("objcopy -I %1 -O binary \"$0\" \"$1\" && sync \"$1\"").arg(QLatin1String(format)),
                        input, output },
               output);
}

void readWithQuorvel(benchmark::State &state, const char *format)
{
    const QString input = textImage(format);
    const QString output = benchDirectory() + QStringLiteral("/quorvel.bin");
    runCommand(state, { QUORVEL_CLI, "merge", input, "-o", output, "--quiet", "--no-header" }, output);
}

void writeUf2(benchmark::State &state)
{
    const QString output = benchDirectory() + QStringLiteral("/quorvel.uf2");
    runCommand(state, { QUORVEL_CLI, "merge", "IMAGE", "-o", output, "--quiet", "--uf2-family", "RP2040" },
               output);
}

// The 64 MiB image as UF2, written once by quorvel-cli for the reading runs.
void readUf2(benchmark::State &state)
{
    const QString input = benchDirectory() + QStringLiteral("/image.uf2");
    if (!QFile::exists(input))
        QProcess::execute(QStringLiteral(QUORVEL_CLI), { "merge", benchImage(ImageSize, 3), "-o", input, "--quiet",
                                                         "--no-header", "--uf2-family", "RP2040" });
    QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null"), input });
    const QString output = benchDirectory() + QStringLiteral("/quorvel.bin");
    runCommand(state, { QUORVEL_CLI, "merge", input, "-o", output, "--quiet", "--no-header" }, output);
}

} // namespace

BENCHMARK(writeUf2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readUf2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(readWithObjcopy, ihex, "ihex")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(readWithQuorvel, ihex, "ihex")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(readWithObjcopy, srec, "srec")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(readWithQuorvel, srec, "srec")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(objcopy)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(objcopySync)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(quorvelCli)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
            { "quorvelCli/iterations:5/real_time", "objcopy/iterations:5/real_time", "<= 1.0 (goal 0.5)" },
            { "quorvelCli/iterations:5/real_time", "objcopySync/iterations:5/real_time", "same durability" },
            { "readWithQuorvel/ihex/iterations:3/real_time", "readWithObjcopy/ihex/iterations:3/real_time",
              "<= 0.5 (objcopy + sync)" },
            { "readWithQuorvel/srec/iterations:3/real_time", "readWithObjcopy/srec/iterations:3/real_time",
              "<= 0.5 (objcopy + sync)" },
            { "writeUf2/iterations:5/real_time", "objcopySync/iterations:5/real_time", "UF2 against hex" },
            { "readUf2/iterations:3/real_time", "readWithObjcopy/ihex/iterations:3/real_time",
              "UF2 against hex" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
