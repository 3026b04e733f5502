/*
 * Turns an ELF file held in memory into a sparse image of its loadable bytes, or into a refusal
 * that says why. Control runs in one fixed order inside ElfFile::decode: the file header sets the
 * layout and byte order that later reads depend on, then the program headers give segments, the
 * section headers give the ranges worth taking, and both are crossed into parts that are finally
 * placed in the image. A step that fails leaves a ReadProblem, and the steps after it are skipped.
 * Offsets and sizes from the file are checked against its size before the bytes they point to are
 * read.
 */
#include "formats/elfreader.h"
#include "io/numbertext.h"

#include <QFile>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

// The parts of the ELF layout the reader needs, written out here so that no system header
// decides them.
constexpr char Magic[] = "\x7F" "ELF";
constexpr int ClassOffset = 4; // 1: 32 bits, 2: 64 bits
constexpr int DataOffset = 5; // 1: little-endian, 2: big-endian
constexpr quint32 LoadSegment = 1; // PT_LOAD
constexpr quint32 NoBitsSection = 8; // SHT_NOBITS
constexpr quint64 AllocatedSection = 0x2; // SHF_ALLOC
constexpr quint64 ManyProgramHeaders = 0xFFFF; // PN_XNUM: the real count lives elsewhere
// A section loads once in a real file; segments that cover the same sections many times over
// would each add them again.
constexpr int MostParts = 1 << 20;

// Field offsets and sizes that differ between the two classes.
struct Layout
{
    // Byte offsets within the file header, except headerSize, its full length, and word, the width
    // of address and offset fields: 4 or 8 bytes. The entry sizes and counts are 2 bytes wide in
    // both classes.
    int headerSize, entry, phoff, shoff, phentsize, phnum, shentsize, shnum, word;
    int phSize, pType, pOffset, pVaddr, pPaddr, pFilesz, pMemsz;
    int shSize, shType, shFlags, shOffset, shBytes;
};

// In the struct's rows: the file header, a program header, a section header.
constexpr Layout Elf32 { 52, 24, 28, 32, 42, 44, 46, 48, 4,
                         32, 0, 4, 8, 12, 16, 20,
                         40, 4, 8, 16, 20 };
constexpr Layout Elf64 { 64, 24, 32, 40, 54, 56, 58, 60, 8,
                         56, 0, 8, 16, 24, 32, 40,
                         64, 4, 8, 24, 32 };

struct Segment
{
    // The number in the program header table, as problems report it; skipped headers count too, so
    // it can differ from the position in ElfFile::segments.
    int index;
    quint64 offset, paddr, vaddr, fileSize, memorySize;
    // Set by readSegments once all segments are known, since the choice between paddr and vaddr
    // depends on all of them.
    quint64 load = 0;
};

struct Section
{
    quint64 offset, size;
};

// Bytes of the file that load at address, for segments[segment].
struct Part
{
    quint64 address, offset, size;
    // A position in ElfFile::segments, not the program header number in Segment::index.
    int segment;
};

class ElfFile
{
public:
    ElfFile(const char *data, qint64 size)
        : bytes(reinterpret_cast<const uchar *>(data)), size(quint64(size))
    {
    }

    DecodedImage decode();

private:
    quint64 field(quint64 at, int width) const;
    // Subtracts rather than adds, so a huge offset or length cannot wrap round and pass. With size
    // 100, offset 90 and length 20, the test is 20 <= 10 and fails.
    bool inside(quint64 offset, quint64 length) const
    {
        return offset <= size && length <= size - offset;
    }
    ReadProblem readHeader();
    ReadProblem readSegments();
    ReadProblem readSections();
    ReadProblem partsOf(int position, QVector<Part> &parts) const;
    ReadProblem placeParts(const QVector<Part> &parts, SparseImage &image) const;
    // A problem of a segment: the words name it and its address first.
    ReadProblem segmentProblem(const Segment &segment, ReadProblemCode code,
                               const QString &fact = {}) const
    {
        QStringList facts { QString::number(segment.index), hexText(segment.load, 8) };
        if (!fact.isEmpty())
            facts.append(fact);
        return readProblem(code, facts);
    }

    // Not owned: the caller's data must stay valid while the file is decoded.
    const uchar *bytes;
    quint64 size;
    Layout layout {};
    bool bigEndian = false;
    quint64 entry = 0;
    QVector<Segment> segments;
    QVector<Section> sections;
    bool hasSectionHeaders = false;
};

// Reads an unsigned number of width bytes in the file's byte order. It checks no bounds, so
// callers first make sure that the range lies inside the file.
quint64 ElfFile::field(quint64 at, int width) const
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        // Takes the most significant byte first in either order. For little-endian bytes 34 12, i
        // = 0 reads the 12 and i = 1 the 34, which gives 0x1234.
        const quint64 byte = bytes[at + quint64(bigEndian ? i : width - 1 - i)];
        value = value << 8 | byte;
    }
    return value;
}

ReadProblem ElfFile::readHeader()
{
    // The size test comes first, as the magic, class and byte order are read straight from the
    // first 16 bytes.
    if (size < 16 || std::memcmp(bytes, Magic, 4) != 0)
        return readProblem(ReadProblemCode::NotElf);
    if (bytes[ClassOffset] != 1 && bytes[ClassOffset] != 2)
        return readProblem(ReadProblemCode::UnknownElfClass,
                           { QString::number(bytes[ClassOffset]) });
    if (bytes[DataOffset] != 1 && bytes[DataOffset] != 2)
        return readProblem(ReadProblemCode::UnknownByteOrder,
                           { QString::number(bytes[DataOffset]) });
    layout = bytes[ClassOffset] == 1 ? Elf32 : Elf64;
    bigEndian = bytes[DataOffset] == 2;
    // The length needed is known only once the class is: 52 bytes for 32 bits, 64 for 64. Passing
    // here makes the header fields safe to read for all later steps.
    if (size < quint64(layout.headerSize))
        return readProblem(ReadProblemCode::ElfHeaderCutShort);
    entry = field(layout.entry, layout.word);
    return {};
}

ReadProblem ElfFile::readSegments()
{
    const quint64 offset = field(layout.phoff, layout.word);
    const quint64 entrySize = field(layout.phentsize, 2);
    const quint64 count = field(layout.phnum, 2);
    if (count == ManyProgramHeaders)
        return readProblem(ReadProblemCode::TooManyProgramHeaders);
    // Both factors are 16-bit fields, so the product cannot overflow. Entries larger than phSize
    // are accepted, and the loop steps by the file's own entrySize.
    if (count > 0 && (entrySize < quint64(layout.phSize) || !inside(offset, entrySize * count)))
        return readProblem(ReadProblemCode::ProgramHeadersOutside);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = offset + i * entrySize;
        if (field(at + quint64(layout.pType), 4) != LoadSegment)
            continue;
        // The values follow the member order of Segment, where paddr precedes vaddr, the reverse
        // of their order in the file.
        Segment segment { int(i), field(at + quint64(layout.pOffset), layout.word),
                          field(at + quint64(layout.pPaddr), layout.word),
                          field(at + quint64(layout.pVaddr), layout.word),
                          field(at + quint64(layout.pFilesz), layout.word),
                          field(at + quint64(layout.pMemsz), layout.word) };
        // Leaving out empty segments keeps their addresses from deciding the choice below, and
        // lets partsOf subtract 1 from fileSize without wrapping.
        if (segment.fileSize > 0)
            segments.append(segment);
    }
    // Some toolchains leave every physical address 0; the run addresses are then the load ones.
    const bool physical = std::any_of(segments.cbegin(), segments.cend(),
                                      [](const Segment &segment) { return segment.paddr != 0; });
    for (Segment &segment : segments)
        segment.load = physical ? segment.paddr : segment.vaddr;
    return {};
}

ReadProblem ElfFile::readSections()
{
    const quint64 offset = field(layout.shoff, layout.word);
    const quint64 entrySize = field(layout.shentsize, 2);
    const quint64 count = field(layout.shnum, 2);
    // Remembered apart from sections being empty: a file with headers but no usable section yields
    // no parts, whereas one without headers yields whole segments.
    hasSectionHeaders = offset != 0 && count > 0;
    if (!hasSectionHeaders)
        return {};
    if (entrySize < quint64(layout.shSize) || !inside(offset, entrySize * count))
        return readProblem(ReadProblemCode::SectionHeadersOutside);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = offset + i * entrySize;
        const bool allocated = field(at + quint64(layout.shFlags), layout.word) & AllocatedSection;
        const Section section { field(at + quint64(layout.shOffset), layout.word),
                                field(at + quint64(layout.shBytes), layout.word) };
        // Skipped before the range check, because a section without file bytes may carry an offset
        // that points nowhere in the file.
        if (!allocated || field(at + quint64(layout.shType), 4) == NoBitsSection
            || section.size == 0)
            continue;
        if (!inside(section.offset, section.size))
            return readProblem(ReadProblemCode::SectionOutside, { QString::number(i) });
        sections.append(section);
    }
    return {};
}

// Checks one segment and appends the pieces of it that load; parts collects those of all segments
// over the calls.
ReadProblem ElfFile::partsOf(int position, QVector<Part> &parts) const
{
    const Segment &segment = segments[position];
    if (!inside(segment.offset, segment.fileSize))
        return segmentProblem(segment, ReadProblemCode::SegmentOutside);
    if (segment.fileSize > segment.memorySize)
        return segmentProblem(segment, ReadProblemCode::SegmentFileBytes);
    // Compares the last byte, not the end, so a segment may finish exactly at MaxAddress: 0x100
    // bytes at MaxAddress - 0xFF compare 0xFF with 0xFF and pass.
    if (segment.load > quint64(MaxAddress)
        || segment.fileSize - 1 > quint64(MaxAddress) - segment.load)
        return segmentProblem(segment, ReadProblemCode::SegmentPastAddressSpace);
    const auto take = [&](quint64 offset, quint64 size) {
        // A piece keeps its distance from the segment's start. With the segment at offset 0x1000
        // loading at 0x8000, a section at offset 0x1200 lands at 0x8200.
        parts.append({ segment.load + (offset - segment.offset), offset, size, position });
    };
    if (!hasSectionHeaders)
        take(segment.offset, segment.fileSize);
    for (const Section &section : sections) {
        // Only sections wholly within the segment's file bytes count; one that straddles its edge
        // adds nothing. Neither sum can wrap, as both ranges were found inside the file.
        if (section.offset >= segment.offset
            && section.offset + section.size <= segment.offset + segment.fileSize)
            take(section.offset, section.size);
    }
    if (parts.size() > MostParts)
        return segmentProblem(segment, ReadProblemCode::SegmentTooManyPieces,
                              QString::number(MostParts));
    return {};
}

// Every part is measured before the first is copied, so that parts too far apart are refused
// without copying gigabytes first.
ReadProblem ElfFile::placeParts(const QVector<Part> &parts, SparseImage &image) const
{
    quint64 lowest = ~quint64(0);
    quint64 highest = 0;
    for (const Part &part : parts) {
        lowest = qMin(lowest, part.address);
        // One past the last byte, so highest - lowest is the span in bytes. With no parts, highest
        // stays below lowest and the span test is skipped.
        highest = qMax(highest, part.address + part.size);
    }
    // The bytes are held in memory, so their span stays within what an image holds.
    if (highest > lowest && highest - lowest > quint64(MaxDecodedSpan))
        return readProblem(ReadProblemCode::ElfSpanTooWide, { QString::number(MaxDecodedSpan) });
    for (const Part &part : parts) {
        if (!image.add(part.address, reinterpret_cast<const char *>(bytes + part.offset),
                       qint64(part.size)))
            return segmentProblem(segments[part.segment], ReadProblemCode::SegmentsOverlap,
                      hexText(part.address, 8));
    }
    return {};
}

DecodedImage ElfFile::decode()
{
    ReadProblem why = readHeader();
    if (why.isNone())
        why = readSegments();
    if (why.isNone())
        why = readSections();
    QVector<Part> parts;
    for (int i = 0; i < segments.size() && why.isNone(); ++i)
        why = partsOf(i, parts);
    auto image = std::make_shared<SparseImage>();
    if (why.isNone())
        why = placeParts(parts, *image);
    if (why.isNone() && image->isEmpty())
        why = readProblem(ReadProblemCode::NoLoadableBytes);
    if (!why.isNone())
        return refusedImage(why);
    DecodedImage decoded;
    decoded.image = image;
    // An entry point beyond the address space does not refuse the file; the image is returned
    // without a start address.
    if (entry <= quint64(MaxAddress))
        decoded.start = StartAddress { quint32(entry), false };
    return decoded;
}

} // namespace

DecodedImage decodeElf(const char *data, qint64 size)
{
    return ElfFile(data, size).decode();
}

DecodedImage readElfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableImage(file.errorString());
    // The mapping lasts only while file is open, so decoding happens before this function returns.
    // Where mapping fails, the contents are read into memory instead.
    if (const uchar *mapped = file.map(0, file.size()))
        return decodeElf(reinterpret_cast<const char *>(mapped), file.size());
    const QByteArray bytes = file.readAll();
    // readAll can return what it got before a failure, so the error is checked before those bytes
    // are taken for the whole file.
    if (file.error() != QFileDevice::NoError)
        return unreadableImage(file.errorString());
    return decodeElf(bytes.constData(), bytes.size());
}
