#include "formats/uf2sink.h"
#include "formats/uf2block.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int BlocksPerWrite = 2048;

quint64 blockOf(quint64 address)
{
    return address / Uf2WrittenPayload;
}

} // namespace

void Uf2Sink::prepare(const QVector<ByteRange> &ranges)
{
    const quint64 firstAddress = options.firstAddress;
    qint64 count = 0;
    qint64 lastCounted = -1; // the block of the previous range's last byte
    for (const ByteRange &range : ranges) {
        if (range.isEmpty())
            continue;
        const qint64 first = qint64(blockOf(firstAddress + quint64(range.begin)));
        const qint64 last = qint64(blockOf(firstAddress + quint64(range.end) - 1));
        count += last - first + 1 - (first == lastCounted ? 1 : 0);
        lastCounted = last;
    }
    blockCount = count;
}

Uf2Sink::Uf2Sink(QIODevice &device, const SinkOptions &options)
    : device(device), options(options), payload(Uf2WrittenPayload, char(options.fill)),
      address(options.firstAddress)
{
    out.reserve(BlocksPerWrite * Uf2BlockSize);
    blockAddress = blockOf(address) * Uf2WrittenPayload;
}

void Uf2Sink::moveToBlockOf(quint64 at)
{
    const quint64 start = blockOf(at) * Uf2WrittenPayload;
    if (start == blockAddress)
        return;
    if (touched)
        appendBlock();
    payload.fill(char(options.fill));
    touched = false;
    blockAddress = start;
}

bool Uf2Sink::write(const char *data, qint64 length)
{
    for (qint64 done = 0; done < length && !failed;) {
        moveToBlockOf(address);
        const qint64 at = qint64(address - blockAddress);
        const qint64 count = qMin(length - done, Uf2WrittenPayload - at);
        std::memcpy(payload.data() + at, data + done, size_t(count));
        touched = true;
        address += quint64(count);
        done += count;
        if (out.size() >= BlocksPerWrite * Uf2BlockSize)
            writeOut();
    }
    return !failed;
}

void Uf2Sink::watch(const QVector<ByteRange> &ranges)
{
    for (const ByteRange &range : ranges)
        watchedRanges.append(range.shifted(qint64(options.firstAddress)));
}

bool Uf2Sink::rewrite(const ByteRange &offsets, const QByteArray &bytes)
{
    const ByteRange range = offsets.shifted(qint64(options.firstAddress));
    for (const auto &[address, place] : watchedBlocks) {
        const ByteRange part
                = range.intersected({ qint64(address), qint64(address) + Uf2WrittenPayload });
        if (part.isEmpty())
            continue;
        const qint64 at = place + Uf2PayloadOffset + (part.begin - qint64(address));
        if (!device.seek(at)
            || device.write(bytes.constData() + (part.begin - range.begin), part.size())
                    != part.size())
            return false;
    }
    return true;
}

void Uf2Sink::appendBlock()
{
    const ByteRange addresses { qint64(blockAddress), qint64(blockAddress) + Uf2WrittenPayload };
    for (const ByteRange &range : watchedRanges) {
        if (range.overlaps(addresses)) {
            watchedBlocks.append({ blockAddress, blockNumber * Uf2BlockSize });
            break;
        }
    }
    char block[Uf2BlockSize] = {};
    const auto put = [&block](int offset, quint32 value) {
        qToLittleEndian<quint32>(value, block + offset);
    };
    put(0, Uf2MagicStart0);
    put(4, Uf2MagicStart1);
    put(Uf2FlagsField, Uf2FamilyPresent);
    put(Uf2AddressField, quint32(blockAddress));
    put(Uf2PayloadSizeField, Uf2WrittenPayload);
    put(Uf2BlockNumberField, quint32(blockNumber));
    put(Uf2BlockCountField, quint32(blockCount));
    put(Uf2FamilyField, options.uf2Family);
    std::memcpy(block + Uf2PayloadOffset, payload.constData(), Uf2WrittenPayload);
    put(Uf2EndMagicField, Uf2MagicEnd);
    out.append(block, Uf2BlockSize);
    ++blockNumber;
}

bool Uf2Sink::writeOut()
{
    failed = failed || device.write(out.constData(), out.size()) != out.size();
    out.clear();
    return !failed;
}

bool Uf2Sink::finish()
{
    if (touched)
        appendBlock();
    touched = false;
    return writeOut() && blockNumber == blockCount;
}
