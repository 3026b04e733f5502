#include "formats/uf2decoder.h"
#include "formats/firstrewrite.h"
#include "formats/uf2block.h"
#include "formats/uf2families.h"
#include "io/numbertext.h"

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
ReadProblem readExtensionTags(const char *block, quint32 payloadSize, bool *ignore)
{
    quint32 at = (quint32(Uf2PayloadOffset) + payloadSize + 3) & ~3u;
    // A list that fills the data area to its end needs no zero word after it.
    while (at < quint32(Uf2EndMagicField)) {
        const quint32 tag = fieldOf(block, int(at));
        if (tag == 0)
            return {};
        const quint32 size = tag & 0xFF;
        if (size < 4)
            return readProblem(ReadProblemCode::TagTooShort,
                               { QString::number(at), QString::number(size) });
        if (at + size > quint32(Uf2EndMagicField))
            return readProblem(ReadProblemCode::TagPastDataArea,
                               { QString::number(at), QString::number(size),
                                 QString::number(Uf2EndMagicField) });
        if (tag >> 8 == Uf2IgnoreBlockTag)
            *ignore = true;
        at += (size + 3) & ~3u;
    }
    return {};
}

// Checks one block and adds it to blocks when its bytes are for the flash, or counts it in
// *skipped when it is not; returns why it is refused, or an empty string.
ReadProblem takeBlock(const char *block, quint32 index, std::vector<Block> &blocks,
                      quint32 *skipped)
{
    if (fieldOf(block, 0) != Uf2MagicStart0 || fieldOf(block, 4) != Uf2MagicStart1
        || fieldOf(block, Uf2EndMagicField) != Uf2MagicEnd)
        return readProblem(ReadProblemCode::BadMagic);
    const quint32 flags = fieldOf(block, Uf2FlagsField);
    if (flags & Uf2NotMainFlash) {
        ++*skipped;
        return {};
    }
    if (flags & Uf2FileContainer)
        return readProblem(ReadProblemCode::FileContainer);
    const quint32 address = fieldOf(block, Uf2AddressField);
    const quint32 size = fieldOf(block, Uf2PayloadSizeField);
    if (size > Uf2MostPayload)
        return readProblem(ReadProblemCode::PayloadTooLarge,
                           { QString::number(size), QString::number(Uf2MostPayload) });
    bool ignorable = false;
    if (flags & Uf2ExtensionTags) {
        const ReadProblem why = readExtensionTags(block, size, &ignorable);
        if (!why.isNone())
            return why;
    }
    if (size == 0)
        return {};
    if (quint64(address) + size - 1 > quint64(MaxAddress))
        return readProblem(ReadProblemCode::RunsPastAddressSpace, { hexText(address, 8) });
    std::optional<quint32> family;
    if (flags & Uf2FamilyPresent)
        family = fieldOf(block, Uf2FamilyField);
    blocks.push_back({ address, size, index, family, ignorable });
    return {};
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
ReadProblem chooseFamily(std::vector<Block> &blocks, std::optional<quint32> chosen,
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
        return {};
    if (!chosen)
        return readProblem(ReadProblemCode::SeveralFamilies, { names });
    if (std::find(families.begin(), families.end(), chosen) == families.end())
        return readProblem(ReadProblemCode::NoBlocksOfFamily, { uf2FamilyText(*chosen), names });
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [chosen](const Block &block) { return block.family != chosen; }),
                 blocks.end());
    *taken = chosen;
    return {};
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
ReadProblem placeBlocks(const std::vector<ImageRun> &fileOrder, quint64 widestSpan)
{
    if (const std::optional<Rewrite> rewrite = firstRewrite(fileOrder))
        return readProblem(ReadProblemCode::BlockWritesAgain,
                           { hexText(quint32(rewrite->address), 8),
                             QString::number(fileOrder[rewrite->earlier].line) })
                .atBlock(fileOrder[rewrite->later].line);
    quint64 lowest = ~quint64(0);
    quint64 highest = 0;
    for (const ImageRun &run : fileOrder) {
        lowest = qMin<quint64>(lowest, run.address);
        highest = qMax(highest, run.end());
    }
    if (highest > lowest && highest - lowest > widestSpan)
        return spanTooWide();
    return {};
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
        return refusedImage(readProblem(ReadProblemCode::BlockCutShort,
                                        { QString::number(size), QString::number(Uf2BlockSize) })
                                    .atBlock(quint64(count)));
    if (count > qint64(MaxAddress))
        return refusedImage(readProblem(ReadProblemCode::TooManyBlocks));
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
            const ReadProblem why
                    = takeBlock(piece.constData() + at, quint32(index), blocks, &skipped);
            if (!why.isNone())
                return refusedImage(why.atBlock(quint64(index)));
        }
    }
    skipped += passIgnoredBlocks(blocks, options.uf2Family);
    std::optional<quint32> family;
    const ReadProblem chosen = chooseFamily(blocks, options.uf2Family, &family);
    if (!chosen.isNone())
        return refusedImage(chosen);
    std::vector<ImageRun> runs = runsOf(blocks);
    const ReadProblem why = placeBlocks(runs, widestSpan(options.anySpan));
    if (!why.isNone())
        return refusedImage(why);
    if (blocks.empty() && skipped > 0) {
        ReadProblem problem = readProblem(ReadProblemCode::NoMainFlashBlocksSkipped,
                                          { QString::number(skipped) });
        problem.count = skipped;
        return refusedImage(problem);
    }
    if (blocks.empty())
        return refusedImage(readProblem(ReadProblemCode::NoMainFlashBlocks));
    auto image = std::make_shared<SparseImage>(ImageFormat::Uf2, path);
    image->adoptRuns(std::move(runs));
    DecodedImage decoded;
    decoded.image = image;
    decoded.uf2Family = family;
    decoded.uf2Skipped = skipped;
    return decoded;
}
