/*
 * Measures the throughput of several CRC-32 routines over one pseudo-random buffer, and the time
 * of whole commands reading a cached file. Each routine is wrapped in a function of one shared
 * signature, so a single template times them all, with a plain read of the memory beside them. The
 * registrations fix sizes, iteration counts and clocks, which the benchmark library writes into
 * the benchmark names. Before the run, main builds the same names to pair subjects with baselines,
 * so a changed registration needs the name builders changed too.
 */
#include "merge/crc32.h"
#include "benchdata.h"
#include "ratioreporter.h"

#include <QProcess>

#include <isa-l/crc.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t BufferSize = size_t(256) << 20;
// The piece a merge checksums right after reading it, still in the processor's cache.
constexpr size_t PieceSize = size_t(1) << 20;

const std::vector<char> &buffer()
{
    static const std::vector<char> data = [] {
        std::vector<char> bytes(BufferSize);
        quint32 state = 1;
        for (char &byte : bytes) {
            // The arithmetic wraps modulo 2^32, and the byte comes from the top bits because the
            // low ones of such a generator repeat quickly: the lowest merely alternates. The fixed
            // seed gives every run the same data.
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    }();
    return data;
}

// Each candidate continues the image checksum the same way: the common CRC-32 of the
// complemented register, complemented again.
template <typename Update>
void crcThroughput(benchmark::State &state, Update update)
{
    // Fetched before the loop, so that filling the buffer on the first call is not timed.
    const char *data = buffer().data();
    const size_t length = size_t(state.range(0));
    for (auto _ : state) {
        quint32 crc = update(0u, data, length);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

quint32 (*const Bytewise)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return crc32UpdateBytewise(crc, data, qint64(length));
};
quint32 (*const Zlib)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    // For crc 0 zlib receives 0xFFFFFFFF and complements it on entry, so the register starts at 0;
    // the outer complement cancels zlib's final one. The cast drops the upper bits that the
    // complement sets where uLong has 64 bits.
    return quint32(~crc32_z(~crc, reinterpret_cast<const Bytef *>(data), length));
};
quint32 (*const Libdeflate)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return quint32(~libdeflate_crc32(~crc, data, length));
};
quint32 (*const Isal)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return quint32(~crc32_gzip_refl(~crc, reinterpret_cast<const unsigned char *>(data), length));
};
// Not a checksum: the plain read bandwidth that bounds every checksum of the buffer.
quint32 (*const MemoryRead)(quint32, const char *, size_t) = [](quint32, const char *data, size_t length) {
    quint64 sum = 0;
    // Reads whole words only, so up to 7 trailing bytes would be left out; both sizes used here
    // are multiples of 8. Folding the upper half into the result makes every bit read count.
    for (size_t i = 0; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        sum ^= word;
    }
    return quint32(sum ^ (sum >> 32));
};
quint32 (*const Chosen)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return crc32Update(crc, data, qint64(length));
};

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(int64_t(BufferSize))->Arg(int64_t(PieceSize));
    benchmark->MinTime(2.0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

std::string nameOf(const char *candidate, size_t size)
{
    // Must equal the name the library derives from sizes(), for example
    // crcThroughput/zlib/1048576/min_time:2.000/real_time.
    return std::string("crcThroughput/") + candidate + "/" + std::to_string(size)
            + "/min_time:2.000/real_time";
}

// A whole command on a cached 512 MiB file, against cat reading the same file.
void command(benchmark::State &state, const char *program, const char *verb)
{
    const QString file = benchImage(qint64(512) << 20, 4);
    // One untimed read fills the page cache; sh passes the operand after the script as $0.
    QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null"), file });
    QStringList arguments;
    if (*verb)
        arguments.append(QString::fromLatin1(verb));
    arguments.append(file);
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(-1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(512) << 20));
}

} // namespace

// The work happens in a child process, so real time is what counts; the 20 iterations reappear in
// commandName.
BENCHMARK_CAPTURE(command, cat, "cat", "")->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(command, crc, QUORVEL_CLI, "crc")->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(command, verify, QUORVEL_CLI, "verify")->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(crcThroughput, bytewise, Bytewise)->Apply(sizes);
BENCHMARK_CAPTURE(crcThroughput, zlib, Zlib)->Apply(sizes);
BENCHMARK_CAPTURE(crcThroughput, libdeflate, Libdeflate)->Apply(sizes);
BENCHMARK_CAPTURE(crcThroughput, isal, Isal)->Apply(sizes);
BENCHMARK_CAPTURE(crcThroughput, chosen, Chosen)->Apply(sizes);
BENCHMARK_CAPTURE(crcThroughput, memoryRead, MemoryRead)->Apply(sizes);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<RatioReporter::Ratio> ratios;
    for (size_t size : { BufferSize, PieceSize }) {
        for (const char *candidate : { "zlib", "libdeflate", "isal", "chosen", "memoryRead" }) {
            // Only the chosen routine on the full buffer carries a goal; the other rows are
            // informative.
            const bool goal = size == BufferSize && std::string(candidate) == "chosen";
            ratios.push_back({ nameOf(candidate, size), nameOf("bytewise", size),
                               goal ? "speed-up >= 15x" : "" });
        }
    }
    const auto commandName = [](const char *name) {
        return std::string("command/") + name + "/iterations:20/real_time";
    };
    ratios.push_back({ commandName("crc"), commandName("cat"), "<= 1.3" });
    ratios.push_back({ commandName("verify"), commandName("cat"), "<= 1.3" });
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
