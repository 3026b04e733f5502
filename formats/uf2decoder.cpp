#include "formats/uf2decoder.h"
#include "formats/uf2block.h"
#include "formats/uf2families.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

// The blocks read at once: a piece of 1 MiB.
constexpr qint64 BlocksPerRead = 2048;

struct Block
{
    quint32 address;
    quint32 size;
    quint32 index; // in the file
    std::optional<quint32> family;
};

quint64 endOf(const Block &block)
{
    return quint64(block.address) + block.size;
}

quint32 fieldOf(const char *block, int offset)
{
    return qFromLittleEndian<quint32>(block + offset);
}

QString familyText(std::optional<quint32> family)
{
    return family ? uf2FamilyText(*family) : QStringLiteral("no family");
}

// Checks one block and adds it to blocks when its bytes are for the flash; returns why it is
// refused, or an empty string.
QString takeBlock(const char *block, quint32 index, std::vector<Block> &blocks)
{
    if (fieldOf(block, 0) != Uf2MagicStart0 || fieldOf(block, 4) != Uf2MagicStart1
        || fieldOf(block, Uf2EndMagicField) != Uf2MagicEnd)
        return QStringLiteral("bad magic number");
    const quint32 flags = fieldOf(block, Uf2FlagsField);
    if (flags & Uf2NotMainFlash)
        return QString();
    if (flags & Uf2FileContainer)
        return QStringLiteral("a file container block (flag 0x1000) holds a file, not flash");
    const quint32 address = fieldOf(block, Uf2AddressField);
    const quint32 size = fieldOf(block, Uf2PayloadSizeField);
    if (size > Uf2MostPayload)
        return QStringLiteral("a payload of %1 bytes, more than %2").arg(size).arg(Uf2MostPayload);
    if (size == 0)
        return QString();
    if (quint64(address) + size - 1 > quint64(MaxAddress))
        return QString::asprintf("bytes from address 0x%08X run past 0xFFFFFFFF", address);
    std::optional<quint32> family;
    if (flags & Uf2FamilyPresent)
        family = fieldOf(block, Uf2FamilyField);
    blocks.push_back({ address, size, index, family });
    return QString();
}

// Keeps the blocks of one family: the one chosen when the file holds several, else all.
QString chooseFamily(std::vector<Block> &blocks, std::optional<quint32> chosen,
                     std::optional<quint32> *taken)
{
    std::vector<std::optional<quint32>> families;
    for (const Block &block : blocks) {
        if (std::find(families.begin(), families.end(), block.family) == families.end())
            families.push_back(block.family);
    }
    QStringList names;
    for (const std::optional<quint32> &family : families)
        names.append(familyText(family));
    if (families.size() == 1)
        *taken = families.front();
    if (families.size() <= 1)
        return QString();
    if (!chosen)
        return QStringLiteral("holds blocks of several families (%1); --uf2-family picks one")
                .arg(names.join(QLatin1String(", ")));
    if (std::find(families.begin(), families.end(), chosen) == families.end())
        return QStringLiteral("holds no blocks of family %1, only of %2")
                .arg(uf2FamilyText(*chosen), names.join(QLatin1String(", ")));
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [chosen](const Block &block) { return block.family != chosen; }),
                 blocks.end());
    *taken = chosen;
    return QString();
}

// Sorts the blocks by address and refuses two that write the same byte.
QString placeBlocks(std::vector<Block> &blocks)
{
    std::sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) {
        return a.address != b.address ? a.address < b.address : a.index < b.index;
    });
    const Block *reaching = nullptr; // the block that ends highest so far
    for (const Block &block : blocks) {
        if (reaching && block.address < endOf(*reaching)) {
            const Block &later = block.index > reaching->index ? block : *reaching;
            const Block &earlier = &later == &block ? *reaching : block;
            return QString::asprintf("block %u: writes address 0x%08X, which block %u wrote",
                                     later.index, block.address, earlier.index);
        }
        if (!reaching || endOf(block) > endOf(*reaching))
            reaching = &block;
    }
    if (reaching && endOf(*reaching) - blocks.front().address > quint64(MaxDecodedSpan))
        return QStringLiteral("the data spans more than %1 bytes").arg(MaxDecodedSpan);
    return QString();
}

} // namespace

bool isUf2Head(const QByteArray &head)
{
    return head.size() >= 8 && fieldOf(head.constData(), 0) == Uf2MagicStart0
            && fieldOf(head.constData(), 4) == Uf2MagicStart1;
}

DecodedImage decodeUf2File(const QString &path, const DecodeOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableImage(file.errorString());
    const qint64 size = file.size();
    const qint64 count = size / Uf2BlockSize;
    if (size % Uf2BlockSize != 0)
        return refusedImage(QStringLiteral("block %1: cut short, the file's %2 bytes are not a "
                                           "multiple of %3")
                                    .arg(count)
                                    .arg(size)
                                    .arg(Uf2BlockSize));
    if (count > qint64(MaxAddress))
        return refusedImage(QStringLiteral("holds more blocks than a 32-bit block number counts"));
    std::vector<Block> blocks;
    blocks.reserve(size_t(count));
    QByteArray piece(int(BlocksPerRead * Uf2BlockSize), Qt::Uninitialized);
    for (qint64 index = 0; index < count;) {
        if (options.progress && !options.progress(index * Uf2BlockSize)) {
            DecodedImage cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        const qint64 wanted = qMin(BlocksPerRead, count - index) * Uf2BlockSize;
        if (file.read(piece.data(), wanted) != wanted)
            return unreadableImage(file.errorString());
        for (qint64 at = 0; at < wanted; at += Uf2BlockSize, ++index) {
            const QString why = takeBlock(piece.constData() + at, quint32(index), blocks);
            if (!why.isEmpty())
                return refusedImage(QStringLiteral("block %1: %2").arg(index).arg(why));
        }
    }
    std::optional<quint32> family;
    QString why = chooseFamily(blocks, options.uf2Family, &family);
    if (why.isEmpty())
        why = placeBlocks(blocks);
    if (!why.isEmpty())
        return refusedImage(why);
    if (blocks.empty())
        return refusedImage(QStringLiteral("holds no blocks for the main flash"));
    std::vector<ImageRun> runs;
    runs.reserve(blocks.size());
    for (const Block &block : blocks)
        runs.push_back({ block.address, block.size,
                         quint64(block.index) * Uf2BlockSize + Uf2PayloadOffset, block.index, 0 });
    // Each block stays a run of its own, read at its own offset.
    auto image = std::make_shared<SparseImage>(ImageFormat::Uf2, path);
    image->adoptRuns(std::move(runs));
    DecodedImage decoded;
    decoded.image = image;
    decoded.uf2Family = family;
    return decoded;
}
