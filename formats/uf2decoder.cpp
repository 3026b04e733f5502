#include "formats/uf2decoder.h"
#include "formats/firstrewrite.h"
#include "formats/uf2block.h"
#include "formats/uf2families.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <set>

namespace {

// The blocks read at once: a piece of 1 MiB.
constexpr qint64 BlocksPerRead = 2048;

constexpr qint64 MostReservedBlocks = 1 << 20;

constexpr size_t MostNamedFamilies = 8;

struct Block
{
    quint32 address;
    quint32 size;
    quint32 index; // in the file
    std::optional<quint32> family;
    bool ignorable; // tagged "ignore this block"
};

QString blockCount(quint32 count)
{
    return count == 1 ? QStringLiteral("1 block") : QStringLiteral("%1 blocks").arg(count);
}

quint32 fieldOf(const char *block, int offset)
{
    return qFromLittleEndian<quint32>(block + offset);
}

QString familyText(std::optional<quint32> family)
{
    return family ? uf2FamilyText(*family) : QStringLiteral("no family");
}

// The families named in a refusal: the first few, and how many more, so that a file of
// thousands of families does not fill a message box with them.
QString familiesText(const std::vector<std::optional<quint32>> &families)
{
    QStringList names;
    for (size_t i = 0; i < families.size() && i < MostNamedFamilies; ++i)
        names.append(familyText(families[i]));
    if (families.size() > MostNamedFamilies)
        names.append(QStringLiteral("and %1 more").arg(families.size() - MostNamedFamilies));
    return names.join(QLatin1String(", "));
}

// Reads the extension tags that follow the payload: each starts on a 4-byte boundary with a
// byte of its size (its own four header bytes included) and three of its type, and a zero word
// ends them. Sets *ignore when one says "ignore this block"; returns why the tags are
// malformed, or an empty string.
QString readExtensionTags(const char *block, quint32 payloadSize, bool *ignore)
{
    quint32 at = (quint32(Uf2PayloadOffset) + payloadSize + 3) & ~3u;
    // A list that fills the data area to its end needs no zero word after it.
    while (at < quint32(Uf2EndMagicField)) {
        const quint32 tag = fieldOf(block, int(at));
        if (tag == 0)
            return QString();
        const quint32 size = tag & 0xFF;
        if (size < 4)
            return QString::asprintf("an extension tag at byte %u gives a size of %u, less than "
                                     "its own 4 bytes",
                                     at, size);
        if (at + size > quint32(Uf2EndMagicField))
            return QString::asprintf("an extension tag at byte %u of %u bytes runs past the "
                                     "data area's end at byte %d",
                                     at, size, Uf2EndMagicField);
        if (tag >> 8 == Uf2IgnoreBlockTag)
            *ignore = true;
        at += (size + 3) & ~3u;
    }
    return QString();
}

// Checks one block and adds it to blocks when its bytes are for the flash, or counts it in
// *skipped when it is not; returns why it is refused, or an empty string.
QString takeBlock(const char *block, quint32 index, std::vector<Block> &blocks, quint32 *skipped)
{
    if (fieldOf(block, 0) != Uf2MagicStart0 || fieldOf(block, 4) != Uf2MagicStart1
        || fieldOf(block, Uf2EndMagicField) != Uf2MagicEnd)
        return QStringLiteral("bad magic number");
    const quint32 flags = fieldOf(block, Uf2FlagsField);
    if (flags & Uf2NotMainFlash) {
        ++*skipped;
        return QString();
    }
    if (flags & Uf2FileContainer)
        return QStringLiteral("a file container block (flag 0x1000) holds a file, not flash");
    const quint32 address = fieldOf(block, Uf2AddressField);
    const quint32 size = fieldOf(block, Uf2PayloadSizeField);
    if (size > Uf2MostPayload)
        return QStringLiteral("a payload of %1 bytes, more than %2").arg(size).arg(Uf2MostPayload);
    bool ignorable = false;
    if (flags & Uf2ExtensionTags) {
        const QString why = readExtensionTags(block, size, &ignorable);
        if (!why.isEmpty())
            return why;
    }
    if (size == 0)
        return QString();
    if (quint64(address) + size - 1 > quint64(MaxAddress))
        return QString::asprintf("bytes from address 0x%08X run past 0xFFFFFFFF", address);
    std::optional<quint32> family;
    if (flags & Uf2FamilyPresent)
        family = fieldOf(block, Uf2FamilyField);
    blocks.push_back({ address, size, index, family, ignorable });
    return QString();
}

// Passes over the blocks tagged "ignore this block", as a bootloader does, unless chosen names
// their family: then they are what was asked for (the one block of RP2XXX_ABSOLUTE that starts
// an RP2350 file, say). Returns how many were passed over.
quint32 passIgnoredBlocks(std::vector<Block> &blocks, std::optional<quint32> chosen)
{
    const auto ignored = [chosen](const Block &block) {
        return block.ignorable && !(chosen && block.family == chosen);
    };
    const auto kept = std::remove_if(blocks.begin(), blocks.end(), ignored);
    const quint32 passed = quint32(blocks.end() - kept);
    blocks.erase(kept, blocks.end());
    return passed;
}

// Keeps the blocks of one family: the one chosen when the file holds several, else all.
QString chooseFamily(std::vector<Block> &blocks, std::optional<quint32> chosen,
                     std::optional<quint32> *taken)
{
    // In the order they first come; the set keeps a file of many families from being searched
    // once for each block.
    std::vector<std::optional<quint32>> families;
    std::set<std::optional<quint32>> seen;
    for (const Block &block : blocks) {
        if (seen.insert(block.family).second)
            families.push_back(block.family);
    }
    const QString names = familiesText(families);
    if (families.size() == 1)
        *taken = families.front();
    if (families.size() <= 1)
        return QString();
    if (!chosen)
        return QStringLiteral("holds blocks of several families (%1); --uf2-family picks one")
                .arg(names);
    if (std::find(families.begin(), families.end(), chosen) == families.end())
        return QStringLiteral("holds no blocks of family %1, only of %2")
                .arg(uf2FamilyText(*chosen), names);
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [chosen](const Block &block) { return block.family != chosen; }),
                 blocks.end());
    *taken = chosen;
    return QString();
}

// The blocks as runs of the file, in the order given; each stays a run of its own, read at its
// own offset.
std::vector<ImageRun> runsOf(const std::vector<Block> &blocks)
{
    std::vector<ImageRun> runs;
    runs.reserve(blocks.size());
    for (const Block &block : blocks)
        runs.push_back({ block.address, block.size,
                         quint64(block.index) * Uf2BlockSize + Uf2PayloadOffset, block.index, 0 });
    return runs;
}

// Refuses the first block, in the order of the file, that writes a byte a block before it
// wrote, and blocks that span too wide.
QString placeBlocks(const std::vector<ImageRun> &fileOrder, quint64 widestSpan)
{
    if (const std::optional<Rewrite> rewrite = firstRewrite(fileOrder))
        return QString::asprintf("block %u: writes address 0x%08X, which block %u wrote",
                                 fileOrder[rewrite->later].line, quint32(rewrite->address),
                                 fileOrder[rewrite->earlier].line);
    quint64 lowest = ~quint64(0);
    quint64 highest = 0;
    for (const ImageRun &run : fileOrder) {
        lowest = qMin<quint64>(lowest, run.address);
        highest = qMax(highest, run.end());
    }
    if (highest > lowest && highest - lowest > widestSpan)
        return spanTooWideText();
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
    // The room for a file of a million blocks at most: a sparse file of a terabyte would ask
    // for gigabytes before its second block is read.
    std::vector<Block> blocks;
    blocks.reserve(size_t(qMin<qint64>(count, MostReservedBlocks)));
    QByteArray piece(int(BlocksPerRead * Uf2BlockSize), Qt::Uninitialized);
    quint32 skipped = 0;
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
            const QString why
                    = takeBlock(piece.constData() + at, quint32(index), blocks, &skipped);
            if (!why.isEmpty())
                return refusedImage(QStringLiteral("block %1: %2").arg(index).arg(why));
        }
    }
    skipped += passIgnoredBlocks(blocks, options.uf2Family);
    std::optional<quint32> family;
    const QString chosen = chooseFamily(blocks, options.uf2Family, &family);
    if (!chosen.isEmpty())
        return refusedImage(chosen);
    std::vector<ImageRun> runs = runsOf(blocks);
    const QString why = placeBlocks(runs, widestSpan(options.anySpan));
    if (!why.isEmpty())
        return refusedImage(why);
    if (blocks.empty() && skipped > 0)
        return refusedImage(QStringLiteral("holds no blocks for the main flash (passed over: "
                                           "%1 flagged not for it or tagged 'ignore this "
                                           "block')")
                                    .arg(blockCount(skipped)));
    if (blocks.empty())
        return refusedImage(QStringLiteral("holds no blocks for the main flash"));
    auto image = std::make_shared<SparseImage>(ImageFormat::Uf2, path);
    image->adoptRuns(std::move(runs));
    DecodedImage decoded;
    decoded.image = image;
    decoded.uf2Family = family;
    decoded.uf2Skipped = skipped;
    return decoded;
}
