#ifndef ELFBUILDER_H
#define ELFBUILDER_H

#include <QByteArray>
#include <QVector>

// ELF files put together byte by byte from the System V ABI's layout, for the reader's tests.
namespace TestSupport {

struct ElfSegment
{
    quint64 paddr = 0;
    quint64 vaddr = 0;
    QByteArray bytes; // p_filesz bytes
    quint64 bssBytes = 0; // p_memsz beyond p_filesz
    quint32 type = 1; // PT_LOAD
};

// A section over part of a segment's bytes.
struct ElfSection
{
    int segment = 0;
    int offset = 0;
    int size = 0;
    quint32 type = 1; // SHT_PROGBITS; 8 is SHT_NOBITS
    quint64 flags = 2; // SHF_ALLOC
};

struct ElfSpec
{
    int bits = 32;
    bool bigEndian = false;
    quint64 entry = 0;
    QVector<ElfSegment> segments;
    QVector<ElfSection> sections; // none: the file has no section headers
    // The first segment starts at file offset 0, so its file bytes begin with the ELF and
    // program headers, as some linkers lay it out; its bytes still load at its paddr.
    bool firstSegmentHoldsHeaders = false;
};

class ElfWriter
{
public:
    explicit ElfWriter(const ElfSpec &spec) : spec(spec), wide(spec.bits == 64) { }

    QByteArray write()
    {
        const int headerSize = wide ? 64 : 52;
        const int programSize = wide ? 56 : 32;
        QVector<qint64> dataAt;
        qint64 at = headerSize + programSize * spec.segments.size();
        for (const ElfSegment &segment : spec.segments) {
            dataAt.append(at);
            at += (segment.bytes.size() + 3) / 4 * 4;
        }
        const qint64 sectionsAt = spec.sections.isEmpty() ? 0 : at;

        file = QByteArray("\x7F" "ELF", 4);
        file.append(char(wide ? 2 : 1)).append(char(spec.bigEndian ? 2 : 1)).append(char(1));
        file.append(QByteArray(9, '\0'));
        put(2, 2).put(40, 2).put(1, 4).word(spec.entry).word(headerSize).word(quint64(sectionsAt));
        put(0, 4).put(quint64(headerSize), 2).put(quint64(programSize), 2);
        put(quint64(spec.segments.size()), 2).put(wide ? 64 : 40, 2);
        put(spec.sections.isEmpty() ? 0 : quint64(spec.sections.size() + 1), 2).put(0, 2);
        for (int i = 0; i < spec.segments.size(); ++i)
            programHeader(spec.segments[i], dataAt[i], i == 0 && spec.firstSegmentHoldsHeaders);
        for (int i = 0; i < spec.segments.size(); ++i) {
            file.append(QByteArray(int(dataAt[i] - file.size()), '\0'));
            file.append(spec.segments[i].bytes);
        }
        if (!spec.sections.isEmpty()) {
            file.append(QByteArray(int(sectionsAt - file.size()), '\0'));
            sectionHeader({ 0, 0, 0, 0, 0 }, 0);
            for (const ElfSection &section : spec.sections)
                sectionHeader(section, dataAt[section.segment] + section.offset);
        }
        return file;
    }

private:
    ElfWriter &put(quint64 value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (spec.bigEndian ? width - 1 - i : i);
            file.append(char(value >> shift));
        }
        return *this;
    }
    ElfWriter &word(quint64 value) { return put(value, wide ? 8 : 4); }

    void programHeader(const ElfSegment &segment, qint64 dataAt, bool fromZero)
    {
        const quint64 offset = fromZero ? 0 : quint64(dataAt);
        const quint64 lead = quint64(dataAt) - offset;
        const quint64 fileSize = lead + quint64(segment.bytes.size());
        put(segment.type, 4);
        if (wide)
            put(5, 4);
        word(offset).word(segment.vaddr - lead).word(segment.paddr - (segment.paddr ? lead : 0));
        word(fileSize).word(fileSize + segment.bssBytes);
        if (!wide)
            put(5, 4);
        word(4);
    }

    void sectionHeader(const ElfSection &section, qint64 offset)
    {
        put(0, 4).put(section.type, 4).word(section.flags).word(0).word(quint64(offset));
        word(quint64(section.size)).put(0, 4).put(0, 4).word(4).word(0);
    }

    const ElfSpec &spec;
    const bool wide;
    QByteArray file;
};

inline QByteArray elfOf(const ElfSpec &spec)
{
    return ElfWriter(spec).write();
}

} // namespace TestSupport

#endif
