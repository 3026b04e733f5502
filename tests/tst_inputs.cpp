/*
 * Checks how firmware inputs are recognised and read: decoding ELF files, detecting a format from
 * content, format prefixes on input names, and standard input. Data for the tests is mostly built
 * in memory. Some tests pass it straight to the decoding, detecting and parsing functions, while
 * others write it into a temporary folder, run the command-line program on it and check exit
 * status, output and files. Tests with a `_data` partner run once per row of that table. One test
 * compares real build outputs from a corpus folder and is skipped where that folder is absent.
 */
#include "formats/elfreader.h"
#include "formats/formatdetection.h"
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "clirunner.h"
#include "decodedbytes.h"
#include "elfbuilder.h"
#include "recordtext.h"
#include "testsupport.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

using namespace TestSupport;

namespace {

// Builds the line that the `crc` command is expected to print. Upper-casing applies to the padded
// digits alone, so the `0x` stays lower case: a CRC of 0xab12 gives `0x0000AB12` and a newline.
QByteArray crcText(const QByteArray &bytes)
{
    return "0x" + QByteArray::number(referenceCrc(bytes), 16).rightJustified(8, '0').toUpper() + '\n';
}

// Overwrites four bytes in place, least significant first, so it suits the little-endian files
// alone. There is no range check: `at + 4` must not pass the end. `data()` detaches a shared
// QByteArray, which is why patching a copy of `good` leaves `good` itself intact.
void patch(QByteArray &file, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, file.data() + at);
}

// Code at 0x08000000 and .data stored after it but run from RAM, with a .bss tail.
ElfSpec firmwareSpec(int bits, bool bigEndian)
{
    ElfSpec spec;
    spec.bits = bits;
    spec.bigEndian = bigEndian;
    spec.entry = 0x08000001;
    // The first address of a segment is where its bytes are stored, the second where they run. The
    // code is 48 (0x30) bytes long, so the second segment's load address 0x08000030 follows it
    // directly and the two decode to 64 bytes without a gap.
    spec.segments = { { 0x08000000, 0x08000000, pattern(48, 1) },
                      { 0x08000030, 0x20000000, pattern(16, 2), 64 } };
    // Section offsets count from the start of their segment's bytes. The third section begins at
    // 16, just where the second segment's stored bytes end, so it has nothing in the file to load.
    spec.sections = { { 0, 0, 48 }, { 1, 0, 16 }, { 1, 16, 64, 8, 3 } };
    return spec;
}

#ifdef Q_OS_UNIX
// A process whose standard input is the slave side of a new pseudo-terminal.
class PseudoTerminal
{
public:
    // Opens the master side without making it the test's controlling terminal. The slave's name is
    // set only when opening, granting and unlocking have all succeeded, so an empty `slavePath()`
    // is the sign of failure. `ptsname` returns a static buffer, hence the copy into a QString.
    PseudoTerminal() : master(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    // Closing the master hangs up the slave, so the object has to outlive the child process that
    // reads from `slavePath()`.
    ~PseudoTerminal()
    {
        if (master >= 0)
            close(master);
    }
    QString slavePath() const { return slave; }

private:
    int master;
    QString slave;
};
#endif

} // namespace

// Qt Test finds the tests through the private slots and pairs a test with its table by name:
// `elfDecodes` reads its rows from `elfDecodes_data`. Rename both together, or the test loses its
// rows.
class InputsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void elfDecodes_data();
    void elfDecodes();
    void elfRefusals_data();
    void elfRefusals();
    void elfTooWideRefusedBeforeItsBytesAreCopied();
    void elfSectionsLoadedOverAndOverRefused();
    void elfMatchesItsBuildsOtherOutput_data();
    void elfMatchesItsBuildsOtherOutput();

    void detection_data();
    void detection();
    void inputNames_data();
    void inputNames();
    void prefixesAndFormats_data();
    void prefixesAndFormats();
    void standardInput();
    void standardInputRefusals();

private:
    QString path(const QString &name) const { return work->filePath(name); }

    std::unique_ptr<QTemporaryDir> work;
};

// Qt Test calls this before each test function and again before each row of a table, so files
// written for one row can't be seen by the next. Replacing the pointer deletes the previous folder
// with its contents.
void InputsTest::init()
{
    work = std::make_unique<QTemporaryDir>();
}

void InputsTest::elfDecodes_data()
{
    QTest::addColumn<QByteArray>("elf");
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<QByteArray>("span");

    // .data lands after the code at its load address, and its .bss tail is never written.
    const QByteArray firmware = pattern(48, 1) + pattern(16, 2);
    QTest::newRow("32-bit little-endian") << elfOf(firmwareSpec(32, false)) << 0x08000000u << firmware;
    QTest::newRow("32-bit big-endian") << elfOf(firmwareSpec(32, true)) << 0x08000000u << firmware;
    QTest::newRow("64-bit little-endian") << elfOf(firmwareSpec(64, false)) << 0x08000000u << firmware;
    QTest::newRow("64-bit big-endian") << elfOf(firmwareSpec(64, true)) << 0x08000000u << firmware;

    ElfSpec virtualOnly;
    // With both load addresses 0 the run addresses must be used instead. The first segment covers
    // 0x1000 to 0x101F and the second starts at 0x1040, which leaves 32 bytes expected as 0xFF.
    virtualOnly.segments = { { 0, 0x1000, pattern(32, 3) }, { 0, 0x1040, pattern(8, 4) } };
    const QByteArray holed = pattern(32, 3) + QByteArray(32, '\xFF') + pattern(8, 4);
    QTest::newRow("all physical addresses 0, no section headers") << elfOf(virtualOnly) << 0x1000u << holed;

    ElfSpec headers;
    // The segment's file range also takes in the ELF and program headers here. The one section
    // marks the 40 bytes that are real data, and the expected image starts at 0xC000 with no
    // header bytes in front.
    headers.firstSegmentHoldsHeaders = true;
    headers.segments = { { 0xC000, 0xC000, pattern(40, 5) } };
    headers.sections = { { 0, 0, 40 } };
    QTest::newRow("headers inside the first segment") << elfOf(headers) << 0xC000u << pattern(40, 5);

    ElfSpec sections;
    // The sections pick bytes 0 to 15 and 32 to 47 of the first segment. Bytes 48 to 63 belong to
    // a section with no flags set and are dropped, so the image ends at 0x12F. The second
    // segment's type is not a loadable one; its four bytes would land at 0x110, inside the gap, so
    // finding 0xFF there shows that it was skipped.
    sections.segments = { { 0x100, 0x100, pattern(64, 6) },
                          { 0x110, 0x110, pattern(4, 7), 0, 0x70000001 } };
    sections.sections = { { 0, 0, 16 }, { 0, 32, 16 }, { 0, 48, 16, 1, 0 } };
    const QByteArray picked = pattern(64, 6).left(16) + QByteArray(16, '\xFF') + pattern(64, 6).mid(32, 16);
    QTest::newRow("sections: a gap, one not allocated, a segment not loaded")
            << elfOf(sections) << 0x100u << picked;
}

void InputsTest::elfDecodes()
{
    QFETCH(QByteArray, elf);
    QFETCH(quint32, lowest);
    QFETCH(QByteArray, span);

    const DecodedImage decoded = decodeElf(elf.constData(), elf.size());
    // The problem text is compared first because a failed QCOMPARE leaves the function, so a
    // refused file is reported by its message before `image` is dereferenced.
    QCOMPARE(readProblemText(decoded.problem), QString());
    QCOMPARE(decoded.image->lowest(), quint64(lowest));
    QCOMPARE(decodedBytes(*decoded.image), span);
}

void InputsTest::elfRefusals_data()
{
    QTest::addColumn<QByteArray>("elf");
    QTest::addColumn<QByteArray>("mentions");

    // Offsets of the 32-bit little-endian layout: e_phoff 28, e_shoff 32, the first program
    // header at 52 (p_memsz at 72), the section headers after the segments' bytes.
    const QByteArray good = elfOf(firmwareSpec(32, false));
    QByteArray phoff = good;
    // Close to the largest signed 32-bit value: adding the two 32-byte program headers gives
    // 0x80000030, so a bounds check done in signed 32-bit arithmetic would overflow.
    patch(phoff, 28, 0x7FFFFFF0);
    QByteArray shoff = good;
    // The table now begins 8 bytes before the end of the file, too little for even one 40-byte
    // section header.
    patch(shoff, 32, quint32(good.size()) - 8);
    QByteArray memsz = good;
    // Segment 0 keeps its 48 file bytes but now claims a single byte of memory.
    patch(memsz, 72, 1);
    QByteArray sectionSize = good;
    // The headers of the three sections in the spec are the last 120 bytes of the file, and
    // `sh_size` is at 20 within a header. This enlarges the first of them, which the message
    // counts as section 1.
    patch(sectionSize, good.size() - 3 * 40 + 20, 0x10000);
    ElfSpec plain = firmwareSpec(32, false);
    // The section headers come last in the file, so cutting it would put them outside as well.
    // Without sections, the segment's missing bytes are the one thing left to refuse.
    plain.sections.clear();
    // ELF header, two program headers, the 48 bytes of the first segment and 6 of the second's 16:
    // 170 bytes in all.
    const QByteArray cut = elfOf(plain).left(52 + 2 * 32 + 48 + 6); // into the second segment

    ElfSpec top;
    // Sixteen bytes fit below the 32-bit limit and the other sixteen would run on from
    // 0x100000000. The 64-bit case below starts at that address, so not even its first byte fits.
    top.segments = { { 0xFFFFFFF0, 0xFFFFFFF0, pattern(32, 1) } };
    ElfSpec wide = top;
    wide.bits = 64;
    wide.segments = { { 0x100000000, 0x100000000, pattern(8, 1) } };
    ElfSpec overlapping;
    overlapping.segments = { { 0x1000, 0x1000, pattern(32, 1) }, { 0x1010, 0x1010, pattern(32, 2) } };
    ElfSpec nothing;
    nothing.segments = { { 0x1000, 0x1000, pattern(32, 1), 0, 6 } };

    QTest::newRow("header cut short") << good.left(40) << QByteArray("the ELF header is cut short");
    QTest::newRow("program headers outside") << phoff << QByteArray("the program headers lie outside the file");
    QTest::newRow("section headers outside") << shoff << QByteArray("the section headers lie outside the file");
    QTest::newRow("section bytes outside") << sectionSize << QByteArray("section 1: its bytes lie outside the file");
    QTest::newRow("segment bytes outside") << cut << QByteArray("segment 1 at 0x08000030: its bytes lie outside");
    QTest::newRow("more file than memory bytes") << memsz << QByteArray("segment 0 at 0x08000000: more file bytes");
    QTest::newRow("past 32 bits") << elfOf(top) << QByteArray("segment 0 at 0xFFFFFFF0: runs past address 0xFFFFFFFF");
    QTest::newRow("a 64-bit address") << elfOf(wide) << QByteArray("segment 0 at 0x100000000: runs past");
    QTest::newRow("overlapping segments") << elfOf(overlapping) << QByteArray("segment 1 at 0x00001010: overlaps");
    QTest::newRow("no loadable bytes") << elfOf(nothing) << QByteArray("holds no loadable bytes");
}

void InputsTest::elfRefusals()
{
    QFETCH(QByteArray, elf);
    QFETCH(QByteArray, mentions);
    QVERIFY(writeFile(path(QStringLiteral("fw.elf")), elf));
    // An output from an earlier run is put in place so that the test can tell a refused merge
    // leaves it untouched.
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));

    const Run run = runCli({ "merge", path("fw.elf"), "-o", path("out.bin") });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(path("fw.elf").toUtf8() + ": " + mentions), run.err.constData());
    // A single newline means a single line of error text, with no follow-up messages after the
    // refusal.
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), QByteArray("previous image"));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

// Two segments of 1.5 GiB each, 3 GiB apart from the first byte to the last: refused from
// their headers, not after copying the first and failing to hold both.
void InputsTest::elfTooWideRefusedBeforeItsBytesAreCopied()
{
    ElfSpec two;
    // Small segments get the headers built; the loop then rewrites offsets and sizes to claim
    // 0x60000000 bytes each. The second one ends at 0xC0000000, beyond the 2147483647 bytes that
    // the message gives as the limit.
    two.segments = { { 0, 0, pattern(16, 1) }, { 0x60000000, 0x60000000, pattern(16, 2) } };
    QByteArray elf = elfOf(two);
    // Program headers at 52, 32 bytes each: p_offset at 4, p_filesz at 16, p_memsz at 20.
    for (int i = 0; i < 2; ++i) {
        // The file ranges are placed end to end, at 0x1000 and 0x60001000, so they don't overlap
        // and both lie inside the file once it has been enlarged.
        patch(elf, 52 + 32 * i + 4, 0x1000 + 0x60000000 * quint32(i));
        patch(elf, 52 + 32 * i + 16, 0x60000000);
        patch(elf, 52 + 32 * i + 20, 0x60000000);
    }
    QFile file(path(QStringLiteral("wide.elf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(elf) == elf.size());
    // Extends the file to exactly the end of the second range, 0xC0001000. Were it shorter, the
    // segment could be refused for bytes outside the file, and the width check would go untested.
    // File systems with sparse files need little disk space for this.
    QVERIFY(file.resize(0x1000 + qint64(0xC0000000)));
    file.close();
    QCOMPARE(readProblemText(readElfFile(file.fileName()).problem),
             QStringLiteral("the data spans more than 2147483647 bytes"));
}

// 65534 segments over the same 32 KiB of the file, at addresses 32 KiB apart, and 16384
// one-byte sections in it: a 2.7 MB file that would load a billion pieces.
void InputsTest::elfSectionsLoadedOverAndOverRefused()
{
    // 65534 is the highest count that `e_phnum` can state directly, as ELF reserves 0xFFFF. At
    // 32768 bytes each the segments span 2147418112 bytes, just under the 2147483647 limit, so the
    // refusal has to come from the number of pieces and not from the width.
    const quint32 segments = 65534;
    const quint32 sections = 16384;
    // Layout: ELF header, program headers, section headers, then the 32 KiB that all the segments
    // share. With these counts `data` is 2752500.
    const quint32 data = 52 + 32 * segments + 40 * sections;
    QByteArray elf(int(data + 2 * sections), '\0');
    // The literal is split because `E` is a hex digit and would otherwise be read as part of the
    // `\x7F` escape. Fields that aren't written below keep the zero they were filled with.
    elf.replace(0, 7, "\x7F" "ELF\x01\x01\x01"); // 32 bits, little-endian, version 1
    const auto put16 = [&elf](int at, quint16 value) { qToLittleEndian(value, elf.data() + at); };
    const auto put32 = [&elf](int at, quint32 value) { qToLittleEndian(value, elf.data() + at); };
    put16(16, 2); // ET_EXEC
    put16(18, 40); // EM_ARM
    put32(20, 1);
    put32(28, 52); // e_phoff
    put32(32, 52 + 32 * segments); // e_shoff
    put16(40, 52);
    put16(42, 32);
    put16(44, quint16(segments));
    put16(46, 40);
    put16(48, quint16(sections));
    for (quint32 i = 0; i < segments; ++i) {
        const int at = int(52 + 32 * i);
        put32(at, 1); // PT_LOAD
        put32(at + 4, data);
        // Load and run addresses are the same and advance by the segment's size, so the segments
        // touch without overlapping, though they read the same file bytes.
        put32(at + 8, 2 * sections * i);
        put32(at + 12, 2 * sections * i);
        put32(at + 16, 2 * sections);
        put32(at + 20, 2 * sections);
    }
    for (quint32 j = 0; j < sections; ++j) {
        const int at = int(52 + 32 * segments + 40 * j);
        put32(at + 4, 1); // SHT_PROGBITS
        put32(at + 8, 2); // SHF_ALLOC
        // One byte in every two is taken, so neighbouring sections can't be joined into one piece,
        // and each segment yields 16384 of them.
        put32(at + 16, data + 2 * j);
        put32(at + 20, 1);
    }
    const DecodedImage decoded = decodeElf(elf.constData(), elf.size());
    // After segment 64, 65 times 16384 pieces.
    QCOMPARE(readProblemText(decoded.problem), QStringLiteral("segment 64 at 0x00200000: more than 1048576 pieces to load"));
}

// Each row names an ELF file and another file from the same build. The second is decoded by its
// own format, so the two readings check each other, except for the raw `.bin`, which is compared
// byte for byte.
void InputsTest::elfMatchesItsBuildsOtherOutput_data()
{
    QTest::addColumn<QString>("elf");
    QTest::addColumn<QString>("other");
    QTest::newRow("nRF51, .data stored after the code") << "nrf51-gcc.elf" << "nrf51-gcc.hex";
    QTest::newRow("STM32, armlink") << "stm32f103-armcc.axf" << "stm32f103-armcc.hex";
    QTest::newRow("AVR") << "atmega32a-gcc.elf" << "atmega32a-gcc.hex";
    QTest::newRow("RISC-V") << "ch32v003-riscv.elf" << "ch32v003-riscv.hex";
    QTest::newRow("HCS12X, big-endian") << "hcs12x-be.abs" << "hcs12x-be.s19";
    QTest::newRow("AArch64, 64 bits") << "rpi3-aarch64.elf" << "rpi3-aarch64.bin";
    QTest::newRow("MSP430, headers in the first segment") << "msp430-gcc.elf" << "msp430-gcc.hex";
}

void InputsTest::elfMatchesItsBuildsOtherOutput()
{
    QFETCH(QString, elf);
    QFETCH(QString, other);
    const QString folder = QStringLiteral(QUORVEL_CORPUS "/elf/");
    if (!QFile::exists(folder + elf))
        QSKIP("the shared corpus is not on this machine");

    const DecodedImage fromElf = decodeImageFile(*detectFormat(folder + elf), folder + elf);
    QCOMPARE(readProblemText(fromElf.problem), QString());
    // A raw binary carries no addresses, so the start address is given here as a constant and the
    // file's bytes are compared with the whole decoded span.
    if (other.endsWith(QLatin1String(".bin"))) {
        QCOMPARE(fromElf.image->lowest(), quint64(0x80000));
        QCOMPARE(decodedBytes(*fromElf.image), readFile(folder + other));
        return;
    }
    const DecodedImage fromText = decodeImageFile(*detectFormat(folder + other), folder + other);
    QCOMPARE(readProblemText(fromText.problem), QString());
    // `decodedBytes` gives the bytes but not where they start, so the lowest address is compared
    // separately. Otherwise an image shifted as a whole would pass.
    QCOMPARE(fromElf.image->lowest(), fromText.image->lowest());
    QCOMPARE(decodedBytes(*fromElf.image), decodedBytes(*fromText.image));
}

void InputsTest::detection_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("format"); // -1: none, the extension decides

    const QByteArray hex = intelRecord(0, 0, "abcd");
    const QByteArray srec = sRecord('1', 2, 0x100, "abcd");
    QTest::newRow("ELF magic") << QByteArray("\x7F" "ELF\x01\x01\x01", 7) << int(ImageFormat::Elf);
    QTest::newRow("Intel HEX") << hex + ":00000001FF\n" << int(ImageFormat::IntelHex);
    QTest::newRow("Intel HEX after a byte-order mark and empty lines")
            << "\xEF\xBB\xBF\r\n\n" + hex << int(ImageFormat::IntelHex);
    QTest::newRow("Intel HEX after a line of blanks") << " \t \r\n" + hex << int(ImageFormat::IntelHex);
    QTest::newRow("S-records") << sRecord('0', 2, 0, "hdr") + srec << int(ImageFormat::SRecord);
    QByteArray badChecksum = hex;
    // Alters the last digit before the line end. A `0` becomes `1` and anything else becomes `0`,
    // so the digit is sure to change whatever checksum the record had.
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("raw: ':' but a wrong checksum") << badChecksum << -1;
    QTest::newRow("raw: ':' but no record") << QByteArray(":-) firmware\n") << -1;
    QTest::newRow("raw: 'S' and a digit but no record") << QByteArray("S1 boot\n") << -1;
    // Fills the whole detection length with a line that starts like an S-record and has no line
    // end, so there is no complete record to judge by.
    QTest::newRow("raw: a record cut at 1 KiB") << QByteArray(DetectionLength, 'S').replace(0, 2, "S1") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void InputsTest::detection()
{
    QFETCH(QByteArray, head);
    QFETCH(int, format);
    // Works on bytes alone, with no file name involved. An empty result is mapped to -1, the value
    // the table uses for content that settles nothing.
    const std::optional<ImageFormat> detected = formatOfContent(head);
    QCOMPARE(detected ? int(*detected) : -1, format);
}

void InputsTest::inputNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none, the content decides
    const int hex = int(ImageFormat::IntelHex);
    // A prefix counts only if it is a known format name in lower case at the very start. A single
    // letter before the colon stays part of the path as a drive, and after a prefix has been taken
    // off, the rest is kept as it is: `hex:C:\fw\boot.txt` gives `C:\fw\boot.txt`.
    QTest::newRow("a prefix") << "hex:fw.txt" << "fw.txt" << hex;
    QTest::newRow("every format's name") << "uf2:fw" << "fw" << int(ImageFormat::Uf2);
    QTest::newRow("no prefix") << "fw.hex" << "fw.hex" << -1;
    QTest::newRow("./ before a prefix's word") << "./hex:fw" << "./hex:fw" << -1;
    QTest::newRow("capitals") << "HEX:fw" << "HEX:fw" << -1;
    QTest::newRow("a word that names no format") << "boot:fw" << "boot:fw" << -1;
    QTest::newRow("standard input") << "srec:-" << "-" << int(ImageFormat::SRecord);
    QTest::newRow("a drive") << "C:\\fw\\app.bin" << "C:\\fw\\app.bin" << -1;
    QTest::newRow("a drive, slashes") << "d:/fw/app.bin" << "d:/fw/app.bin" << -1;
    QTest::newRow("a drive's current folder") << "D:app.bin" << "D:app.bin" << -1;
    QTest::newRow("a prefix before a drive") << "hex:C:\\fw\\boot.txt" << "C:\\fw\\boot.txt" << hex;
    QTest::newRow("a prefix before a drive's folder") << "bin:D:app.hex" << "D:app.hex" << int(ImageFormat::Binary);
    QTest::newRow("a colon first") << ":fw" << ":fw" << -1;
}

void InputsTest::inputNames()
{
    QFETCH(QString, typed);
    // This local hides the member function `path()`; here it is the path expected after parsing.
    QFETCH(QString, path);
    QFETCH(int, format);
    const InputName name = parseInputName(typed);
    QCOMPARE(name.path, path);
    QCOMPARE(name.format ? int(*name.format) : -1, format);
}

void InputsTest::prefixesAndFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // FILE stands for the file's path, NATIVE for it with the system's separators. DRIVE: is the
    // drive of the test's folder on Windows, where "C:name" is name in the current folder of C:;
    // elsewhere it is "D:", part of the file's name.
    QTest::addColumn<QStringList>("arguments");
    // An empty value means that the input must be refused. Otherwise the CRC shows which way the
    // file was read: `crcText(bytes)` for decoded data, `crcText(hex)` for the text taken as raw
    // bytes.
    QTest::addColumn<QByteArray>("printed");

    const QByteArray bytes = pattern(40, 1);
    const QByteArray hex = intelHexOf({ { 0x1000, bytes } });
    const QByteArray elf = elfOf(firmwareSpec(32, false));
    const QByteArray firmware = pattern(48, 1) + pattern(16, 2);
    QTest::newRow("hex named .txt is decoded") << "fw.txt" << hex << QStringList { "FILE" } << crcText(bytes);
    QTest::newRow("hex with a byte-order mark") << "fw.hex" << "\xEF\xBB\xBF" + hex << QStringList { "FILE" } << crcText(bytes);
    QTest::newRow("ELF named .bin is decoded") << "fw.bin" << elf << QStringList { "FILE" } << crcText(firmware);
    QTest::newRow("bin: takes the bytes") << "fw.hex" << hex << QStringList { "bin:FILE" } << crcText(hex);
    QTest::newRow("--format bin as before") << "fw.hex" << hex << QStringList { "FILE", "--format", "bin" } << crcText(hex);
    // On Windows the colon of "hex:fw" names a stream of the file "hex"; Wine keeps it in the
    // name. Either way the name reads back what was written.
    QTest::newRow("./hex:name is a path") << "hex:fw" << bytes << QStringList { "./hex:fw" } << crcText(bytes);
    QTest::newRow("HEX: is no prefix") << "HEX:fw" << bytes << QStringList { "HEX:fw" } << crcText(bytes);
    QTest::newRow("elf: forces a malformed ELF") << "fw.bin" << bytes << QStringList { "elf:FILE" } << QByteArray();
    QTest::newRow("malformed .hex is refused") << "fw.hex" << QByteArray("garbage\n") << QStringList { "FILE" } << QByteArray();
    QTest::newRow("a drive is no prefix") << "DRIVE:fw.txt" << hex << QStringList { "DRIVE:fw.txt" } << crcText(bytes);
    QTest::newRow("hex: before a native path") << "fw.txt" << hex << QStringList { "hex:NATIVE" } << crcText(bytes);
    QTest::newRow("bin: before a drive") << "DRIVE:fw.hex" << hex << QStringList { "bin:DRIVE:fw.hex" } << crcText(hex);
}

void InputsTest::prefixesAndFormats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, printed);
#ifdef Q_OS_WIN
    // The first two characters of the folder's path are its drive, such as `C:`. The file is
    // created without that part, and the argument `C:fw.txt` reaches it because the process runs
    // in the same folder.
    const QString drive = work->path().left(2);
    name.remove(QLatin1String("DRIVE:"));
#else
    const QString drive = QStringLiteral("D:");
    name.replace(QLatin1String("DRIVE:"), drive);
#endif
    QVERIFY(writeFile(path(name), content));
    // Placeholders are replaced at run time because the table is filled before `init()` has made
    // this row's folder.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("FILE"), path(name))
                .replace(QLatin1String("NATIVE"), QDir::toNativeSeparators(path(name)))
                .replace(QLatin1String("DRIVE:"), drive);

    QProcess process;
    // Arguments such as `./hex:fw` and `HEX:fw` are relative, so they find the file only from this
    // folder.
    process.setWorkingDirectory(work->path());
    process.start(QStringLiteral(QUORVEL_CLI), QStringList { "crc" } + arguments);
    QVERIFY(waitForEnd(process, 60000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), printed.isEmpty() ? 2 : 0);
    QCOMPARE(process.readAllStandardOutput(), printed);
    if (printed.isEmpty())
        QVERIFY2(err.contains(path(name).toUtf8() + ": "), err.constData());
}

void InputsTest::standardInput()
{
    // A bootloader ELF and an application hex from a pipe give the image the two files give.
    QVERIFY(writeFile(path(QStringLiteral("boot.elf")), elfOf(firmwareSpec(32, false))));
    QVERIFY(writeFile(path(QStringLiteral("app.hex")), intelHexOf({ { 0x08000400, pattern(600, 3) } })));
    QCOMPARE(runCli({ "merge", path("boot.elf"), path("app.hex"), "-o", path("files.bin"), "-q" }).status, 0);
    // The `-` takes the place of `app.hex`, whose content arrives on standard input. Both merges
    // share the folder, so the address file checked below is the one left by this later run.
    const Run piped = runCliWithInput({ "merge", path("boot.elf"), "-", "-o", path("piped.bin") }, path("app.hex"));
    QCOMPARE(piped.status, 0);
    QCOMPARE(readFile(path(QStringLiteral("piped.bin"))), readFile(path(QStringLiteral("files.bin"))));
    // Standard input is listed under the name `-`, as typed, and not under the name of a temporary
    // copy.
    QVERIFY2(piped.out.endsWith("},//-.\n"), piped.out.constData());
    QVERIFY(readFile(path(QStringLiteral("Vantrel_Flash-Addr.txt"))).endsWith("},//-."));

    const Run crc = runCliWithInput({ "crc", "hex:-" }, path("app.hex"));
    QCOMPARE(crc.status, 0);
    QCOMPARE(crc.out, crcText(pattern(600, 3)));
    // Nothing of standard input's copy is left behind.
    QCOMPARE(QDir(QDir::tempPath()).entryList({ QStringLiteral("quorvel-stdin.*") }), QStringList());
}

void InputsTest::standardInputRefusals()
{
    QVERIFY(writeFile(path(QStringLiteral("app.hex")), intelHexOf({ { 0x100, pattern(600, 3) } })));
    // Standard input can be read through just once, so naming it twice has to be refused before an
    // output file is created.
    const Run twice = runCliWithInput({ "merge", "-", "-", "-o", path("out.bin") }, path("app.hex"));
    QCOMPARE(twice.status, 2);
    QVERIFY2(twice.err.contains("only one of the inputs"), twice.err.constData());
    QVERIFY(!QFile::exists(path(QStringLiteral("out.bin"))));

    QVERIFY(writeFile(path(QStringLiteral("garbage")), "garbage\n"));
    // The prefix forces Intel HEX, since this content would not be detected as any format. The
    // message must call the input `-`, without the prefix, and still give the line.
    const Run malformed = runCliWithInput({ "verify", "hex:-" }, path("garbage"));
    QCOMPARE(malformed.status, 2);
    QVERIFY2(malformed.err.startsWith("quorvel-cli: verify: -: line 1: "), malformed.err.constData());

#ifndef Q_OS_UNIX
    // The checks above have already run on this platform; the skip leaves out the terminal case
    // alone.
    QSKIP("a console as standard input would be the test's own (CONIN$), and a test run under "
          "ctest and Wine has none");
#else
    // Stays in scope until the end of the test, which keeps the master open while the child has
    // the slave as its standard input.
    PseudoTerminal terminal;
    if (terminal.slavePath().isEmpty())
        QSKIP("no pseudo-terminal on this machine");
    const Run fromTerminal = runCliWithInput({ "crc", "-" }, terminal.slavePath());
    QCOMPARE(fromTerminal.status, 2);
    QVERIFY2(fromTerminal.err.contains("-: standard input is a terminal"), fromTerminal.err.constData());
#endif
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the `Q_OBJECT` class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(InputsTest)
#include "tst_inputs.moc"
