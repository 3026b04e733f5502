#include "crc32.h"
#include "ratioreporter.h"

#include <isa-l/crc.h>
#include <libdeflate.h>
#include <zlib.h>

#include <vector>

namespace {

constexpr size_t BufferSize = size_t(256) << 20;

const std::vector<char> &buffer()
{
    static const std::vector<char> data = [] {
        std::vector<char> bytes(BufferSize);
        quint32 state = 1;
        for (char &byte : bytes) {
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
    const std::vector<char> &data = buffer();
    for (auto _ : state) {
        quint32 crc = update(0u, data.data(), data.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

quint32 (*const Bytewise)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return crc32UpdateBytewise(crc, data, qint64(length));
};
quint32 (*const Zlib)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return quint32(~crc32_z(~crc, reinterpret_cast<const Bytef *>(data), length));
};
quint32 (*const Libdeflate)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return quint32(~libdeflate_crc32(~crc, data, length));
};
quint32 (*const Isal)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return quint32(~crc32_gzip_refl(~crc, reinterpret_cast<const unsigned char *>(data), length));
};
quint32 (*const Chosen)(quint32, const char *, size_t) = [] (quint32 crc, const char *data, size_t length) {
    return crc32Update(crc, data, qint64(length));
};

} // namespace

BENCHMARK_CAPTURE(crcThroughput, bytewise, Bytewise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(crcThroughput, zlib, Zlib)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(crcThroughput, libdeflate, Libdeflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(crcThroughput, isal, Isal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(crcThroughput, chosen, Chosen)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string base = "crcThroughput/bytewise/real_time";
    RatioReporter reporter({
            { "crcThroughput/zlib/real_time", base, "" },
            { "crcThroughput/libdeflate/real_time", base, "" },
            { "crcThroughput/isal/real_time", base, "" },
            { "crcThroughput/chosen/real_time", base, "<= 0.0667 (15x bytewise)" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
