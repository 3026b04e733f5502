/*
 * Runs the command-line program's merge, verify, crc and help commands and checks how they
 * compute, store, report and refuse checksums. Before each test row a fresh folder gets a boot and
 * an application image; the test merges them, decodes the output and compares it with an image
 * built here from the same inputs. Expected values come from referenceChecksum() and
 * stampedImage(), so the program's own arithmetic is not its own witness. Options are parsed a
 * second time by storedOf(), which ties the rows' text to the expected bytes and printed lines.
 */
#include "checksumreference.h"
#include "clirunner.h"
#include "decodedbytes.h"
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "recordtext.h"
#include "testsupport.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// The fixture: a boot image at 0 and an application at 0x1000, padded to the end of its slot.
constexpr qint64 AppStart = 0x1000;
// One past the last address, and also the image's length, since the image starts at 0. The
// application ends at 0x4000, so 0x4000..0x5000 is fill with room for stored values. Keep it equal
// to the --pad-to in mergeArguments(), as AppStart must equal the address given there.
constexpr qint64 SlotEnd = 0x5000;

// One --checksum option taken apart. The range is half open: 0x1000..0x4FFC covers 0x3FFC bytes
// and leaves out the byte at 0x4FFC.
struct Stored
{
    QString name;
    qint64 from = 0;
    qint64 to = 0;
    // Address of the value's first byte; how many bytes follow depends on the algorithm's width,
    // so a 32-bit value at 0x4FFC fills 0x4FFC to 0x4FFF.
    qint64 at = 0;
    bool bigEndian = false;
};

// "crc32:0x1000..0x4FFC@0x4FFC,be" as the test's rows spell it: hexadecimal numbers only. The
// name, typed in any case, is the catalogue's, in lower case.
Stored storedOf(const QString &option)
{
    // The 0x prefixes stay outside the captures. An option of another shape gives an empty name
    // and zeros without any complaint, so only well-formed rows may come here.
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^([^:]+):0x(\\w+)\\.\\.0x(\\w+)@0x(\\w+)(,be)?$"))
                    .match(option);
    // The values go in by position, so this order must follow the fields of Stored; from, to and
    // at share a type, and swapping them would still compile.
    return { match.captured(1).toLower(), match.captured(2).toLongLong(nullptr, 16),
             match.captured(3).toLongLong(nullptr, 16), match.captured(4).toLongLong(nullptr, 16),
             !match.captured(5).isEmpty() };
}

// The value as it lies in the image; width is in bits and a multiple of 8. 0x4B37 at width 16
// gives 37 4B, or 4B 37 when bigEndian is set.
QByteArray storedBytes(quint32 value, int width, bool bigEndian)
{
    QByteArray bytes;
    // The shift picks one byte per turn and the cast drops what lies above it. For 32 bits
    // big-endian the shifts are 24, 16, 8, 0; little-endian they run 0, 8, 16, 24.
    for (int i = 0; i < width / 8; ++i)
        bytes.append(char(value >> (8 * (bigEndian ? width / 8 - 1 - i : i))));
    return bytes;
}

// The value in the program's notation: one digit for every four bits of width, padded with zeros,
// so 0x99 at width 16 reads 0x0099. Only the digits are put in upper case, the x stays small.
QString valueText(quint32 value, int width)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(width / 4, QLatin1Char('0'));
}

// An address in eight digits, for expected lines and for --range arguments. The cast keeps 32
// bits, so 0x100000000 would come out as zeros; the addresses passed here stay far below that.
QString hex8(qint64 value)
{
    return valueText(quint32(value), 32);
}

// The bytes of an output from its first address: a raw file as it is, a hex or S-record file
// decoded.
QByteArray bytesOf(const QString &path)
{
    // The path's ending decides how the file is read, so a test must name its output to match the
    // format it asks for.
    if (formatOfPath(path) == ImageFormat::Binary)
        return readFile(path);
    const DecodedImage decoded = decodeImageFile(formatOfPath(path), path);
    // A file that does not decode gives no bytes, and the caller's comparison with the expected
    // image then fails.
    return decoded.image ? decodedBytes(*decoded.image) : QByteArray();
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending, and init() runs anew before each row. No row therefore sees files that
// another one wrote.
class ChecksumsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void storedChecksums_data();
    void storedChecksums();
    void refusals_data();
    void refusals();
    void crc32AgreesWithSrecCat();
    void sparseOutputKeepsTheStoredBytes_data();
    void sparseOutputKeepsTheStoredBytes();
    void oneWriteAsTheFirstPassWrites_data();
    void oneWriteAsTheFirstPassWrites();
    void verifyTellsAWrongValue();
    void verifyReadsAUf2UpToItsLength();
    void crcOfARange_data();
    void crcOfARange();
    void crcRefusals_data();
    void crcRefusals();
    void helpListsTheCatalogue();

private:
    QString path(const QString &name) const { return work->filePath(name); }
    // Both inputs are read back from disk, so expected values rest on the very bytes the program
    // was given.
    QByteArray boot() const { return readFile(path(QStringLiteral("boot.bin"))); }
    QByteArray app() const { return readFile(path(QStringLiteral("app.bin"))); }
    QStringList mergeArguments(const QString &output) const;

    // Replaced by init(), which deletes the previous row's folder together with its files.
    std::unique_ptr<QTemporaryDir> work;
};

// Writes the two inputs. The boot image's 1000 bytes leave a gap of 3096 up to 0x1000, and the
// application's 0x3000 bytes run to 0x4000, so the merged image has fill both between and after
// its inputs.
void ChecksumsTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    QByteArray boot = pattern(1000, 1);
    boot.replace(372, 12, QByteArray(12, '\xFF')); // erased, as a build leaves it
    QVERIFY(writeFile(path(QStringLiteral("boot.bin")), boot));
    QVERIFY(writeFile(path(QStringLiteral("app.bin")), pattern(0x3000, 2)));
}

// The merge most tests share. Callers append their own options after these, and one test relies on
// that by giving a second --pad-to.
QStringList ChecksumsTest::mergeArguments(const QString &output) const
{
    return { "merge", path("boot.bin"), path("app.bin") + "@0x1000", "-o", output, "--pad-to",
             "0x5000" };
}

// Each row names the output, whose ending selects the format, the checksums in the order they are
// stored, and further merge options.
void ChecksumsTest::storedChecksums_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("checksums");
    QTest::addColumn<QStringList>("more");
    const QStringList none;
    QTest::newRow("crc32 at the end of the slot, raw") << "out.bin" << QStringList { "crc32:0x1000..0x4FFC@0x4FFC" } << none;
    QTest::newRow("crc32 at the end of the slot, hex") << "out.hex" << QStringList { "crc32:0x1000..0x4FFC@0x4FFC" } << none;
    QTest::newRow("big-endian crc16") << "out.bin" << QStringList { "crc16-ccitt-false:0x1000..0x4000@0x4FFE,be" } << none;
    QTest::newRow("stm32 words, S-records") << "out.srec" << QStringList { "crc32-stm32:0x1000..0x4000@0x4FFC" } << none;
    // The first value lands at 0x4FF0, inside the second range, so the second result is right only
    // if the first was stored before it was computed.
    QTest::newRow("a range that holds an earlier value, raw") << "out.bin" << QStringList { "crc16-xmodem:0x1000..0x2000@0x4FF0", "crc32:0x1000..0x4FFC@0x4FFC" } << none;
    QTest::newRow("a range that holds an earlier value, hex") << "out.hex" << QStringList { "sum16:0x1000..0x2000@0x4FF0,be", "crc32-bzip2:0x1000..0x4FFC@0x4FFC" } << none;
    // 0xF00 fill bytes of 0xFF add up to a multiple of 256, so the stored sum is 0x00 and stands
    // out from the fill around it.
    QTest::newRow("a sum of fill alone") << "out.bin" << QStringList { "sum8:0x4000..0x4F00@0x4FFF" } << none;
    // The range covers bytes 372 to 383, which a merge that stamps a header refuses.
    QTest::newRow("no header, a range over its place") << "out.bin" << QStringList { "crc32c:0x0..0x1000@0x4FFC" } << QStringList { "--no-header" };
    // 0x3000 lies inside the application, so four of its bytes are replaced after the sum over
    // 0x1000..0x2000 is taken.
    QTest::newRow("forced over input data") << "out.bin" << QStringList { "crc32:0x1000..0x2000@0x3000" } << QStringList { "--force-checksum" };
    QTest::newRow("another fill byte, raw") << "out.bin" << QStringList { "crc32:0x1000..0x4FFC@0x4FFC" } << QStringList { "--fill", "0x00" };
    QTest::newRow("another fill byte, S-records") << "out.srec" << QStringList { "sum32:0x3000..0x4FFC@0x4FFC" } << QStringList { "--fill", "0x5A" };
    QTest::newRow("a name in upper case") << "out.bin" << QStringList { "CRC32-BZIP2:0x1000..0x4FFC@0x4FFC" } << none;
}

// The image as the device must see it: fill counted as 0xFF, each value stored before the ones
// after it are taken, and the header CRC over all of them.
void ChecksumsTest::storedChecksums()
{
    QFETCH(QString, output);
    QFETCH(QStringList, checksums);
    QFETCH(QStringList, more);
    // The fill byte follows its option in the list. Without the option the index is -1 and the
    // fill is 0xFF.
    const int fillAt = more.indexOf(QStringLiteral("--fill"));
    const char fill = fillAt < 0 ? '\xFF' : char(more.value(fillAt + 1).toUInt(nullptr, 16));
    // Starts with a slot full of fill and lays the inputs over it. Each replacement is as long as
    // what it replaces, so the size stays at SlotEnd and offsets equal addresses.
    QByteArray expected(int(SlotEnd), fill);
    expected.replace(0, 1000, boot());
    expected.replace(int(AppStart), app().size(), app());
    QStringList lines;
    // Each value is written into expected before the next turn reads its range, so the order of
    // the options matters.
    for (const QString &option : checksums) {
        const Stored stored = storedOf(option);
        const ChecksumParameters parameters = parametersOf(stored.name);
        const quint32 value = referenceChecksum(
                expected.mid(int(stored.from), int(stored.to - stored.from)), parameters);
        const QByteArray bytes = storedBytes(value, parameters.width, stored.bigEndian);
        expected.replace(int(stored.at), bytes.size(), bytes);
        lines.append(QStringLiteral("%1 %2..%3 at %4: %5")
                             .arg(stored.name, hex8(stored.from), hex8(stored.to), hex8(stored.at),
                                  valueText(value, parameters.width)));
    }
    // Stamping comes last because the header CRC covers the stored values too; done earlier, it
    // would be taken over fill.
    if (!more.contains(QStringLiteral("--no-header")))
        expected = stampedImage(expected);

    QStringList arguments = mergeArguments(path(output)) + more;
    for (const QString &option : checksums)
        arguments << "--checksum" << option;
    const Run run = runCli(arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(bytesOf(path(output)), expected);
    // The listing lines come first, then one line per checksum.
    QVERIFY2(run.out.endsWith((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()),
             run.out.constData());
    // The warning about replaced input data has to appear with --force-checksum and stay away
    // without it.
    QCOMPARE(run.err.contains("replace input data"), more.contains(QStringLiteral("--force-checksum")));

    // What was stored is what crc computes over the written file, and what verify accepts.
    const Stored last = storedOf(checksums.last());
    // The last checksum is the telling one, as its range may hold the earlier values. crc prints
    // the bare value, so it is compared with the last word of the expected line.
    const Run crc = runCli({ "crc", path(output), "--algorithm", last.name, "--range",
                             hex8(last.from) + ".." + hex8(last.to) });
    QCOMPARE(QString::fromUtf8(crc.out.trimmed()), lines.last().section(QLatin1Char(' '), -1));
    if (!more.contains(QStringLiteral("--no-header"))) {
        // Of the further options verify gets only --fill and its byte. Without --fill, mid()
        // starts at the list's end and adds nothing, so --force-checksum is not passed on.
        QStringList verify = QStringList { "verify", path(output) } + more.mid(fillAt < 0 ? more.size() : fillAt, 2);
        for (const QString &option : checksums)
            verify << "--checksum" << option;
        const Run checked = runCli(verify);
        QVERIFY2(checked.status == 0, checked.out.constData());
    }
}

// Each row pairs options that merge must turn down with a piece of the message that names the
// reason.
void ChecksumsTest::refusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("a range that holds its own bytes") << QStringList { "--checksum", "crc32:0x1000..0x5000@0x4FFC" } << "own stored bytes";
    QTest::newRow("a range over the header block") << QStringList { "--checksum", "crc32:0x0..0x1000@0x4FFC" } << "header block";
    // 0x17C is 380, so the four bytes would fall on 380 to 383, the end of the header block.
    QTest::newRow("stored bytes over the header block") << QStringList { "--checksum", "crc32:0x1000..0x2000@0x17C" } << "header block";
    QTest::newRow("stored bytes over input data") << QStringList { "--checksum", "crc32:0x2000..0x3000@0x1000" } << "--force-checksum";
    QTest::newRow("an unknown algorithm") << QStringList { "--checksum", "crc33:0x1000..0x2000@0x4FFC" } << "crc33' (crc32, crc32-mpeg2";
    // Four bytes from 0x4FFE end at 0x5002, two past the image.
    QTest::newRow("stored bytes past the image") << QStringList { "--checksum", "crc32:0x1000..0x2000@0x4FFE" } << "--pad-to";
    QTest::newRow("a range past the image") << QStringList { "--checksum", "crc32:0x1000..0x6000@0x4FFC" } << "--pad-to";
    // 0x1000..0x1FFE is 4094 bytes, which leaves two over after the last whole word.
    QTest::newRow("stm32 words cut short") << QStringList { "--checksum", "crc32-stm32:0x1000..0x1FFE@0x4FFC" } << "whole 32-bit words";
    // The later value at 0x4FE0 would change bytes the first checksum had already been taken over.
    QTest::newRow("a range over a later value") << QStringList { "--checksum", "crc32:0x1000..0x4FF0@0x4FFC", "--checksum", "crc16-kermit:0x1000..0x2000@0x4FE0" } << "given before it";
    // A 32-bit value at 0x4FFC reaches 0x4FFF, where the second one would go.
    QTest::newRow("two values at one place") << QStringList { "--checksum", "crc32:0x1000..0x2000@0x4FFC", "--checksum", "sum8:0x1000..0x2000@0x4FFF" } << "stored bytes of";
    QTest::newRow("no address") << QStringList { "--checksum", "crc32:0x1000..0x2000" } << "ALGO:LO..HI@ADDR";
    QTest::newRow("an empty range") << QStringList { "--checksum", "crc32:0x2000..0x1000@0x4FFC" } << "with LO below HI";
}

void ChecksumsTest::refusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, mentions);
    const QString out = path(QStringLiteral("out.bin"));
    // An output from before the run shows whether a refused merge leaves the file alone.
    QVERIFY(writeFile(out, "previous image"));
    const Run run = runCli(mergeArguments(out) + options);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
    // The refusal must be one line, with no second message after it.
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(readFile(out), QByteArray("previous image"));
}

// srec_cat skips holes, so they are filled first; then its CRC-32 must be the one stored.
void ChecksumsTest::crc32AgreesWithSrecCat()
{
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    if (QStandardPaths::findExecutable(QStringLiteral("srec_cat")).isEmpty())
        QSKIP("srec_cat is not on this machine");
    // The segments leave a hole from 0x08000800 to 0x08001000, and padding to 8K adds fill from
    // 0x08001700. The range begins at 0x08000400, past the header block, whose stamped bytes
    // srec_cat would not find in the input.
    const QString input = path(QStringLiteral("app.hex"));
    QVERIFY(writeFile(input, intelHexOf({ { 0x08000000, pattern(0x800, 3) },
                                          { 0x08001000, pattern(0x700, 4) } })));
    const QString out = path(QStringLiteral("out.bin"));
    const Run run = runCli({ "merge", input, "-o", out, "--pad-to", "8K", "--checksum",
                             "crc32:0x08000400..0x08001FFC@0x08001FFC" });
    QVERIFY2(run.status == 0, run.err.constData());
    const QString fromSrecCat = path(QStringLiteral("srec_cat.bin"));
    // The filters act in order: cut to the range, fill the holes, append the CRC little-endian,
    // keep just its four bytes and move them to address 0, so that the raw file holds nothing
    // else.
    const Run oracle = runProgram(
            QStringLiteral("srec_cat"),
            { input, "-intel", "-crop", "0x08000400", "0x08001FFC", "-fill", "0xFF", "0x08000400",
              "0x08001FFC", "-crc32-l-e", "0x08001FFC", "-crop", "0x08001FFC", "0x08002000",
              "-offset", "-0x08001FFC", "-o", fromSrecCat, "-binary" });
    QVERIFY2(oracle.status == 0, oracle.err.constData());
    QCOMPARE(readFile(fromSrecCat), readFile(out).mid(0x1FFC, 4));
}

void ChecksumsTest::sparseOutputKeepsTheStoredBytes_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("more");
    QTest::newRow("Intel HEX") << "out.hex" << QStringList {};
    // 0x4F00 is a multiple of 256, so the value opens a UF2 block whose other bytes are all fill,
    // one that a sparse output would otherwise drop.
    QTest::newRow("UF2, the value alone in its block") << "out.uf2" << QStringList { "--uf2-family", "RP2040" };
}

// The value lies in fill, which a sparse output leaves out; its bytes must still be written.
void ChecksumsTest::sparseOutputKeepsTheStoredBytes()
{
    QFETCH(QString, output);
    QFETCH(QStringList, more);
    const QString out = path(output);
    const Run run = runCli(mergeArguments(out) + more + QStringList { "--sparse", "--checksum", "crc32:0x1000..0x4000@0x4F00" });
    QVERIFY2(run.status == 0, run.err.constData());
    const DecodedImage decoded = decodeImageFile(formatOfPath(out), out);
    QVERIFY(decoded.image);
    // Holes are half open, so one may end at 0x4F00 or begin at 0x4F04, but none may touch the
    // four bytes between.
    for (const auto &[from, to] : decoded.image->holes())
        QVERIFY(to <= 0x4F00 || from >= 0x4F04);
    const QByteArray bytes = decodedBytes(*decoded.image);
    // The range 0x1000..0x4000 is exactly the application, so its file alone gives the value.
    const quint32 value = referenceChecksum(app(), parametersOf(QStringLiteral("crc32")));
    QCOMPARE(bytes.mid(0x4F00, 4), storedBytes(value, 32, false));
}

void ChecksumsTest::oneWriteAsTheFirstPassWrites_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("more");
    // The 16-bit value sits at an odd address on purpose: 0xBFFF3 ends one 4-byte word and 0xBFFF4
    // begins the next, so swapping words moves its two bytes apart.
    const QStringList checksum { "--checksum", "crc32:0x1000..0x4FFC@0x4FFC", "--checksum",
                                 "sum16:0x90000..0xA0000@0xBFFF3,be" };
    const QStringList none;
    QTest::newRow("hex, the header alone") << "hex" << none;
    QTest::newRow("hex") << "hex" << checksum;
    // With this base the header block starts at 0x7FF00 + 372 = 0x80074, and the place 0x4FFC of
    // the other rows becomes 0x84EFC.
    QTest::newRow("hex, the header in the second piece")
            << "hex"
            << QStringList { "--base", "0x7FF00", "--checksum", "crc32:0x80F00..0x84EFC@0x84EFC" };
    QTest::newRow("S-records") << "srec" << checksum + QStringList { "--record-bytes", "7" };
    QTest::newRow("TI-TXT") << "ti-txt" << checksum;
    QTest::newRow("VMEM") << "vmem" << checksum;
    QTest::newRow("VMEM, 32-bit words swapped")
            << "vmem" << checksum + QStringList { "--vmem-width", "32", "--byte-swap", "4" };
    QTest::newRow("UF2") << "uf2" << checksum + QStringList { "--uf2-family", "RP2040" };
    QTest::newRow("sparse hex") << "hex" << checksum + QStringList { "--sparse" };
    QTest::newRow("sparse UF2, aligned")
            << "uf2" << checksum + QStringList { "--sparse", "--align", "512", "--uf2-family", "RP2040" };
    QTest::newRow("raw, words swapped") << "bin" << checksum + QStringList { "--byte-swap", "8" };
    QTest::newRow("hex, words swapped") << "hex" << checksum + QStringList { "--byte-swap", "4" };
    QTest::newRow("sparse S-records, words swapped")
            << "srec" << checksum + QStringList { "--byte-swap", "2", "--sparse" };
}

// A file is gone back to for the header block and the stored values; standard output, which
// cannot be, takes them in a first pass. The two writes agree byte for byte.
void ChecksumsTest::oneWriteAsTheFirstPassWrites()
{
    QFETCH(QString, format);
    QFETCH(QStringList, more);
    // 0xA0000 bytes from 0x10000 end at 0xB0000; padding to 0xC0000 leaves fill after them for the
    // second value.
    QVERIFY(writeFile(path(QStringLiteral("big.bin")), pattern(0xA0000, 5)));
    const QString out = path(QStringLiteral("out"));
    const QStringList arguments { "merge", path("boot.bin"), path("app.bin") + "@0x1000",
                                  path("big.bin") + "@0x10000", "--format", format,
                                  "--pad-to", "0xC0000" };
    const Run file = runCli(arguments + QStringList { "-o", out } + more);
    QVERIFY2(file.status == 0, file.err.constData());
    const Run pipe = runCli(arguments + QStringList { "-o", "-" } + more);
    QVERIFY2(pipe.status == 0, pipe.err.constData());
    // Two empty or cut-off outputs would also compare equal, so the size is checked first. The
    // sparse rows pass as well, since their formats spend at least two bytes on each byte of data.
    QVERIFY(pipe.out.size() >= 0xC0000);
    QCOMPARE(readFile(out), pipe.out);
}

// Tells apart verify's two ways to fail: status 1 for a value that was checked and is wrong,
// status 2 for a range past the image that cannot be checked.
void ChecksumsTest::verifyTellsAWrongValue()
{
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(runCli(mergeArguments(out) + QStringList { "--checksum", "crc16-modbus:0x1000..0x4000@0x4FFE" }).status == 0);
    QByteArray image = readFile(out);
    const QByteArray range = image.mid(int(AppStart), 0x3000);
    const quint32 value = referenceChecksum(range, parametersOf(QStringLiteral("crc16-modbus")));
    // Read the other way round, the value no longer matches.
    const Run wrong = runCli({ "verify", out, "--checksum", "crc16-modbus:0x1000..0x4000@0x4FFE,be" });
    QCOMPARE(wrong.status, 1);
    // The same two bytes read in the other order: 0x1234 becomes 0x3412, the cast dropping what
    // the left shift pushes above 16 bits.
    const QString stored = valueText(quint16((value >> 8) | (value << 8)), 16);
    QVERIFY2(wrong.out.contains(QStringLiteral("crc16-modbus value is wrong: expected %1, stored %2")
                                        .arg(valueText(value, 16), stored)
                                        .toUtf8()),
             wrong.out.constData());
    QVERIFY(wrong.out.endsWith("INVALID\n"));
    const Run refused = runCli({ "verify", out, "--checksum", "crc16-modbus:0x1000..0x6000@0x4FFE" });
    QCOMPARE(refused.status, 2);
}

// A UF2 image whose length is not a multiple of 256 ends inside its last block, which goes on
// with fill; verify takes the value over the image alone.
void ChecksumsTest::verifyReadsAUf2UpToItsLength()
{
    const QString out = path(QStringLiteral("out.uf2"));
    const QString checksum = QStringLiteral("crc32:0x1000..0x4F7C@0x4F7C");
    // The later --pad-to is meant to win. 0x4F80 lies 128 bytes into the block at 0x4F00, and the
    // value at 0x4F7C fills the image's last four bytes.
    QVERIFY(runCli(mergeArguments(out) + QStringList { "--pad-to", "0x4F80", "--uf2-family", "RP2040",
                                                       "--checksum", checksum })
                    .status
            == 0);
    // The application followed by the 0xF7C bytes of fill that reach from its end at 0x4000 to the
    // stored value.
    const QByteArray range = app() + QByteArray(0x4F7C - 0x4000, '\xFF');
    const quint32 value = referenceChecksum(range, parametersOf(QStringLiteral("crc32")));
    const Run checked = runCli({ "verify", out, "--checksum", checksum });
    QVERIFY2(checked.status == 0, checked.err.constData());
    QVERIFY2(checked.out.contains(QStringLiteral("crc32 0x00001000..0x00004F7C at 0x00004F7C: %1\n")
                                          .arg(valueText(value, 32))
                                          .toUtf8()),
             checked.out.constData());
}

void ChecksumsTest::crcOfARange_data()
{
    QTest::addColumn<QByteArray>("file"); // the bytes of a raw file, or the text of a hex file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    // The usual check input for CRCs, for which crc32 gives 0xCBF43926. The first row gives
    // another value because the header CRC uses other parameters.
    const QByteArray check("123456789");
    QTest::newRow("the header CRC by default") << check << "raw.bin" << QStringList {} << "0x2DFD2D88";
    QTest::newRow("a 16-bit value") << check << "raw.bin" << QStringList { "--algorithm", "crc16-modbus" } << "0x4B37";
    // The digits' codes add up to 477, or 0x1DD, of which the low byte remains.
    QTest::newRow("an 8-bit sum") << check << "raw.bin" << QStringList { "--algorithm", "sum8" } << "0xDD";
    QTest::newRow("a name in any case") << check << "raw.bin" << QStringList { "--algorithm", "CRC16-Modbus" } << "0x4B37";
    // Offsets 1 to 3 hold the digits 2, 3 and 4: 50 + 51 + 52 = 153, or 0x99.
    QTest::newRow("a range in offsets") << check << "raw.bin" << QStringList { "--algorithm", "sum16", "--range", "1..4" } << "0x0099";
    QTest::newRow("a range in addresses")
            << intelHexOf({ { 0x20000000, "xx123456789yy" } }) << "fw.hex"
            << QStringList { "--algorithm", "crc32", "--range", "0x20000002..0x2000000B" } << "0xCBF43926";
    // 0x102 and 0x103 are in no record and count as 0xFF each, which makes the sum 776, or 0x308.
    QTest::newRow("a hole counted as fill")
            << intelHexOf({ { 0x100, "AB" }, { 0x104, "CD" } }) << "fw.hex"
            << QStringList { "--algorithm", "sum32", "--range", "0x100..0x106" }
            << valueText(quint32('A' + 'B' + 0xFF + 0xFF + 'C' + 'D'), 32);
    // The nine bytes end at 0xFFFFFFFF, so the range's end is 0x100000000, one more than 32 bits
    // can hold.
    QTest::newRow("a range up to the end of the address space")
            << intelHexOf({ { 0xFFFFFFF7, "123456789" } }) << "top.hex"
            << QStringList { "--algorithm", "crc32", "--range", "0xFFFFFFF7..0x100000000" } << "0xCBF43926";
}

void ChecksumsTest::crcOfARange()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QVERIFY(writeFile(path(name), file));
    const Run run = runCli(QStringList { "crc", path(name) } + options);
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), expected + QLatin1Char('\n'));
}

void ChecksumsTest::crcRefusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown algorithm") << QStringList { "--algorithm", "md5" } << "md5' (crc32,";
    QTest::newRow("stm32 over a part word") << QStringList { "--algorithm", "crc32-stm32" } << "whole 32-bit words";
    // The file has nine bytes, so an end of 9 would be the highest that fits.
    QTest::newRow("a range past the end") << QStringList { "--range", "4..10" } << "reaches outside";
    QTest::newRow("an empty range") << QStringList { "--range", "4..4" } << "invalid --range";
    QTest::newRow("a range past the address space") << QStringList { "--range", "4..0x100000001" } << "HI at most 0x100000000";
}

// A refused crc ends with status 2, explains itself on standard error and prints no value that
// could be taken for a result.
void ChecksumsTest::crcRefusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, mentions);
    QVERIFY(writeFile(path("raw.bin"), "123456789"));
    const Run run = runCli(QStringList { "crc", path("raw.bin") } + options);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// Every row of the reference catalogue must appear in the help text with its check value, so an
// algorithm known to one side and absent from the help shows up here.
void ChecksumsTest::helpListsTheCatalogue()
{
    const Run run = runCli({ "help", "checksums" });
    QCOMPARE(run.status, 0);
    for (const CatalogueRow &row : catalogueRows()) {
        // An entry is two lines: the name at a line's start, then an indented line ending in the
        // check value. The multiline option lets ^ match inside the text, and the space after the
        // name keeps crc32 from matching crc32-bzip2.
        const QRegularExpression entry(QStringLiteral("^%1 .*\\n .*check %2\\n")
                                               .arg(QRegularExpression::escape(QLatin1String(row.name)),
                                                    valueText(row.check, row.parameters.width)),
                                       QRegularExpression::MultilineOption);
        QVERIFY2(entry.match(QString::fromUtf8(run.out)).hasMatch(), row.name);
    }
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(ChecksumsTest)
#include "tst_checksums.moc"
