#ifndef FUZZRECORDFILE_H
#define FUZZRECORDFILE_H

#include "formats/chunkbytes.h"
#include "formats/chunkedrecordfile.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

QByteArray bytesOf(const DecodedImage &decoded)
{
    if (!decoded.image)
        return QByteArray();
    QByteArray bytes(int(qMin<qint64>(decoded.image->span(), 1 << 16)), '\0');
    decoded.image->read(0, bytes.data(), bytes.size());
    return bytes;
}

// The readers of outside files take a path, so each input is written to one scratch file first;
// its path, or an empty one when it cannot be written.
QString scratchFileOf(const uint8_t *data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        return QString();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    return file.flush() ? file.fileName() : QString();
}

bool sameStart(const DecodedImage &a, const DecodedImage &b)
{
    if (a.start.has_value() != b.start.has_value()
        || a.otherStart.has_value() != b.otherStart.has_value()
        || a.afterEndLine != b.afterEndLine)
        return false;
    if (a.otherStart && (a.otherStart->line != b.otherStart->line
                         || a.otherStart->address.value != b.otherStart->address.value))
        return false;
    return !a.start || (a.start->value == b.start->value && a.start->segmented == b.start->segmented);
}

// The runs, cut where they are, and the lines they start on.
bool sameRuns(const DecodedImage &a, const DecodedImage &b)
{
    if (!a.image || !b.image)
        return !a.image && !b.image;
    const std::vector<ImageRun> &x = a.image->runList();
    const std::vector<ImageRun> &y = b.image->runList();
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const ImageRun &r, const ImageRun &s) {
                          return r.address == s.address && r.length == s.length
                                  && r.position == s.position && r.line == s.line
                                  && r.skip == s.skip;
                      });
}

// Keeps every byte each chunk hands over, with its address, in the chunks' order.
class ByteCollector : public ChunkBytesTaker
{
public:
    using Taken = std::vector<std::pair<quint64, unsigned char>>;

    bool begin(quint64 address, int chunks) override
    {
        firstAddress = address;
        taken.assign(size_t(chunks), Taken());
        return true;
    }
    std::unique_ptr<ChunkBytes> chunk(int index) override
    {
        return std::make_unique<Chunk>(taken[size_t(index)]);
    }
    std::shared_ptr<const DecodedCopy> copyOf(const SparseImage &) override { return nullptr; }

    quint64 firstAddress = 0;
    std::vector<Taken> taken;

private:
    class Chunk : public ChunkBytes
    {
    public:
        explicit Chunk(Taken &taken) : taken(taken) { }
        void take(quint64 address, const unsigned char *data, int length) override
        {
            for (int i = 0; i < length; ++i)
                taken.emplace_back(address + quint64(i), data[i]);
        }
        void finish() override { }

    private:
        Taken &taken;
    };
};

// The bytes handed over while the chunks were decoded are the image's, each once, and an image
// whose bytes came in ascending order starts at the address told before the first chunk.
bool sameBytesTaken(const DecodedImage &decoded, const ByteCollector &collector)
{
    if (!decoded.image)
        return true;
    const QByteArray bytes = bytesOf(decoded);
    qint64 count = 0;
    bool ascending = true;
    quint64 next = 0;
    for (const ByteCollector::Taken &chunk : collector.taken) {
        for (const auto &[address, byte] : chunk) {
            const quint64 offset = address - decoded.image->lowest();
            if (address < decoded.image->lowest()
                || (offset < quint64(bytes.size()) && quint8(bytes[int(offset)]) != byte))
                return false;
            ascending = ascending && (count == 0 || address >= next);
            next = address + 1;
            ++count;
        }
    }
    return count == decoded.image->dataBytes()
            && (!ascending || collector.firstAddress == decoded.image->lowest());
}

} // namespace

// A text input is decoded whole and in chunks of a few bytes, so that every seed crosses chunk
// boundaries; the two must agree on the bytes and on any refusal, its line included, and the
// bytes the chunks hand over while they are decoded must be the image's.
inline int decodeAsFile(ImageFormat format, const uint8_t *data, size_t size)
{
    const QString path = scratchFileOf(data, size);
    if (path.isEmpty())
        return 0;
    // A few bytes a chunk, and no more than about 32 chunks, each of which opens the file.
    const qint64 chunkBytes
            = qMax<qint64>(size > 0 ? 1 + data[size - 1] % 64 : 1, qint64(size) / 32);
    const DecodedImage whole = decodeRecordFile(format, path, {}, qint64(size) + 1);
    ByteCollector collector;
    DecodeOptions taking;
    taking.bytes = &collector;
    const DecodedImage chunked = decodeRecordFile(format, path, taking, chunkBytes);
    if (readProblemText(whole.problem) != readProblemText(chunked.problem) || bytesOf(whole) != bytesOf(chunked)
        || !sameStart(whole, chunked) || !sameRuns(whole, chunked)
        || !sameBytesTaken(chunked, collector))
        std::abort();
    // Data of any span, as info and diff read it, decodes to the same runs where the narrower
    // decode took the file, chunked as whole.
    DecodeOptions anySpan;
    anySpan.anySpan = true;
    const DecodedImage wide = decodeRecordFile(format, path, anySpan, chunkBytes);
    const DecodedImage wideWhole = decodeRecordFile(format, path, anySpan, qint64(size) + 1);
    if (readProblemText(wide.problem) != readProblemText(wideWhole.problem) || !sameRuns(wide, wideWhole) || !sameStart(wide, wideWhole)
        || (whole.image && (!sameRuns(whole, wide) || !sameStart(whole, wide))))
        std::abort();
    // Records written again, resolved: the runs that are left must lie apart and ascending, and
    // where identical accepts them, its bytes are those that replace keeps. The file is taken
    // whole, since the chunks agree already.
    QByteArray identical;
    for (const OverlapPolicy policy : { OverlapPolicy::Identical, OverlapPolicy::Replace }) {
        DecodeOptions resolving;
        resolving.overlaps = policy;
        const DecodedImage resolved = decodeRecordFile(format, path, resolving, qint64(size) + 1);
        if (!resolved.image)
            continue;
        quint64 end = 0;
        for (const ImageRun &run : resolved.image->runList()) {
            if (run.address < end)
                std::abort();
            end = run.end();
        }
        const QByteArray bytes = bytesOf(resolved);
        if (policy == OverlapPolicy::Identical)
            identical = bytes;
        else if (!identical.isEmpty() && identical != bytes)
            std::abort();
    }
    return 0;
}

#endif
