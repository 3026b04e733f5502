/*
 * Drives the image-format decoders and the command line with generated inputs, then compares what
 * comes back with bytes worked out in the tests themselves or by srec_cat and objcopy. Most tests
 * are pairs: a function ending in _data fills a table, and its partner writes a row's input into a
 * temporary directory, decodes it or runs merge, verify, crc or info on it, and checks bytes,
 * status and messages. The directory is the only state the test object holds, and it is made anew
 * for each row. Checks that need an outside program come last in their test, so a skip still
 * leaves the earlier ones done.
 */
#include "formats/chunkedrecordfile.h"
#include "formats/formatdetection.h"
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "formats/uf2decoder.h"
#include "merge/inputimage.h"
#include "clirunner.h"
#include "decodedbytes.h"
#include "elfbuilder.h"
#include "recordtext.h"
#include "testsupport.h"
#include "uf2blocks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace TestSupport;

namespace {

// The flash bytes of segments from the lowest address, holes as 0xFF.
QByteArray spanOf(const QVector<Segment> &segments)
{
    // The segments must come in ascending order without overlap, since the fill before a segment
    // is its distance from the first address less the bytes collected so far. With 3 bytes at
    // 0x1000 and 4 at 0x1010, the second step adds 0x10 - 3 = 13 bytes of 0xFF and the span is 20
    // bytes long. An empty vector gives an empty span, as first() is only reached inside the loop.
    QByteArray span;
    for (const Segment &segment : segments) {
        span.append(QByteArray(int(segment.address - segments.first().address) - span.size(), '\xFF'));
        span.append(segment.bytes);
    }
    return span;
}

// One input of a merge row: "name|size|address|offset|hole", where address places a hex or
// S-record file, offset is the typed @OFFSET (empty for none) and hole ("from-to", bytes
// of the file's span) is left out of its records.
struct InputSpec
{
    QString name;
    int size;
    quint32 address;
    QString offset;
    // A holeTo of 0 means no hole, so a row without the fifth field leaves its records whole. Both
    // are offsets from the start of the file's own bytes, not flash addresses.
    int holeFrom = 0;
    int holeTo = 0;
};

// The offset at which line number line (from 1) of text starts.
int lineStart(const QByteArray &text, int line)
{
    int at = 0;
    for (int n = 1; n < line; ++n)
        at = text.indexOf('\n', at) + 1;
    return at;
}

InputSpec parseSpec(const QString &text)
{
    // The first three fields are required, as they are read by index, while value() gives an empty
    // string for a missing offset or hole. "a.hex|2000|0x08000000||600-900" becomes 2000 bytes at
    // 0x08000000, no offset and a hole from 600 to 900.
    const QStringList parts = text.split(QLatin1Char('|'));
    // Base 0 lets toUInt() take the notation from the prefix, so an address can be written as
    // 0x08000000 or as plain 0.
    InputSpec spec { parts[0], parts[1].toInt(), parts[2].toUInt(nullptr, 0), parts.value(3) };
    if (!parts.value(4).isEmpty()) {
        spec.holeFrom = parts[4].section(QLatin1Char('-'), 0, 0).toInt();
        spec.holeTo = parts[4].section(QLatin1Char('-'), 1, 1).toInt();
    }
    return spec;
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls the _data slot of a name once
// before its rows, and init() before each row. A new test therefore needs its declaration in this
// section, and a test with a table needs both names to match apart from the suffix.
class FormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void formatOfPath_data();
    void formatOfPath();
    void decodes_data();
    void decodes();
    void decodesInChunks_data();
    void decodesInChunks();
    void decodesThePublishedBootloaders_data();
    void decodesThePublishedBootloaders();
    void recordsAfterTheEnd_data();
    void recordsAfterTheEnd();

    void merges_data();
    void merges();
    void stampedInOnePassAsInTwo_data();
    void stampedInOnePassAsInTwo();
    void hexOutputFollowsTheFormat();
    void roundTripThroughEveryFormat();

    void refusals_data();
    void refusals();
    void sparseFileRefusals_data();
    void sparseFileRefusals();
    void verifyAndCrcDecodeFirst();
    void textChangedAfterReading();
    void sparseOutputLeavesTheFillOut_data();
    void sparseOutputLeavesTheFillOut();
    void verifyUnstampedText_data();
    void verifyUnstampedText();
    void startAddressCarriedOver_data();
    void startAddressCarriedOver();

    void recordShapes_data();
    void recordShapes();
    void fillByte_data();
    void fillByte();
    void verifyTakesTheFill();
    void headerCrcOverAnotherFill_data();
    void headerCrcOverAnotherFill();
    void uf2Output_data();
    void uf2Output();
    void uf2RoundTrip();
    void uf2Families();
    void uf2FamilyNames_data();
    void uf2FamilyNames();
    void uf2ExtensionTags_data();
    void uf2ExtensionTags();
    void rp2350FileWithItsIgnoreBlock();

    void readsTiTxtAndVmem_data();
    void readsTiTxtAndVmem();
    void tiTxtAndVmemRefusals_data();
    void tiTxtAndVmemRefusals();
    void tiTxtFromSrecCat_data();
    void tiTxtFromSrecCat();
    void vmemFromObjcopy_data();
    void vmemFromObjcopy();
    void tiTxtAndVmemOutput_data();
    void tiTxtAndVmemOutput();
    void byteSwap_data();
    void byteSwap();
    void byteSwapPadsToWholeWords();
    void alignedSparseOutput_data();
    void alignedSparseOutput();

private:
    // Needs the directory that init() makes, so it belongs in test bodies. A _data function runs
    // before init() has prepared its rows, which is why the tables hold bare names and the tests
    // turn them into paths.
    QString path(const QString &name) const { return work->filePath(name); }
    QByteArray writeInput(const InputSpec &spec, quint8 seed);
    QByteArray decodedBySrecCat(const QString &file, ImageFormat format, quint32 base);

    // Held by pointer so that it can be replaced between rows; destroying a QTemporaryDir removes
    // the directory with what is in it.
    std::unique_ptr<QTemporaryDir> work;
};

void FormatsTest::init()
{
    // Rows reuse names such as a.hex and out.bin, so each starts in an empty directory. Without
    // this, an output or a listing left by an earlier row could satisfy or upset a later check,
    // for example the one that no listing exists after a refusal.
    work = std::make_unique<QTemporaryDir>();
}

void FormatsTest::formatOfPath_data()
{
    // The format travels through the table as an int, which Qt's meta-types know already, and is
    // compared as an int in the test.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    // The mixed spellings, such as a.IHEX here and a.S37 below, show that the case of the
    // extension plays no part.
    for (const char *name : { "a.hex", "a.IHEX", "a.ihx" })
        QTest::newRow(name) << name << int(ImageFormat::IntelHex);
    for (const char *name : { "a.srec", "a.s19", "a.s28", "a.S37", "a.mot" })
        QTest::newRow(name) << name << int(ImageFormat::SRecord);
    QTest::newRow("a.UF2") << "a.UF2" << int(ImageFormat::Uf2);
    QTest::newRow("a.vmem") << "a.vmem" << int(ImageFormat::Vmem);
    // A .txt holds anything: TI-TXT is told by its content, and an OUT so named stays raw.
    for (const char *name : { "a.bin", "a.hex.bin", "hex", "-", "a.txt" })
        QTest::newRow(name) << name << int(ImageFormat::Binary);
}

void FormatsTest::formatOfPath()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    // The leading :: is needed, because the test slot has the same name as the function under test
    // and would hide it inside the class.
    QCOMPARE(int(::formatOfPath(file)), format);
}

void FormatsTest::decodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<QByteArray>("span");

    const QByteArray a = pattern(40, 1);
    const QByteArray b = pattern(20, 2);
    // Most rows share this image: 40 bytes at 0x08000000 and 20 bytes at 0x08000100. Its span is
    // 40 data bytes, 216 bytes of 0xFF and 20 data bytes, 276 in all, so a row shows both that the
    // records are placed by address and that the hole reads as erased flash.
    const QVector<Segment> holed { { 0x08000000, a }, { 0x08000100, b } };
    QTest::newRow("intel, a hole") << "a.hex" << intelHexOf(holed) << 0x08000000u << spanOf(holed);
    // One text covers three liberties at once: lower-case digits, CR before LF, and an empty line
    // after each record, since every newline is replaced by two CRLF pairs.
    QByteArray crlf = intelHexOf(holed).toLower();
    crlf.replace("\n", "\r\n\r\n");
    QTest::newRow("intel, lower case, CRLF, empty lines") << "a.hex" << crlf << 0x08000000u << spanOf(holed);

    // Segment addressing (0x3000 << 4) and the start-address records that carry no data.
    const QByteArray segmented = intelRecord(2, 0, QByteArray::fromHex("3000"))
            + intelRecord(0, 0xFF00, a) + intelRecord(3, 0, QByteArray::fromHex("3000FF00"))
            + intelRecord(5, 0, QByteArray::fromHex("0003FF00")) + ":00000001FF\n";
    QTest::newRow("intel, segment address, start records") << "a.hex" << segmented << 0x3FF00u << a;

    QTest::newRow("srec, S3 and S7, a hole") << "a.srec" << sRecordsOf(holed) << 0x08000000u << spanOf(holed);
    QTest::newRow("srec, CRLF") << "a.srec" << sRecordsOf(holed).replace("\n", "\r\n") << 0x08000000u << spanOf(holed);
    // The 40 bytes of the S1 record end at 0x1028, exactly where the S2 record begins, so the
    // expected span is the two patterns with nothing between. The S5 record carries its count in
    // the address field: 2, for the S1 and the S2, with the S0 header not counted.
    const QByteArray shortAddresses = sRecord('0', 2, 0, "hdr") + sRecord('1', 2, 0x1000, a)
            + sRecord('2', 3, 0x1028, b) + sRecord('5', 2, 2, QByteArray()) + sRecord('9', 2, 0x1000, QByteArray());
    QTest::newRow("srec, S1, S2, S5 and S9") << "a.s19" << shortAddresses << 0x1000u << a + b;
    // The S6 is the count record with a 24-bit field and holds 1 here, for the single S2. The
    // whole text is lowered before use, so the record letter itself is a small s.
    const QByteArray s8 = sRecord('2', 3, 0x20000, b) + sRecord('6', 3, 1, QByteArray())
            + sRecord('8', 3, 0x20000, QByteArray());
    QTest::newRow("srec, S6 and S8, lower case s") << "a.s28" << s8.toLower() << 0x20000u << b;

    // Past a segment's end the offset wraps to its start: 16 bytes at 0x1FFF0, 16 at 0x10000.
    const QByteArray c = pattern(32, 3);
    const QByteArray wrapped = intelRecord(2, 0, QByteArray::fromHex("1000")) + intelRecord(0, 0xFFF0, c)
            + ":00000001FF\n";
    QTest::newRow("intel, a record wrapping in its segment")
            << "a.hex" << wrapped << 0x10000u << c.mid(16) + QByteArray(0xFFF0 - 16, '\xFF') + c.left(16);
    // The loop writes offsets 48, 32, 16 and 0, that is addresses 0x130 down to 0x100. The decoder
    // has to order the records by address, as the expected span is the plain pattern from 0x100.
    QByteArray descending;
    for (int at = 48; at >= 0; at -= 16)
        descending += intelRecord(0, quint16(0x100 + at), pattern(64, 4).mid(at, 16));
    QTest::newRow("intel, records in descending order") << "a.hex" << descending + ":00000001FF\n" << 0x100u << pattern(64, 4);
    // The three bytes are the UTF-8 byte-order mark that some editors put first. They stand before
    // the first colon and must not be taken for a missing start character.
    QTest::newRow("intel, a byte-order mark") << "a.hex" << "\xEF\xBB\xBF" + intelHexOf(holed) << 0x08000000u << spanOf(holed);
    // The common converter's default: no termination record, the count proves the file whole.
    const QByteArray counted = sRecord('0', 2, 0, "hdr") + sRecord('1', 2, 0x1000, a)
            + sRecord('1', 2, 0x1028, b) + sRecord('5', 2, 2, QByteArray());
    QTest::newRow("srec, a matching S5 and no termination") << "a.s19" << counted << 0x1000u << a + b;

    // What editors and Windows tools leave in a file: lines of blanks, and NUL, ^Z or blanks
    // after the end record, on its line or after it.
    QByteArray blankLines = intelHexOf(holed);
    // Only newlines followed by a colon are replaced, so the blank line lands between two records
    // and the newline after the end record stays as it was.
    blankLines.replace("\n:", "\n  \t\n:");
    QTest::newRow("intel, lines of spaces and tabs") << "a.hex" << blankLines << 0x08000000u << spanOf(holed);
    QTest::newRow("intel, NUL padding after the end") << "a.hex" << intelHexOf(holed) + QByteArray(300, '\0') << 0x08000000u << spanOf(holed);
    QTest::newRow("intel, ^Z after the end") << "a.hex" << intelHexOf(holed) + "\x1A" << 0x08000000u << spanOf(holed);
    QByteArray endLinePadding = intelHexOf(holed);
    // The padding is put on the end record's own line, after its checksum: blanks, a tab and ^Z,
    // then a further line of a blank.
    endLinePadding.replace(":00000001FF\n", ":00000001FF \t\x1A\r\n \r\n");
    QTest::newRow("intel, blanks and ^Z on the end record's line") << "a.hex" << endLinePadding << 0x08000000u << spanOf(holed);
    QByteArray sBlankLines = sRecordsOf(holed);
    sBlankLines.replace("\nS", "\n\t \r\nS");
    // UF2 blocks are placed by their addresses; a block not for the main flash is passed over.
    const QByteArray full = pattern(256, 5);
    // The third block has the address of the second but carries flag bit 0, "not main flash",
    // besides the 0x2000 for a family ID. If it were not passed over, the two would overlap at
    // 0x2000 and the file would be refused. The block at 0x2100 comes first in the file, yet the
    // span starts with the one at 0x2000.
    const QByteArray outOfOrder = uf2Block(0x2100, full, 0, 3, 0xe48bff56) + uf2Block(0x2000, a, 1, 3, 0xe48bff56)
            + uf2Block(0x2000, b, 2, 3, 0xe48bff56, 0x2001);
    QTest::newRow("uf2, out of order, a block not for the flash")
            << "a.uf2" << outOfOrder << 0x2000u << a + QByteArray(256 - a.size(), '\xFF') + full;
    // Flags of 0 mean that the family field is not an ID. The second block has the largest payload
    // that fits, 476 bytes, and starts at 0x1200, so 0x200 - 20 bytes of 0xFF lie between the two.
    const QByteArray noFamily = uf2Block(0x1000, b, 0, 2, 0, 0) + uf2Block(0x1200, pattern(476, 6), 1, 2, 0, 0);
    QTest::newRow("uf2, no family, a gap, a full 476-byte payload")
            << "a.uf2" << noFamily << 0x1000u << b + QByteArray(0x200 - b.size(), '\xFF') + pattern(476, 6);
    QTest::newRow("srec, lines of blanks, ^Z and NUL after the end")
            << "a.srec" << sBlankLines + "\x1A" + QByteArray(7, '\0') << 0x08000000u << spanOf(holed);
}

void FormatsTest::decodes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(quint32, lowest);
    QFETCH(QByteArray, span);
    QVERIFY(writeFile(path(name), text));

    // The format comes from the name here, as the names in this table all have an extension that
    // decides it.
    const DecodedImage decoded = decodeImageFile(::formatOfPath(name), path(name));
    // Checked before the image is used: QCOMPARE leaves the test when the problem text is not
    // empty, so the lines below run only on a decode that succeeded.
    QCOMPARE(readProblemText(decoded.problem), QString());
    QCOMPARE(decoded.image->lowest(), quint64(lowest));
    QCOMPARE(decodedBytes(*decoded.image), span);
}

void FormatsTest::decodesInChunks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    // Rows choose this size so that a boundary between chunks falls on one chosen byte of their
    // text. Most derive it with lineStart(), so the boundary moves along if the record text
    // changes its length.
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<QByteArray>("span"); // empty when the file is refused
    QTest::addColumn<QString>("refusal");

    // Lines: 04 0800, data at FFE0 and FFF0, 04 0801, data at 0000 and 0010, end.
    const QByteArray a = pattern(64, 7);
    // The 64 bytes start 32 bytes below a 64 KiB boundary, so the writer has to put a second type
    // 04 record in the middle of the file. The upper address is then state that one chunk must
    // hand to the next.
    const QByteArray intel = intelHexOf({ { 0x0800FFE0, a } });
    QTest::newRow("an 04 record just before a boundary") << "a.hex" << intel << lineStart(intel, 5) << 0x0800FFE0u << a << QString();
    QTest::newRow("an 04 record just after a boundary") << "a.hex" << intel << lineStart(intel, 4) << 0x0800FFE0u << a << QString();
    // With chunks of 30 bytes the first line takes bytes 0 to 15 and the second, 44 characters
    // long, bytes 16 to 59. The second chunk, bytes 30 to 59, therefore has no line of its own,
    // and the third line begins exactly with the third chunk.
    QTest::newRow("an empty chunk, no line starts in it") << "a.hex" << intel << 30 << 0x0800FFE0u << a << QString();
    QByteArray crlf = intel;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF, a boundary between CR and LF") << "a.hex" << crlf << crlf.indexOf("\n", lineStart(crlf, 4)) << 0x0800FFE0u << a << QString();

    // The segment's wrap after a 02 record, in a chunk of its own: 16 bytes at 0x1FFF0, 16 at
    // 0x10000, besides 16 at 0x10100.
    const QByteArray b = pattern(32, 8);
    const QByteArray c = pattern(16, 9);
    const QByteArray segment = intelRecord(2, 0, QByteArray::fromHex("1000"));
    // The second 02 record repeats the same segment, so the chunk that starts with it has all it
    // needs to place its data. The record at 0xFFF0 covers 0x1FFF0 to 0x1FFFF and then wraps to
    // 0x10000, below the data of the first chunk at 0x10100.
    const QByteArray wrapping = segment + intelRecord(0, 0x0100, c) + segment + intelRecord(0, 0xFFF0, b) + ":00000001FF\n";
    // Spelled from 0x10000 upwards: the wrapped half, 0xF0 bytes of hole, the 16 bytes at 0x10100,
    // the hole up to 0x1FFF0, and the half before the wrap.
    const QByteArray wrapped = b.mid(16) + QByteArray(0xF0, '\xFF') + c + QByteArray(0xFFF0 - 0x110, '\xFF') + b.left(16);
    QTest::newRow("a 02 record and its wrap after a boundary") << "a.hex" << wrapping << lineStart(wrapping, 3) << 0x10000u << wrapped << QString();
    const QByteArray started = intel.left(lineStart(intel, 7)) + intelRecord(5, 0, QByteArray::fromHex("0800FFE0")) + ":00000001FF\n";
    QTest::newRow("a start address in the last chunk") << "a.hex" << started << lineStart(started, 6) << 0x0800FFE0u << a << QString();

    // Lines: S0, four S3 of 16 bytes in one run, S7.
    const QByteArray srec = sRecordsOf({ { 0x1000, a } });
    QTest::newRow("a record split across a boundary") << "a.srec" << srec << lineStart(srec, 3) + 20 << 0x1000u << a << QString();
    QTest::newRow("a boundary inside a run") << "a.srec" << srec << lineStart(srec, 4) << 0x1000u << a << QString();
    const QByteArray counted = srec.left(lineStart(srec, 6)) + sRecord('5', 2, 4, QByteArray());
    QTest::newRow("an S5 count of records in chunks before") << "a.srec" << counted << lineStart(counted, 4) << 0x1000u << a << QString();

    QByteArray badChecksum = intel;
    const int fifth = lineStart(intel, 6) - 3;
    badChecksum[fifth] = badChecksum[fifth] == '0' ? '1' : '0';
    QTest::newRow("a wrong checksum in the second chunk") << "a.hex" << badChecksum << lineStart(intel, 4) << 0u << QByteArray() << "line 5: wrong checksum";
    // The pattern ends at 0x08010020, and the added record goes on from exactly there. It needs
    // its own 04 record, because the upper address starts again from 0 after an end record.
    const QByteArray afterEnd = intel + intelRecord(4, 0, QByteArray::fromHex("0801")) + intelRecord(0, 0x20, c);
    QTest::newRow("records after the end, in the next chunk") << "a.hex" << afterEnd << lineStart(afterEnd, 8) << 0x0800FFE0u << a + c << QString();
    const QByteArray miscounted = srec.left(lineStart(srec, 6)) + sRecord('5', 2, 3, QByteArray()) + sRecord('7', 4, 0, QByteArray());
    QTest::newRow("a wrong S5 count in the second chunk") << "a.srec" << miscounted << lineStart(miscounted, 5) << 0u << QByteArray() << "line 6: record count 3, but 4 data records";
    const QByteArray overlapping = srec.left(lineStart(srec, 6)) + sRecord('3', 4, 0x1008, c) + sRecord('7', 4, 0, QByteArray());
    QTest::newRow("an overlap across chunks") << "a.srec" << overlapping << lineStart(overlapping, 5) << 0u << QByteArray() << "line 6: writes address 0x00001008";
    // Records at 0x1000..0x1030, then 0x1020..0x1030, then 0x1008..0x1048: the second run is
    // the first to write an address again, though the third starts lower.
    QByteArray rewriting;
    for (int i = 0; i < 3; ++i)
        rewriting += sRecord('3', 4, 0x1000 + 16 * quint32(i), a.mid(16 * i, 16));
    rewriting += sRecord('3', 4, 0x1020, c);
    for (int i = 0; i < 4; ++i)
        rewriting += sRecord('3', 4, 0x1008 + 16 * quint32(i), a.mid(16 * i, 16));
    rewriting += sRecord('7', 4, 0, QByteArray());
    QTest::newRow("the first record in the file that writes an address again") << "a.srec" << rewriting << lineStart(rewriting, 5) << 0u << QByteArray() << "line 4: writes address 0x00001020, which an earlier record wrote";
    QTest::newRow("no end record, lines counted over the chunks") << "a.srec" << srec.left(lineStart(srec, 6)) << 40 << 0u << QByteArray() << "line 6: no end record";
}

void FormatsTest::decodesInChunks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(int, chunkBytes);
    QFETCH(quint32, lowest);
    QFETCH(QByteArray, span);
    QFETCH(QString, refusal);
    QVERIFY(writeFile(path(name), text));
    const ImageFormat format = name.endsWith(QLatin1String(".hex")) ? ImageFormat::IntelHex : ImageFormat::SRecord;

    const DecodedImage chunked = decodeRecordFile(format, path(name), {}, chunkBytes);
    // One byte more than the text makes it a single chunk. That decode is the reference against
    // which the chunked one is compared, field by field.
    const DecodedImage whole = decodeRecordFile(format, path(name), {}, text.size() + 1);
    // The column holds only the start of the message, so rows can leave out its tail. The next
    // line compares the complete text with that of the single-chunk decode.
    QVERIFY2(readProblemText(chunked.problem).startsWith(refusal), qPrintable(readProblemText(chunked.problem)));
    QCOMPARE(readProblemText(chunked.problem), readProblemText(whole.problem));
    if (!refusal.isEmpty())
        return;
    QCOMPARE(chunked.image->lowest(), quint64(lowest));
    QCOMPARE(decodedBytes(*chunked.image), span);
    QCOMPARE(decodedBytes(*whole.image), span);
    // The same runs, so the bytes are read back the same way.
    const std::vector<ImageRun> &runs = chunked.image->runList();
    const std::vector<ImageRun> &wholeRuns = whole.image->runList();
    QCOMPARE(runs.size(), wholeRuns.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].address, wholeRuns[i].address);
        QCOMPARE(runs[i].length, wholeRuns[i].length);
        QCOMPARE(runs[i].position, wholeRuns[i].position);
        QCOMPARE(runs[i].line, wholeRuns[i].line);
    }
    // Presence is compared before the value, so a start address found by only one of the two
    // decodes fails here and the value is read only where both have one.
    QCOMPARE(chunked.start.has_value(), whole.start.has_value());
    if (chunked.start)
        QCOMPARE(chunked.start->value, whole.start->value);
    QCOMPARE(chunked.afterEndLine, whole.afterEndLine);
}

void FormatsTest::decodesThePublishedBootloaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<int>("holeFrom"); // offsets in the span
    QTest::addColumn<int>("holeTo");
    // The span is 0x100 bytes from 0x7F00, and the hole is given as offsets into it: 0xF2 to 0xFA
    // means addresses 0x7FF2 to 0x7FF9.
    QTest::newRow("atmega328p") << "atmega328p_min.hex" << 0x7F00u << 0xF2 << 0xFA;
    QTest::newRow("atmega2560") << "atmega2560_min.hex" << 0x3FF00u << 0xEE << 0xFA;
}

void FormatsTest::decodesThePublishedBootloaders()
{
    QFETCH(QString, name);
    QFETCH(quint32, lowest);
    QFETCH(int, holeFrom);
    QFETCH(int, holeTo);
    // The macro has to expand to a string literal, as it is joined with "/" at compile time inside
    // QStringLiteral.
    const QString file = QStringLiteral(QUORVEL_CORPUS "/") + name;
    if (!QFile::exists(file))
        QSKIP("the shared corpus is not present");

    const DecodedImage decoded = decodeImageFile(ImageFormat::IntelHex, file);
    QCOMPARE(readProblemText(decoded.problem), QString());
    QCOMPARE(decoded.image->lowest(), quint64(lowest));
    // The end of the span is tied down as well as its start, so a record placed beyond the 0x100
    // bytes, or one lost at the end, is noticed.
    QCOMPARE(decoded.image->span(), qint64(0x100));
    const QByteArray bytes = decodedBytes(*decoded.image);
    QCOMPARE(bytes.mid(holeFrom, holeTo - holeFrom), QByteArray(holeTo - holeFrom, '\xFF'));

    // srec_cat reads the same data bytes; its binary output starts at address 0.
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    // Only the bytes before the hole are compared, so what srec_cat writes into a hole plays no
    // part in the result.
    QCOMPARE(decodedBySrecCat(file, ImageFormat::IntelHex, lowest).left(holeFrom), bytes.left(holeFrom));
}

void FormatsTest::recordsAfterTheEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("span"); // the bytes from the lowest address, holes as 0xFF
    QTest::addColumn<QString>("start"); // as info prints it
    QTest::addColumn<QStringList>("warnings"); // after "quorvel-cli: warning: FILE: "

    const QByteArray a = pattern(16, 1);
    const QByteArray b = pattern(16, 2);
    const QByteArray end = ":00000001FF\n";
    const QByteArray upper = intelRecord(4, 0, QByteArray::fromHex("0800"));
    // The argument is the eight hexadecimal digits of the address, big-endian as the record holds
    // them.
    const auto start05 = [](const char *address) { return intelRecord(5, 0, QByteArray::fromHex(address)); };
    const QByteArray first = upper + intelRecord(0, 0, a) + start05("08000041") + end;
    const QString joined = QStringLiteral("line 5: records follow the end record (files joined?); they are read as well");
    // The first part's 16 bytes end at 0x08000010 and the second part's begin at 0x08000100, which
    // leaves 0xF0 bytes of hole.
    const QByteArray gap = QByteArray(0xF0, '\xFF');
    QTest::newRow("two hex files joined, one start address")
            << "a.hex" << first + upper + intelRecord(0, 0x100, b) + end << a + gap + b << "0x08000041" << QStringList { joined };
    QTest::newRow("two hex files joined, both with a start address: the first stands")
            << "a.hex" << first + upper + intelRecord(0, 0x100, b) + start05("08000199") + end << a + gap + b << "0x08000041"
            << QStringList { joined, "line 7: another start address, 0x08000199, after an end record; the first, 0x08000041, stands" };
    // A second start address equal to the first is no conflict, so only the join is reported.
    QTest::newRow("the same start address in both")
            << "a.hex" << first + upper + intelRecord(0, 0x100, b) + start05("08000041") + end << a + gap + b << "0x08000041" << QStringList { joined };
    QTest::newRow("only the second carries one")
            << "a.hex" << upper + intelRecord(0, 0, a) + end + upper + intelRecord(0, 0x100, b) + start05("08000199") + end
            << a + gap + b << "0x08000199" << QStringList { "line 4: records follow the end record (files joined?); they are read as well" };
    // The second file starts from address 0, as it would alone: not at 0x00010000, over the first.
    QTest::newRow("the second file without an extended address")
            << "a.hex" << intelRecord(4, 0, QByteArray::fromHex("0001")) + intelRecord(0, 0, a) + end + intelRecord(0, 0, b) + end
            << b + QByteArray(0x10000 - 16, '\xFF') + a << "none" << QStringList { "line 4: records follow the end record (files joined?); they are read as well" };
    QTest::newRow("intel: a ^Z line, then data")
            << "a.hex" << intelRecord(0, 0, a) + end + "\x1A\n" + intelRecord(0, 0x10, b) << a + b << "none"
            << QStringList { "line 4: records follow the end record (files joined?); they are read as well" };
    // The S7 is not the last record: the file was sorted by record type.
    const QByteArray s7 = sRecord('7', 4, 0x1000, QByteArray());
    // This S7 carries 0x1000, and that is the start address info prints, now written with eight
    // digits.
    QTest::newRow("srec: data after the S7 and a line of blanks")
            << "a.srec" << sRecord('3', 4, 0x1000, a) + s7 + " \n" + sRecord('3', 4, 0x1010, b) << a + b << "0x00001000"
            << QStringList { "line 4: records follow the end record (files joined?); they are read as well" };
    // Each S5 counts the data records of its own file.
    QTest::newRow("srec: two files joined, each with its count and S7")
            << "a.srec"
            << sRecord('0', 2, 0, "one") + sRecord('3', 4, 0x1000, a) + sRecord('5', 2, 1, QByteArray()) + s7
                       + sRecord('0', 2, 0, "two") + sRecord('3', 4, 0x1010, b) + sRecord('3', 4, 0x1020, a)
                       + sRecord('5', 2, 2, QByteArray()) + sRecord('7', 4, 0x1010, QByteArray())
            << a + b + a << "0x00001000"
            << QStringList { "line 5: records follow the end record (files joined?); they are read as well",
                             "line 9: another start address, 0x00001010, after an end record; the first, 0x00001000, stands" };
    // Told by its content; each part starts at its own @ADDR.
    QTest::newRow("ti-txt: two files joined, each with its q")
            << "a.txt" << tiTxtOf({ { 0x1000, a } }) + tiTxtOf({ { 0x1010, b } }) << a + b << "none"
            << QStringList { "line 4: records follow the end record (files joined?); they are read as well" };
}

// Whatever the chunks, the decode is the same; the command line reads the file and says so.
void FormatsTest::recordsAfterTheEnd()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, span);
    QFETCH(QString, start);
    QFETCH(QStringList, warnings);
    QVERIFY(writeFile(path(name), text));
    // Taken from detectFormat() instead of the name alone, because the TI-TXT row is called a.txt
    // and a name like that counts as raw.
    const ImageFormat format = *detectFormat(path(name));

    const DecodedImage whole = decodeRecordFile(format, path(name), {}, text.size() + 1);
    QCOMPARE(readProblemText(whole.problem), QString());
    QCOMPARE(decodedBytes(*whole.image), span);
    // Tries a boundary at the start of each line from the second on, so the join falls before, on
    // and after it. The loop ends when lineStart() reaches the size of the text, which requires
    // the row's text to end in a newline.
    for (int line = 2; lineStart(text, line) < text.size(); ++line) {
        const DecodedImage chunked = decodeRecordFile(format, path(name), {}, lineStart(text, line));
        QVERIFY2(readProblemText(chunked.problem).isEmpty(), qPrintable(readProblemText(chunked.problem)));
        QCOMPARE(decodedBytes(*chunked.image), span);
        QCOMPARE(chunked.afterEndLine, whole.afterEndLine);
        QCOMPARE(chunked.start.has_value(), whole.start.has_value());
        // Compared as linear addresses, and only where there is one; the line above has already
        // made sure that both decodes agree on that.
        if (whole.start)
            QCOMPARE(chunked.start->linear(), whole.start->linear());
        QCOMPARE(chunked.otherStart.has_value(), whole.otherStart.has_value());
        if (whole.otherStart)
            QCOMPARE(chunked.otherStart->line, whole.otherStart->line);
    }

    QString expected;
    // The warnings are joined in the order of the table and compared with the whole of the error
    // output below, so an additional message or a changed order fails too. Passing both values to
    // one arg() call keeps a '%' in the path from being taken for a place marker.
    for (const QString &warning : warnings)
        expected += QStringLiteral("quorvel-cli: warning: %1: %2\n").arg(path(name), warning);
    const Run info = runCli({ "info", path(name) });
    QCOMPARE(info.status, 0);
    // The newlines on both sides tie the match to a complete line, so "0x08000041" cannot match as
    // the start of something longer.
    QVERIFY2(info.out.contains("\nstart: " + start.toUtf8() + '\n'), info.out.constData());
    QCOMPARE(QString::fromUtf8(info.err), expected);
    // Without a header the merge copies the image unchanged, and the output can be compared with
    // the span directly. The -q option must not silence the warnings, as they are expected here
    // again.
    const Run merge = runCli({ "merge", path(name), "-o", path("out.bin"), "--no-header", "-q" });
    QCOMPARE(merge.status, 0);
    QCOMPARE(QString::fromUtf8(merge.err), expected);
    QCOMPARE(readFile(path("out.bin")), span);
}

QByteArray FormatsTest::writeInput(const InputSpec &spec, quint8 seed)
{
    // Returns the bytes the merge should find in the file, so the caller can build the expected
    // image from it. A raw file returns its bytes as they are; a text file returns the span of its
    // records, with the hole as 0xFF. Names that are neither raw nor Intel HEX are written as
    // S-records.
    const QByteArray bytes = pattern(spec.size, seed);
    const ImageFormat format = ::formatOfPath(spec.name);
    if (format == ImageFormat::Binary) {
        writeFile(path(spec.name), bytes);
        return bytes;
    }
    // With a hole of 600 to 900 in 2000 bytes, the first segment keeps bytes 0 to 599 and a second
    // one starts 900 above the address with the last 1100. The span is 2000 bytes again, so the
    // image keeps its size and only 300 bytes become fill.
    QVector<Segment> segments { { spec.address, bytes.left(spec.holeTo > 0 ? spec.holeFrom : spec.size) } };
    if (spec.holeTo > 0)
        segments.append({ spec.address + quint32(spec.holeTo), bytes.mid(spec.holeTo) });
    writeFile(path(spec.name), format == ImageFormat::IntelHex ? intelHexOf(segments) : sRecordsOf(segments));
    return spanOf(segments);
}

QByteArray FormatsTest::decodedBySrecCat(const QString &file, ImageFormat format, quint32 base)
{
    // The negative offset moves the image down so that its lowest address becomes 0; otherwise the
    // binary output would begin with base bytes of padding. The caller passes that lowest address
    // as base. A failing srec_cat prints its own message as a warning here, and the caller's
    // comparison of the bytes then decides the test.
    const QString binary = path(QStringLiteral("srec_cat.bin"));
    const Run run = runProgram(QStringLiteral("srec_cat"),
                               { file, format == ImageFormat::IntelHex ? "-intel" : "-motorola",
                                 "-offset", QStringLiteral("-0x%1").arg(base, 0, 16), "-o",
                                 binary, "-binary" });
    if (run.status != 0)
        qWarning("srec_cat: %s", run.err.constData());
    return readFile(binary);
}

void FormatsTest::merges_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    // The offset of each input in the merged image, one for each entry of inputs and counted from
    // the base, not from address 0.
    QTest::addColumn<QVector<qint64>>("starts");
    QTest::addColumn<qint64>("padTo");
    QTest::addColumn<quint32>("base");
    const auto v = [](std::initializer_list<qint64> list) { return QVector<qint64>(list); };

    // A raw file has no address, so its place comes from the @OFFSET, counted from the base. The
    // second image goes to 0x08001000 in the output and to 0x1000 in the listing.
    QTest::newRow("raw in, hex out with a base")
            << QStringList { "a.bin|1000|0|", "b.bin|500|0|0x1000" } << QStringList { "--base", "0x08000000" }
            << "out.hex" << v({ 0, 0x1000 }) << qint64(0) << 0x08000000u;
    QTest::newRow("S-record in, raw out")
            << QStringList { "a.srec|2000|0x20000|" } << QStringList {} << "out.bin" << v({ 0 }) << qint64(0) << 0u;
    // Three ways to be placed in one merge: boot.hex by its records, which sets the base at
    // 0x08000000, app.bin by its typed offset, and tail.s19 by its address 0x08006000, which makes
    // offset 0x6000.
    QTest::newRow("mixed inputs, S-records out")
            << QStringList { "boot.hex|1000|0x08000000|", "app.bin|3000|0|0x4000", "tail.s19|500|0x08006000|" }
            << QStringList {} << "out.s37" << v({ 0, 0x4000, 0x6000 }) << qint64(0) << 0x08000000u;
    // The second input has neither an address nor an offset, so it follows the first directly, at
    // 2000. The hole counts as part of the first image's length.
    QTest::newRow("a hole inside a hex input")
            << QStringList { "a.hex|2000|0x08000000||600-900", "b.bin|100|0|" } << QStringList {}
            << "out.bin" << v({ 0, 2000 }) << qint64(0) << 0u;
    QTest::newRow("padding, hex out")
            << QStringList { "a.bin|1000|0|" } << QStringList { "--pad-to", "4K", "--base", "0x08000000" }
            << "out.hex" << v({ 0 }) << qint64(4096) << 0x08000000u;
    // The second image ends at 0x1000 + 1000 = 5096, the very size allowed. One byte less would
    // have to be refused.
    QTest::newRow("a flash size that fits exactly")
            << QStringList { "a.bin|1000|0|", "b.bin|1000|0|0x1000" } << QStringList { "--flash-size", "5096" }
            << "out.bin" << v({ 0, 0x1000 }) << qint64(0) << 0u;
    // The name out.img says nothing about the format, so --format has to. From 0x0800FF00, 70000
    // bytes run past 0x08010000 and 0x08020000, which calls for new extended addresses on the way.
    QTest::newRow("hex across 64 KiB, --format")
            << QStringList { "a.bin|70000|0|" } << QStringList { "--base", "0x0800FF00", "--format", "hex" }
            << "out.img" << v({ 0 }) << qint64(0) << 0x0800FF00u;
}

void FormatsTest::merges()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QVector<qint64>, starts);
    QFETCH(qint64, padTo);
    QFETCH(quint32, base);

    QStringList arguments { "merge" };
    QVector<QByteArray> images;
    QString listing;
    for (int i = 0; i < inputs.size(); ++i) {
        const InputSpec spec = parseSpec(inputs[i]);
        // The seed is the input's position plus one, so the inputs hold different bytes and two
        // images written in swapped places would be noticed.
        images.append(writeInput(spec, quint8(i + 1)));
        arguments.append(path(spec.name) + (spec.offset.isEmpty() ? QString() : QLatin1Char('@') + spec.offset));
        // The listing ends its last line with a full stop, and only when there is more than one
        // input; a single input keeps its newline.
        const bool last = i > 0 && i == inputs.size() - 1;
        listing += addressLineOf(starts[i], images[i].size()) + path(spec.name) + (last ? "." : "\n");
    }
    arguments << "-o" << path(output) << options;
    const Run run = runCli(arguments);
    QVERIFY2(run.status == 0, run.err.constData());

    // contains() looks for an option that is exactly "hex", which is the value after --format.
    // Without it, the output's name decides.
    const ImageFormat format = options.contains("hex") ? ImageFormat::IntelHex : ::formatOfPath(output);
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("Vantrel_Flash-Addr.txt")))), listingFile(listing));
    const QStringList verify { "verify", path(output) };
    // For out.img, verify could not tell the format from the name, so it is given; for a name
    // ending in .hex it changes nothing.
    QCOMPARE(runCli(format == ImageFormat::IntelHex ? verify + QStringList { "--format", "hex" } : verify).status, 0);

    const QByteArray expected = expectedMergedImage(images, starts, padTo);
    if (format == ImageFormat::Binary) {
        QVERIFY(readFile(path(output)) == expected);
        return;
    }
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    QVERIFY(decodedBySrecCat(path(output), format, base) == expected);
}

void FormatsTest::stampedInOnePassAsInTwo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // empty: 9 MiB of raw bytes
    QTest::addColumn<QByteArray>("span");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("alone"); // no raw image after it

    // With a 9 MiB image after it a raw output is written in two shares, split at 8 MiB, inside
    // the second run.
    const QVector<Segment> runs { { 0x08000000, pattern(1000, 1) }, { 0x08000000 + (8 << 20) - 500, pattern(1000, 2) } };
    QTest::newRow("raw") << "a.bin" << QByteArray() << pattern(9 << 20, 1) << "out.bin" << QStringList() << false;
    QTest::newRow("Intel HEX") << "a.hex" << intelHexOf(runs) << spanOf(runs) << "out.bin" << QStringList() << false;
    QTest::newRow("S-records") << "a.srec" << sRecordsOf(runs) << spanOf(runs) << "out.bin" << QStringList() << false;
    // A text output's records that hold the header block are written again in place.
    QTest::newRow("raw to Intel HEX") << "a.bin" << QByteArray() << pattern(9 << 20, 1) << "out.hex" << QStringList() << false;
    // Records are cut where the addresses say, wherever the pieces of the image end.
    QTest::newRow("raw to Intel HEX, a base off the records' grid")
            << "a.bin" << QByteArray() << pattern(9 << 20, 1) << "out.hex" << QStringList { "--base", "0x0800FF13" } << false;
    // The header block takes offsets 372 to 383. Records of 8 bytes cut at 376, so it lies in the
    // one from 368 and the one from 376. Records of 16 would hold it in one, from 368 to 383. Both
    // records have to get new data and new checksums.
    QTest::newRow("Intel HEX to Intel HEX, the block in two records")
            << "a.hex" << intelHexOf(runs) << spanOf(runs) << "out.hex" << QStringList { "--record-bytes", "8" } << false;
    // Records of 10 bytes cut at 380, so the block spans the ones from 370 and 380. CRLF makes
    // each line a character longer, which moves the place in the file at which they are written
    // again.
    QTest::newRow("S-records to S-records, the block in two CRLF records")
            << "a.srec" << sRecordsOf(runs) << spanOf(runs) << "out.srec" << QStringList { "--record-bytes", "10", "--eol", "crlf" } << false;

    // A text file alone is written while it is decoded, in chunks of at least 4 MiB of text.
    // Runs of 64 KiB and 100 bytes every 128 KiB: chunks start inside runs. Records of 16
    // bytes every 32: chunks start in the holes, which are written between the chunks' shares.
    QVector<Segment> spread;
    // Each run is 64 KiB and 100 bytes, so its last record is a short one of 4 bytes. The 48 runs
    // make about 8.7 million characters of text, enough for more than one chunk of 4 MiB.
    for (quint32 i = 0; i < 48; ++i)
        spread.append({ 0x08000000 + i * 0x20000, pattern(0x10000 + 100, quint8(i + 1)) });
    QVector<Segment> dotted;
    // 200000 records of 44 characters make 8.8 million characters for 3.2 million data bytes. As
    // no record touches the next, a chunk boundary falls beside a hole wherever it lies.
    for (quint32 i = 0; i < 200000; ++i)
        dotted.append({ 0x08000000 + i * 32, pattern(16, quint8(i)) });
    QByteArray zeroFilled = spanOf(dotted);
    // The holes are found by position and not by value, because the patterns may contain 0xFF
    // themselves. Each 32-byte step holds 16 data bytes and then 16 bytes of hole; the span stops
    // with the last data, so nothing follows it.
    for (int i = 16; i < zeroFilled.size(); i += 32)
        zeroFilled.replace(i, 16, QByteArray(16, '\0'));
    QTest::newRow("Intel HEX alone, chunks inside runs") << "a.hex" << intelHexOf(spread) << spanOf(spread) << "out.bin" << QStringList() << true;
    QTest::newRow("Intel HEX alone, chunks between runs") << "a.hex" << intelHexOf(dotted) << spanOf(dotted) << "out.bin" << QStringList() << true;
    QTest::newRow("S-records alone, chunks between runs") << "a.srec" << sRecordsOf(dotted) << spanOf(dotted) << "out.bin" << QStringList() << true;
    QTest::newRow("S-records alone, --fill 0") << "a.srec" << sRecordsOf(dotted) << zeroFilled << "out.bin" << QStringList { "--fill", "0" } << true;
    // Records that go back down are placed once the whole file is indexed.
    QVector<Segment> descending = spread;
    // The same runs from the highest address down. The image is the same, so the expected bytes
    // come from the ascending vector; spanOf() could not take this one.
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("Intel HEX alone, descending") << "a.hex" << intelHexOf(descending) << spanOf(spread) << "out.bin" << QStringList() << true;
    QVector<Segment> swapped = spread;
    // Runs 40 and 41 of 48 change places, so the records go upwards through most of the file. By
    // the time one goes back down, output for earlier chunks may already have been written, and
    // the result must still be right.
    std::swap(swapped[40], swapped[41]);
    QTest::newRow("S-records alone, two runs swapped near the end") << "a.srec" << sRecordsOf(swapped) << spanOf(spread) << "out.bin" << QStringList() << true;
}

void FormatsTest::stampedInOnePassAsInTwo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, span);
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(bool, alone);
    // Rows with raw input leave the text empty to avoid keeping the same 9 MiB twice; the span is
    // then the file itself.
    QVERIFY(writeFile(path(name), text.isEmpty() ? span : text));
    const QByteArray tail = alone ? QByteArray() : pattern(9 << 20, 3);
    QVERIFY(writeFile(path(QStringLiteral("tail.bin")), tail));
    const ImageFormat format = ::formatOfPath(output);
    QStringList inputs { "merge", path(name), "-q", "--format", nameOfFormat(format) };
    // Position 2 is right after the first input, since the list starts with "merge" and the path.
    // For a row that runs alone the tail is neither merged nor expected.
    if (!alone)
        inputs.insert(2, path(QStringLiteral("tail.bin")));
    inputs += options;

    // A regular file takes the header block last; standard output cannot go back to it.
    const Run onePass = runCli(inputs + QStringList { "-o", path(output) });
    QVERIFY2(onePass.status == 0, onePass.err.constData());
    // The image goes to standard output, so the listing is given a path of its own in the test's
    // directory.
    const Run twoPasses = runCli(inputs + QStringList { "-o", "-", "--listing", path(QStringLiteral("list.txt")) });
    QVERIFY2(twoPasses.status == 0, twoPasses.err.constData());
    // The two ways to write the header must give the same file, byte for byte. The lines below
    // then check that file against an image built independently, so a mistake common to both ways
    // is noticed as well.
    QVERIFY(readFile(path(output)) == twoPasses.out);
    const char fill = options.contains(QStringLiteral("--fill")) ? '\0' : '\xFF';
    const QByteArray expected = alone ? expectedMergedImage({ span }, { 0 }, 0, fill)
                                      : expectedMergedImage({ span, tail }, { 0, span.size() });
    const int baseAt = options.indexOf(QStringLiteral("--base"));
    // The address the output's records start at: the --base option if there is one, 0 for raw
    // input without it, and 0x08000000 for the text inputs, whose lowest address it is. toUInt()
    // with base 16 accepts the 0x prefix.
    const quint32 base = baseAt >= 0 ? options[baseAt + 1].toUInt(nullptr, 16) : text.isEmpty() ? 0 : 0x08000000;
    if (format != ImageFormat::Binary && linuxToolsMissingHere())
        QSKIP(linuxToolsMissingHere());
    QVERIFY((format == ImageFormat::Binary ? twoPasses.out : decodedBySrecCat(path(output), format, base)) == expected);
}

void FormatsTest::hexOutputFollowsTheFormat()
{
    // 70000 bytes from 0x0800FF08: unaligned start, two 64 KiB boundaries crossed.
    writeImage(path(QStringLiteral("a.bin")), 70000, 1);
    QCOMPARE(runCli({ "merge", path("a.bin"), "-o", path("a.hex"), "--base", "0x0800FF08" }).status, 0);
    // Splitting at the newlines leaves an empty last element when the text ends in one, so the end
    // record is the last but one. The loop below takes the lines before these two.
    const QList<QByteArray> lines = readFile(path(QStringLiteral("a.hex"))).split('\n');
    QCOMPARE(lines.last(), QByteArray()); // every line ends with "\n", none with "\r"
    QCOMPARE(lines[lines.size() - 2], QByteArray(":00000001FF"));

    quint32 upper = 0;
    bool upperSet = false;
    // The address at which the next data byte has to lie. Each data record must begin there and
    // moves it on by its length, so a hole, an overlap or records out of order fail at the line
    // concerned.
    qint64 next = 0x0800FF08;
    for (const QByteArray &line : lines.mid(0, lines.size() - 2)) {
        QCOMPARE(line, line.toUpper());
        QVERIFY(!line.endsWith('\r'));
        // After the colon come the byte count, two bytes of address, the type, the data and the
        // checksum, so index 0 is the count, 1 and 2 the offset, 3 the type and 4 on the data.
        const QByteArray bytes = QByteArray::fromHex(line.mid(1));
        const int type = quint8(bytes[3]);
        if (type == 4) {
            upper = quint32(quint8(bytes[4]) << 8 | quint8(bytes[5])) << 16;
            upperSet = true;
            continue;
        }
        QCOMPARE(type, 0);
        const quint32 offset = quint32(quint8(bytes[1]) << 8 | quint8(bytes[2]));
        const int count = quint8(bytes[0]);
        // upperSet demands an extended address before the first data record, even though the
        // format would let the upper half default to 0.
        QVERIFY2(upperSet && upper + offset == next, line.constData());
        QVERIFY2(offset + count <= 0x10000, line.constData()); // no record crosses 64 KiB
        next += count;
    }
    QCOMPARE(next, qint64(0x0800FF08) + 70000);
}

void FormatsTest::roundTripThroughEveryFormat()
{
    // Larger than one piece, and a second image so the walk fills a gap as well.
    const QString first = writeImage(path(QStringLiteral("a.bin")), 3 * 1024 * 1024 + 17, 1);
    const QString second = writeImage(path(QStringLiteral("b.bin")), 100000, 2);
    // The second image starts at 4 MiB while the first ends 17 bytes past 3 MiB, which leaves
    // almost 1 MiB of fill for the walk to write.
    QCOMPARE(runCli({ "merge", first, second + "@0x400000", "-o", path("one.bin") }).status, 0);
    const QByteArray image = readFile(path(QStringLiteral("one.bin")));

    QString previous = path(QStringLiteral("one.bin"));
    // Each output is the next input, so an error in a writer or reader is carried on to four.bin.
    // Every merge stamps the header again; the CRC is taken with the block as 0xFF, whatever it
    // held, so stamping an already stamped image gives the same bytes. The --base places the raw
    // input and agrees with where the text inputs already lie.
    for (const char *name : { "two.hex", "three.srec", "four.bin" }) {
        const Run run = runCli({ "merge", previous, "-o", path(name), "--base", "0x10000000" });
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(runCli({ "verify", path(name) }).status, 0);
        previous = path(name);
    }
    QVERIFY(readFile(path(QStringLiteral("four.bin"))) == image);
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    // The comparison of four.bin would not notice a writer and a reader that share the same error;
    // srec_cat reads both text files on its own.
    QVERIFY(decodedBySrecCat(path("two.hex"), ImageFormat::IntelHex, 0x10000000) == image);
    QVERIFY(decodedBySrecCat(path("three.srec"), ImageFormat::SRecord, 0x10000000) == image);
}

void FormatsTest::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // the first input; "" for a 1000-byte a.bin
    QTest::addColumn<QStringList>("more"); // further arguments; A and B stand for the fixture's images
    QTest::addColumn<QString>("output");
    // A part of the error output, enough to tie the row to its own refusal. A row that failed for
    // another reason would have the same exit status.
    QTest::addColumn<QByteArray>("mentions");

    const QByteArray data = pattern(32, 1);
    const QByteArray good = intelRecord(0, 0, data.left(16));
    const QByteArray end = ":00000001FF\n";
    QByteArray badChecksum = good;
    // The text ends in the second checksum digit and a newline, so size() - 2 is that digit. It
    // becomes '0', or '1' if it was '0', so the row never ends up with the right checksum by
    // chance.
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("intel: no start character") << "a.hex" << good + good.mid(1) + end << QStringList {} << "out.bin" << QByteArray("line 2");
    // The first 11 characters of the good record are the colon, eight digits of header and the
    // first data byte. They are replaced by a header for address 0x0010 and "ZZ", so the line has
    // the right length and only its digits are at fault.
    QTest::newRow("intel: not hexadecimal") << "a.hex" << good + ":10001000ZZ" + good.mid(11) + end << QStringList {} << "out.bin" << QByteArray("line 2");
    // The count says 4 data bytes, but after the type only four bytes follow where four and a
    // checksum are due.
    QTest::newRow("intel: wrong length") << "a.hex" << ":0400000001020304\n" + end << QStringList {} << "out.bin" << QByteArray("line 1");
    QTest::newRow("intel: wrong checksum") << "a.hex" << badChecksum + end << QStringList {} << "out.bin" << QByteArray("line 1: wrong checksum: expected 0x");
    QTest::newRow("intel: unknown type") << "a.hex" << good + intelRecord(6, 0, "ab") + end << QStringList {} << "out.bin" << QByteArray("line 2");
    // The second record writes 8 to 11, inside the 0 to 15 of the first. The rows for S-records
    // and for data after the end do the same in their own formats.
    QTest::newRow("intel: same address twice") << "a.hex" << good + intelRecord(0, 8, data.left(4)) + end << QStringList {} << "out.bin" << QByteArray("line 2");
    QTest::newRow("intel: no end record") << "a.hex" << good << QStringList {} << "out.bin" << QByteArray("line 2: no end record");
    QTest::newRow("intel: data after the end writes an address again") << "a.hex" << good + end + intelRecord(0, 8, data.left(4)) + end << QStringList {} << "out.bin" << QByteArray("line 3: writes address 0x00000008, which an earlier record wrote");

    const QByteArray s3 = sRecord('3', 4, 0x1000, data);
    const QByteArray s7 = sRecord('7', 4, 0x1000, QByteArray());
    QByteArray sBadChecksum = s3;
    sBadChecksum[sBadChecksum.size() - 2] = sBadChecksum[sBadChecksum.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("srec: no start character") << "a.srec" << "X" + s3.mid(1) + s7 << QStringList {} << "out.bin" << QByteArray("line 1");
    QTest::newRow("srec: not hexadecimal") << "a.srec" << s3 + "S30G" + s7.mid(4) << QStringList {} << "out.bin" << QByteArray("line 2");
    // The count byte is raised to 255 while the line keeps its length, so the record claims more
    // bytes than are there.
    QTest::newRow("srec: wrong length") << "a.srec" << "S3FF" + s3.mid(4) + s7 << QStringList {} << "out.bin" << QByteArray("line 1");
    QTest::newRow("srec: wrong checksum") << "a.srec" << sBadChecksum + s7 << QStringList {} << "out.bin" << QByteArray("line 1: wrong checksum: expected 0x");
    QTest::newRow("srec: unknown type S4") << "a.srec" << s3 + sRecord('4', 4, 0, "a") + s7 << QStringList {} << "out.bin" << QByteArray("line 2");
    // The 32 bytes of the first record end at 0x101F, and the second writes that one address: an
    // overlap of a single byte is enough.
    QTest::newRow("srec: same address twice") << "a.srec" << s3 + sRecord('3', 4, 0x101F, "z") + s7 << QStringList {} << "out.bin" << QByteArray("line 2");
    QTest::newRow("srec: no termination") << "a.srec" << s3 << QStringList {} << "out.bin" << QByteArray("no end record");
    // The newline at the end of the expected text ties down the singular, "1 data record", as well
    // as the end of the message.
    QTest::newRow("srec: a lost record") << "a.srec" << s3 + sRecord('5', 2, 3, QByteArray()) + s7 << QStringList {} << "out.bin" << QByteArray("line 2: record count 3, but 1 data record\n");
    QTest::newRow("srec: S6 after a lost record") << "a.srec" << s3 + sRecord('6', 3, 0, QByteArray()) << QStringList {} << "out.bin" << QByteArray("line 2: record count 0, but 1 data record\n");
    // A count after an end record counts the records of its own part: here two, not three.
    QTest::newRow("srec: a wrong count after the end") << "a.srec" << s3 + s7 + sRecord('3', 4, 0x2000, data) + sRecord('3', 4, 0x2020, data) + sRecord('5', 2, 3, QByteArray()) << QStringList {} << "out.bin" << QByteArray("line 5: record count 3, but 2 data records");
    // The first byte fits at 0xFFFFFFFF and the second would lie one past the 32-bit range. The
    // row below reaches the same limit from 0xFFFFFFF8 with 16 bytes.
    QTest::newRow("srec: past 32 bits") << "a.srec" << sRecord('3', 4, 0xFFFFFFFF, "ab") + s7 << QStringList {} << "out.bin" << QByteArray("line 1: bytes from address 0xFFFFFFFF run past");
    QTest::newRow("intel: past 32 bits") << "a.hex" << intelRecord(4, 0, QByteArray::fromHex("FFFF")) + intelRecord(0, 0xFFF8, data.left(16)) + end << QStringList {} << "out.bin" << QByteArray("line 2: bytes from address 0xFFFFFFF8 run past");
    for (const int type : { 2, 3, 4, 5 }) {
        // Types 2 and 4 carry two bytes and types 3 and 5 four, so each record has the length its
        // type needs, and the address 0x0010 is the only thing against it.
        const QByteArray record = intelRecord(type, 0x0010, QByteArray(type == 2 || type == 4 ? 2 : 4, '\0'));
        QTest::newRow(qPrintable(QStringLiteral("intel: type %1 with an address").arg(type)))
                << "a.hex" << good + record + end << QStringList {} << "out.bin"
                << QByteArray("line 2: the address field of a type 0") + char('0' + type) + " record must be 0000";
    }

    // A text input alone is written while it is decoded, chunk by chunk; what is refused in
    // the last chunk still leaves OUT as it was.
    QVector<Segment> dotted;
    for (quint32 i = 0; i < 200000; ++i)
        dotted.append({ 0x08000000 + i * 32, pattern(16, quint8(i)) });
    // The end record is taken off so that the rows can add one more record before it. Its line
    // number is the number of newlines so far plus one.
    const QByteArray chunked = intelHexOf(dotted).chopped(end.size());
    const QByteArray lastLine = QByteArray::number(chunked.count('\n') + 1);
    // The last records lie under the upper address 0x0861, so offset 0x1A00 means 0x08611A00. That
    // is a multiple of 32 from the start and below the last record at 0x0861A7E0, so it has been
    // written. The first of the two rows breaks the checksum and is refused for that, the second
    // keeps it and is refused for the address.
    QByteArray lateBadChecksum = intelRecord(0, 0x1A00, data.left(16));
    lateBadChecksum[lateBadChecksum.size() - 2] = lateBadChecksum[lateBadChecksum.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("intel: wrong checksum in the last chunk") << "a.hex" << chunked + lateBadChecksum + end << QStringList {} << "out.bin" << "line " + lastLine + ": wrong checksum";
    QTest::newRow("intel: an address written again in the last chunk") << "a.hex" << chunked + intelRecord(0, 0x1A00, data.left(4)) + end << QStringList {} << "out.bin" << "line " + lastLine + ": writes address 0x08611A00, which an earlier record wrote";
    QTest::newRow("srec: no end record after chunks") << "a.srec" << sRecordsOf(dotted).chopped(sRecord('7', 4, 0x08000000, QByteArray()).size()) << QStringList {} << "out.bin" << QByteArray("no end record");

    const QByteArray at08 = intelHexOf({ { 0x08000000, pattern(1000, 1) } });
    // The fixture is 1000 bytes, so 512 is 488 short. Messages give numbers in hexadecimal and
    // decimal, and the row holds both forms in full.
    QTest::newRow("pad-to too small") << "a.bin" << QByteArray() << QStringList { "--pad-to", "512" } << "out.bin" << QByteArray("--pad-to 0x200 (512): 0x1E8 (488) bytes too small for the merged image of 0x3E8 (1000) bytes");
    // The second image would end at 0x1000 + 0x3E8, so it exceeds the 4 KiB by its whole length.
    QTest::newRow("image past the flash") << "a.bin" << QByteArray() << QStringList { "B@0x1000", "--flash-size", "4K" } << "out.bin" << QByteArray("b.bin@0x1000: ends 0x3E8 (1000) bytes past the flash size 0x1000 (4 KiB)");
    QTest::newRow("padding past the flash") << "a.bin" << QByteArray() << QStringList { "--pad-to", "8K", "--flash-size", "4K" } << "out.bin" << QByteArray("--pad-to 0x2000 (8 KiB): ends 0x1000 (4 KiB) bytes past the flash size 0x1000 (4 KiB)");
    // The fixture c.hex lies at 0x07FFFF00, 0x100 below the address of the first input, which sets
    // the base.
    QTest::newRow("input below the base") << "a.hex" << at08 << QStringList { "C" } << "out.bin" << QByteArray("c.hex: starts at 0x7FFFF00, below the base 0x8000000");
    QTest::newRow("first above the base") << "a.hex" << at08 << QStringList { "--base", "0x07000000" } << "out.bin" << QByteArray("must start at the base");
    QTest::newRow("hex past 32 bits") << "a.bin" << QByteArray() << QStringList { "--base", "0xFFFFFF00" } << "out.hex" << QByteArray("past the 32-bit range");
    QTest::newRow("invalid size") << "a.bin" << QByteArray() << QStringList { "--pad-to", "4G" } << "out.bin" << QByteArray("invalid --pad-to '4G' (decimal, 0x..., or with K or M)");
    const QByteArray block0 = uf2Block(0x1000, data, 0, 2, 0xe48bff56);
    // A UF2 block ends in a magic number in its last four bytes, 508 to 511. Clearing byte 509
    // leaves the two magic numbers at its start intact, so the closing one must be checked too.
    QByteArray badEnd = uf2Block(0x1100, data, 1, 2, 0xe48bff56);
    badEnd[509] = 0;
    QTest::newRow("uf2: bad magic") << "a.uf2" << block0 + badEnd << QStringList {} << "out.bin" << QByteArray("block 1: bad magic number");
    QByteArray oversized = uf2Block(0x1000, pattern(476, 1), 0, 1, 0xe48bff56);
    // The payload size is the 32-bit little-endian field at offset 16. It is raised by hand to
    // 477, one more than the data area holds.
    qToLittleEndian<quint32>(477, oversized.data() + 16);
    QTest::newRow("uf2: payload over 476") << "a.uf2" << oversized << QStringList {} << "out.bin" << QByteArray("block 0: a payload of 477 bytes, more than 476");
    // A whole block and 300 bytes of another make 812. The block named is the one cut short,
    // number 1, as blocks count from 0.
    QTest::newRow("uf2: cut short") << "a.uf2" << block0 + block0.left(300) << QStringList {} << "out.bin" << QByteArray("block 1: cut short, the file's 812 bytes are not a multiple of 512");
    QTest::newRow("uf2: overlapping blocks") << "a.uf2" << block0 + uf2Block(0x1010, data, 1, 2, 0xe48bff56) << QStringList {} << "out.bin" << QByteArray("block 1: writes address 0x00001010, which block 0 wrote");
    // Blocks 0 and 1 at 0x1400, blocks 2 and 3 at 0x1000: block 1 is the first to write again.
    const QByteArray twice = uf2Block(0x1400, data, 0, 4, 0xe48bff56) + uf2Block(0x1400, data, 1, 4, 0xe48bff56) + uf2Block(0x1000, data, 2, 4, 0xe48bff56) + uf2Block(0x1000, data, 3, 4, 0xe48bff56);
    QTest::newRow("uf2: the first block in the file that writes again") << "a.uf2" << twice << QStringList {} << "out.bin" << QByteArray("block 1: writes address 0x00001400, which block 0 wrote");
    // Both blocks have the address 0x1000, yet the refusal names the families and not an overlap:
    // which blocks belong together has to be settled first.
    QTest::newRow("uf2: several families") << "a.uf2" << block0 + uf2Block(0x1000, data, 1, 2, 0x68ed2b88) << QStringList {} << "out.bin" << QByteArray("holds blocks of several families (RP2040, SAMD21); --uf2-family picks one");
    QTest::newRow("uf2: a family it does not hold") << "a.uf2" << block0 + uf2Block(0x1000, data, 1, 2, 0x68ed2b88) << QStringList { "--uf2-family", "stm32f4" } << "out.bin" << QByteArray("holds no blocks of family STM32F4, only of RP2040, SAMD21");
    // A thousand blocks of a thousand families: the first eight are named.
    QByteArray families;
    // The family ID is the loop's counter, so the message lists 0 to 7 in the order of the file
    // and counts the other 992. The addresses are 256 apart, so nothing overlaps.
    for (quint32 i = 0; i < 1000; ++i)
        families += uf2Block(0x1000 + 256 * i, data.left(256), i, 1000, i);
    QTest::newRow("uf2: a thousand families") << "a.uf2" << families << QStringList {} << "out.bin" << QByteArray("holds blocks of several families (0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000005, 0x00000006, 0x00000007, and 992 more); --uf2-family picks one\n");
    QTest::newRow("uf2: a file container block") << "a.uf2" << uf2Block(0, data, 0, 1, 32, 0x1000) << QStringList {} << "out.bin" << QByteArray("block 0: a file container block");
    QTest::newRow("uf2 OUT without a family") << "a.bin" << QByteArray() << QStringList {} << "out.uf2" << QByteArray("a UF2 OUT needs --uf2-family NAME|0xID, since no UF2 input carries a family");
    QTest::newRow("unknown family") << "a.bin" << QByteArray() << QStringList { "--uf2-family", "RP204" } << "out.uf2" << QByteArray("unknown UF2 family 'RP204' (closest: RP2040");
    QTest::newRow("a family ID that is not hexadecimal") << "a.bin" << QByteArray() << QStringList { "--uf2-family", "0x+1" } << "out.uf2" << QByteArray("unknown UF2 family '0x+1'");
    QTest::newRow("UF2 inputs of two families") << "a.uf2" << block0 << QStringList { "D@0x1000" } << "out.uf2" << QByteArray("the UF2 inputs carry several families (RP2040 or SAMD21)");
    QTest::newRow("--fill with --sparse") << "a.bin" << QByteArray() << QStringList { "--sparse", "--fill", "0" } << "out.hex" << QByteArray("--fill 0x00 cannot go with --sparse");
    QTest::newRow("--fill past a byte") << "a.bin" << QByteArray() << QStringList { "--fill", "0x100" } << "out.bin" << QByteArray("invalid --fill '0x100' (decimal or 0x..., 0 to 255)");
    // From 0xFF00, 1000 bytes reach 0x102E7 as their last address, past the 0xFFFF that an S1
    // record can give. The extension alone asks for 16-bit addresses; nothing widens them
    // silently.
    QTest::newRow(".s19 past 16 bits") << "a.bin" << QByteArray() << QStringList { "--base", "0xFF00" } << "out.s19" << QByteArray("out.s19: the image would end at address 0x102E7, past the 16-bit range");
    QTest::newRow("start address past 24 bits") << "a.bin" << QByteArray() << QStringList { "--start", "0x1000000" } << "out.s28" << QByteArray("the start address 0x1000000 does not fit the 24-bit address of the termination record");
    QTest::newRow("--start for a raw OUT") << "a.bin" << QByteArray() << QStringList { "--start", "0x100" } << "out.bin" << QByteArray("--start needs a hex or S-record OUT: a raw image holds no start address");
    QTest::newRow("--start for a UF2 OUT") << "a.bin" << QByteArray() << QStringList { "--start", "0x100", "--uf2-family", "RP2040" } << "out.uf2" << QByteArray("--start needs a hex or S-record OUT: a UF2 image holds no start address");
    // An S-record's count byte covers the address, the data and the checksum. With a four-byte
    // address that leaves 255 - 4 - 1 = 250 data bytes, so 251 is the first value refused.
    QTest::newRow("--record-bytes 251 for S-records") << "a.bin" << QByteArray() << QStringList { "--record-bytes", "251" } << "out.srec" << QByteArray("invalid --record-bytes '251' (an S-record holds 1 to 250 data bytes)");
    QTest::newRow("--record-bytes 0 for hex") << "a.bin" << QByteArray() << QStringList { "--record-bytes", "0" } << "out.hex" << QByteArray("invalid --record-bytes '0' (a hex record holds 1 to 255");
    QTest::newRow("--record-bytes for a raw OUT") << "a.bin" << QByteArray() << QStringList { "--record-bytes", "32" } << "out.bin" << QByteArray("--record-bytes needs a text OUT (hex, srec, ti-txt or vmem)");
    QTest::newRow("--srec-address 20") << "a.bin" << QByteArray() << QStringList { "--srec-address", "20" } << "out.srec" << QByteArray("invalid --srec-address '20' (16, 24 or 32)");
    QTest::newRow("--srec-address for hex") << "a.bin" << QByteArray() << QStringList { "--srec-address", "16" } << "out.hex" << QByteArray("--srec-address needs an S-record OUT");
    QTest::newRow("--eol cr") << "a.bin" << QByteArray() << QStringList { "--eol", "cr" } << "out.hex" << QByteArray("invalid --eol 'cr' (lf or crlf)");
    QTest::newRow("sparse raw output") << "a.bin" << QByteArray() << QStringList { "--sparse" } << "out.bin" << QByteArray("--sparse needs an OUT with addresses");
    QTest::newRow("unknown format") << "a.bin" << QByteArray() << QStringList { "--format", "elf" } << "out.bin" << QByteArray("unknown format 'elf'");

    QTest::newRow("--record-bytes 17 for TI-TXT") << "a.bin" << QByteArray() << QStringList { "--format", "ti-txt", "--record-bytes", "17" } << "out.txt" << QByteArray("invalid --record-bytes '17' (a TI-TXT record holds 1 to 16 data bytes)");
    QTest::newRow("--start for a TI-TXT OUT") << "a.bin" << QByteArray() << QStringList { "--format", "ti-txt", "--start", "0x100" } << "out.txt" << QByteArray("--start needs a hex or S-record OUT: a TI-TXT image holds no start address");
    QTest::newRow("ti-txt: no q, named with the file") << "a.txt" << QByteArray("@1000\n01 02\n") << QStringList {} << "out.bin" << QByteArray("a.txt: line 3: no 'q' ends the file");
    // objcopy's VMEM of bytes is TI-TXT but for the "q": the refusal says how to read it.
    QTest::newRow("a VMEM file of bytes under another name") << "fw.mem" << QByteArray("@00001000\n01 02 03\n") << QStringList {} << "out.bin" << QByteArray("line 3: no 'q' ends the file (is it cut short? A Verilog VMEM file is read as vmem:FILE)");
    QTest::newRow("vmem: an x digit, named with the file") << "a.vmem" << QByteArray("@0\n12 3x\n") << QStringList {} << "out.bin" << QByteArray("a.vmem: line 2: '3x' has an x or z digit");
    QTest::newRow("--vmem-width 12") << "a.bin" << QByteArray() << QStringList { "--vmem-width", "12" } << "out.vmem" << QByteArray("invalid --vmem-width '12' (8, 16 or 32)");
    QTest::newRow("--record-bytes that cut 16-bit VMEM words") << "a.bin" << QByteArray() << QStringList { "--vmem-width", "16", "--record-bytes", "15" } << "out.vmem" << QByteArray("--record-bytes 15 cuts the 16-bit words of a VMEM OUT; give a multiple of 2");
    // The first run has 3 bytes, so it ends in the middle of a 16-bit word. The row uses
    // --no-header, as the header block would otherwise add a run of its own, and --sparse, as a
    // dense image would fill the hole.
    QTest::newRow("a VMEM run that ends inside a word") << "odd.hex" << intelHexOf({ { 0x1000, pattern(3, 3) }, { 0x1010, pattern(4, 4) } }) << QStringList { "--sparse", "--no-header", "--vmem-width", "16" } << "out.vmem" << QByteArray("out.vmem: the run 0x00001000..0x00001003 starts or ends inside a 2-byte word of the format; --align 2 pads it");
    // 1001 bytes are 0x3E9, one byte into the word at 1000. A dense image is advised to use
    // --pad-to, a sparse run to use --align.
    QTest::newRow("a dense VMEM image that ends inside a word") << "odd.bin" << pattern(1001, 3) << QStringList { "--vmem-width", "32" } << "out.vmem" << QByteArray("out.vmem: the image 0x00000000..0x000003E9 ends inside a 4-byte word of the format; --pad-to a multiple of 4 pads it");

    QTest::newRow("--byte-swap 3") << "a.bin" << QByteArray() << QStringList { "--byte-swap", "3" } << "out.bin" << QByteArray("invalid --byte-swap '3' (2, 4 or 8)");
    QTest::newRow("--byte-swap for a UF2 OUT") << "a.bin" << QByteArray() << QStringList { "--byte-swap", "4", "--uf2-family", "RP2040" } << "out.uf2" << QByteArray("--byte-swap cannot go with a UF2 OUT");
    QTest::newRow("--byte-swap from a base that is no multiple") << "a.bin" << QByteArray() << QStringList { "--byte-swap", "4", "--base", "0x1002" } << "out.hex" << QByteArray("--byte-swap 4: the base 0x1002 is not a multiple of 4");
    QTest::newRow("--align without --sparse") << "a.bin" << QByteArray() << QStringList { "--align", "8" } << "out.hex" << QByteArray("--align needs --sparse");
    QTest::newRow("--align 12") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "12" } << "out.hex" << QByteArray("invalid --align '12' (a power of two from 2 to 4096)");
    QTest::newRow("--align 8192") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "8192" } << "out.hex" << QByteArray("invalid --align '8192'");
    QTest::newRow("--align with records that cut its rows") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "16", "--record-bytes", "24" } << "out.hex" << QByteArray("--record-bytes 24 would cut records across the 16-byte rows");
    // Rounding the start 0x1001 down to a multiple of 8 gives 0x1000, one byte below the base,
    // where the image has no room.
    QTest::newRow("--align padding below the base") << "odd.hex" << intelHexOf({ { 0x1001, pattern(16, 3) } }) << QStringList { "--sparse", "--align", "8", "--no-header" } << "out.hex" << QByteArray("--align 8: the run 0x00001001..0x00001011 would be padded below the base 0x1001");
    // The 1000 bytes fit in 1001, but rounded up to a multiple of 16 they would end at 1008. The
    // check has to use the padded end.
    QTest::newRow("--align padding past the flash size") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "16", "--flash-size", "1001" } << "out.hex" << QByteArray("--align 16: the run 0x00000000..0x000003E8 would be padded past the flash size 0x3E9 (1001)");
    // The exclusion leaves a run from 0x3E5 to 0x3E8, whose start would be rounded down to 0x3E0,
    // into the bytes just removed. In the next row the end 0x3E5 of the cropped run would be
    // rounded up to 0x3E8 instead.
    QTest::newRow("--align padding into an exclusion") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "8", "--exclude", "0x3E0..0x3E5" } << "out.hex" << QByteArray("--align 8: the run 0x000003E5..0x000003E8 would be padded into bytes that --crop or --exclude removes");
    QTest::newRow("--align padding outside --crop") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "8", "--crop", "0..0x3E5" } << "out.hex" << QByteArray("--align 8: the run 0x00000000..0x000003E5 would be padded into bytes that --crop or --exclude removes");
    // The L stands for the layout file written by the test, whose second region starts at 0x1004,
    // four bytes off the 16-byte grid.
    QTest::newRow("--align and a region that does not start on it") << "a.bin" << QByteArray() << QStringList { "--sparse", "--align", "16", "--layout", "L" } << "out.hex" << QByteArray("--align 16: region 'app' at 0x1004 size 0x1000 does not start on a multiple of 16");
}

void FormatsTest::refusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, more);
    QFETCH(QString, output);
    QFETCH(QByteArray, mentions);
    QVERIFY(writeFile(path(name), text.isEmpty() ? pattern(1000, 1) : text));
    writeImage(path(QStringLiteral("b.bin")), 1000, 2);
    QVERIFY(writeFile(path(QStringLiteral("c.hex")), intelHexOf({ { 0x07FFFF00, pattern(16, 3) } })));
    QVERIFY(writeFile(path(QStringLiteral("d.uf2")), uf2Block(0x2000, pattern(256, 4), 0, 1, 0x68ed2b88)));
    QVERIFY(writeFile(path(QStringLiteral("regions.csv")), "boot, 0x0, 0x1000\napp, 0x1004, 0x1000\n"));
    // OUT exists before the run, with known contents, so the test can tell an output left alone
    // from one that was emptied, removed or written in part.
    QVERIFY(writeFile(path(output), "previous image"));
    QStringList arguments { "merge", path(name) };
    // The anchors limit each letter to its place: B and D@ at the start of an argument, C and L as
    // the whole of it. Options begin with a dash, so they go through unchanged, and so do values
    // such as "RP2040".
    for (const QString &argument : more)
        arguments.append(QString(argument).replace(QRegularExpression(QStringLiteral("^B")), path("b.bin"))
                                 .replace(QRegularExpression(QStringLiteral("^C$")), path("c.hex"))
                                 .replace(QRegularExpression(QStringLiteral("^D@")), path("d.uf2") + "@")
                                 .replace(QRegularExpression(QStringLiteral("^L$")), path("regions.csv")));
    arguments << "-o" << path(output);

    const Run run = runCli(arguments);
    // Status 2 stands for input or options that are refused, as opposed to 1, which verify gives
    // for an image that was read but does not check out.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(mentions), run.err.constData());
    // A message that points to a line or to a missing end is of use only with the name of the
    // file, as a merge can have several inputs.
    if (mentions.contains("line") || mentions.contains("end record"))
        QVERIFY2(run.err.contains(path(name).toUtf8()), run.err.constData());
    QCOMPARE(readFile(path(output)), QByteArray("previous image"));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
    // Looks for leftovers named after OUT with something appended, hidden ones included, so a
    // temporary file must be removed when the merge gives up.
    const QStringList left = QDir(work->path()).entryList({ output + ".*" }, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void FormatsTest::verifyAndCrcDecodeFirst()
{
    writeImage(path(QStringLiteral("a.bin")), 1000, 1);
    QCOMPARE(runCli({ "merge", path("a.bin"), "-o", path("a.srec") }).status, 0);
    // The name a.out has no extension the tests list for a text format, so this output is raw, and
    // the crc of the raw file is the measure for the decoded S-records.
    QCOMPARE(runCli({ "merge", path("a.bin"), "-o", path("a.out") }).status, 0);
    const Run raw = runCli({ "crc", path("a.out") });
    QCOMPARE(raw.status, 0);
    // The CRC is taken over the image that the records encode and not over the characters of the
    // text, so both files give the same line.
    QCOMPARE(runCli({ "crc", path("a.srec") }).out, raw.out);
    QCOMPARE(runCli({ "crc", path("a.out"), "--format", "srec" }).status, 2);

    // A damaged data byte with a mended checksum decodes, but the image no longer verifies.
    QByteArray text = readFile(path(QStringLiteral("a.srec")));
    const int line = text.indexOf("\nS3", text.indexOf("\nS3") + 1) + 1;
    QByteArray record = QByteArray::fromHex(text.mid(line + 2, text.indexOf('\n', line) - line - 2));
    // After "S3", byte 0 is the count, 1 to 4 are the address and 5 on are data, so byte 6 is the
    // second data byte. Flipping one bit leaves the record well formed.
    record[6] = char(record[6] ^ 1);
    // An S-record's checksum is the complement of the low byte of the sum over count, address and
    // data. It is worked out again over all bytes but the last, its own place, so the reader finds
    // nothing to refuse and only the image's CRC can show the change.
    quint8 sum = 0;
    for (int i = 0; i < record.size() - 1; ++i)
        sum += quint8(record[i]);
    record[record.size() - 1] = char(~sum);
    text.replace(line + 2, record.size() * 2, hexOf(record));
    QVERIFY(writeFile(path(QStringLiteral("bad.srec")), text));
    QCOMPARE(runCli({ "verify", path("bad.srec") }).status, 1);
    // The 'S' of the same record is replaced, so now the text itself is malformed: status 2 and a
    // line number, where the changed byte before gave status 1.
    text[line] = 'X';
    QVERIFY(writeFile(path(QStringLiteral("bad.srec")), text));
    const Run malformed = runCli({ "verify", path("bad.srec") });
    QCOMPARE(malformed.status, 2);
    QVERIFY2(malformed.err.contains("line 3"), malformed.err.constData());
}

void FormatsTest::textChangedAfterReading()
{
    // The bytes are read from the file again when they are needed; a file rewritten in between
    // must fail the read instead of giving other bytes.
    QVERIFY(writeFile(path(QStringLiteral("a.hex")), intelHexOf({ { 0x1000, pattern(100, 1) } })));
    const DecodedImage decoded = decodeImageFile(ImageFormat::IntelHex, path(QStringLiteral("a.hex")));
    QVERIFY(decoded.image);
    // The new text has exactly the length of the old one, as both hold 100 bytes at the same
    // address, so the file's size cannot tell the two apart.
    QVERIFY(writeFile(path(QStringLiteral("a.hex")), intelHexOf({ { 0x1000, pattern(100, 2) } })));
    QFile touched(path(QStringLiteral("a.hex")));
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // Both writes may fall within one tick of the file system's clock. Moving the time a minute
    // ahead makes the change visible without waiting. The file is opened with ReadWrite, which
    // does not empty it.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    QByteArray bytes(100, Qt::Uninitialized);
    QVERIFY(!decoded.image->read(0, bytes.data(), bytes.size()));
}

// Huge files that are mostly the zeros of a sparse file, refused from what their first bytes
// are, before their size is trusted with an allocation.
void FormatsTest::sparseFileRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal");

    // The line is refused once it is longer than any record could be, before its length
    // overflows the block it is read into.
    QTest::newRow("a hex line of a gibibyte") << "long.hex" << QByteArray(":") << (qint64(1) << 30) + 1
                                             << "line 1: a line longer than 64 MiB";
    // Room for the blocks is not taken from the file's size.
    QTest::newRow("a UF2 file of a tebibyte") << "huge.uf2" << uf2Block(0x10000000, pattern(256, 1), 0, 1, 0xe48bff56)
                                             << (qint64(1) << 40) << "block 1: bad magic number";
}

void FormatsTest::sparseFileRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
    // Extending a file this way usually takes no room on disk, but a file system can refuse the
    // size. That says nothing about the decoder, so the row is skipped.
    if (!file.resize(size))
        QSKIP("The file system holds no sparse file of this size");
    file.close();
    if (name.endsWith(QLatin1String(".uf2"))) {
        QCOMPARE(readProblemText(decodeUf2File(file.fileName()).problem), refusal);
        return;
    }
    for (const qint64 chunkBytes : { size / 2, size + 1 }) {
        const DecodedImage decoded = decodeRecordFile(ImageFormat::IntelHex, file.fileName(), {}, chunkBytes);
        QCOMPARE(readProblemText(decoded.problem), refusal);
        // The text was read and found wanting, which must be told apart from a file that could not
        // be read.
        QVERIFY(!decoded.unreadable);
    }
}

void FormatsTest::sparseOutputLeavesTheFillOut_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("Intel HEX") << "sparse.hex";
    QTest::newRow("S-records") << "sparse.srec";
}

void FormatsTest::sparseOutputLeavesTheFillOut()
{
    QFETCH(QString, output);
    // A hole inside the hex, a gap before the raw image and padding: all fill, none written.
    const QByteArray boot = pattern(1000, 1);
    QVERIFY(writeFile(path(QStringLiteral("boot.hex")),
                      intelHexOf({ { 0x08000000, boot.left(600) }, { 0x08000300, boot.mid(768) } })));
    writeImage(path(QStringLiteral("app.bin")), 3000, 2);
    const QStringList inputs { path("boot.hex"), path("app.bin") + "@0x4000" };
    QCOMPARE(runCli(QStringList { "merge" } + inputs + QStringList { "-o", path("dense.bin"), "--pad-to", "64K", "-q" }).status, 0);
    const Run run = runCli(QStringList { "merge" } + inputs
                           + QStringList { "-o", path(output), "--pad-to", "64K", "--sparse", "-q" });
    QCOMPARE(run.status, 0);

    // 600 + 232 + 3000 bytes in records of at most 16: nothing of the 60 KiB of fill.
    const ImageFormat format = ::formatOfPath(output);
    const DecodedImage decoded = decodeImageFile(format, path(output));
    // 3832 bytes of input and nothing else: the hole, the gap up to 0x4000 and the padding up to
    // 64 KiB are not in the records.
    QCOMPARE(decoded.image->dataBytes(), qint64(600 + 232 + 3000));
    const Run verify = runCli({ "verify", path(output) });
    QCOMPARE(verify.status, 0);
    // The header still describes the padded image of 64 KiB, although the last record ends at
    // 0x4000 + 3000. verify has to take the length from the header and count what is missing as
    // erased.
    QVERIFY2(verify.out.startsWith("length: 65536 "), verify.out.constData());

    // Filled with 0xFF over the image's range, the records give the dense image, header and all.
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    const Run filled = runProgram(QStringLiteral("srec_cat"),
                                  { path(output), format == ImageFormat::IntelHex ? "-intel" : "-motorola",
                                    "-fill", "0xFF", "0x08000000", "0x08010000", "-offset", "-0x08000000",
                                    "-o", path("filled.bin"), "-binary" });
    QCOMPARE(filled.status, 0);
    QVERIFY(readFile(path(QStringLiteral("filled.bin"))) == readFile(path(QStringLiteral("dense.bin"))));
}

void FormatsTest::verifyUnstampedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("block"); // bytes 372..383 of a 1000-byte image at 0x08000000

    QByteArray code(12, Qt::Uninitialized);
    // These 12 bytes stand where a header would: a length field, then two more words. 0x10000 is a
    // plausible length that goes beyond the 1000 bytes, so it must not be believed just because it
    // could be one.
    qToLittleEndian<quint32>(0x00010000, code.data()); // a "length" past the image, under 2 GiB
    qToLittleEndian<quint32>(0x11111111, code.data() + 4);
    qToLittleEndian<quint32>(0x22222222, code.data() + 8);
    QTest::newRow("hex never stamped") << "erased.hex" << QByteArray(12, '\xFF');
    QTest::newRow("S-records never stamped") << "erased.srec" << QByteArray(12, '\xFF');
    QTest::newRow("hex with code where the header goes") << "code.hex" << code;
}

void FormatsTest::verifyUnstampedText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, block);
    // Only a stamped block's length field may reach past the records (a sparse output's erased
    // end); any other is checked against the decoded image's own length, as a raw file is.
    QByteArray image = pattern(1000, 6);
    // Puts the row's bytes over the pattern where a stamped image would have its header, so the
    // image's length stays 1000.
    image.replace(372, 12, block);
    const QVector<Segment> segments { { 0x08000000, image } };
    QVERIFY(writeFile(path(name), name.endsWith(".hex") ? intelHexOf(segments) : sRecordsOf(segments)));
    const Run run = runCli({ "verify", path(name) });
    QCOMPARE(run.status, 1);
    // The length printed first is the one of the decoded records. For the erased block the field
    // reads 0xFFFFFFFF and for the code block 0x00010000; both are reported as wrong against
    // 0x3E8.
    QVERIFY2(run.out.startsWith("length: 1000 (0x000003E8)\n"), run.out.constData());
    const quint32 field = qFromLittleEndian<quint32>(block.constData());
    QVERIFY2(run.out.contains("length field is wrong: expected 0x000003E8, stored 0x"
                              + QByteArray::number(field, 16).toUpper().rightJustified(8, '0')),
             run.out.constData());
}

void FormatsTest::startAddressCarriedOver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // FIRST
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("ending"); // the last records of OUT

    const QByteArray data = pattern(400, 1);
    const QByteArray end = ":00000001FF\n";
    ElfSpec elf;
    elf.entry = 0x08000101;
    elf.segments = { { 0x08000000, 0x08000000, data } };
    const QByteArray hex = intelHexOf({ { 0x08000000, data } });
    // The start record is put before the end record, since a reader that stops at the end would
    // miss it behind. The second text is the same but for a type 03 record with the same four
    // bytes.
    const QByteArray linear = hex.left(hex.size() - end.size()) + intelRecord(5, 0, QByteArray::fromHex("08000101")) + end;
    const QByteArray segmented = hex.left(hex.size() - end.size()) + intelRecord(3, 0, QByteArray::fromHex("08000101")) + end;
    QByteArray srec = sRecordsOf({ { 0x08000000, data } });
    // The S7 written by the helper is replaced by one with a start address. The search for "S7"
    // cannot hit data, as hexadecimal digits contain no 'S'.
    srec = srec.left(srec.lastIndexOf("S7")) + sRecord('7', 4, 0x08000101, QByteArray());

    const QByteArray type05 = intelRecord(5, 0, QByteArray::fromHex("08000101")) + end;
    const QByteArray s7 = sRecord('7', 4, 0x08000101, QByteArray());
    QTest::newRow("ELF entry to hex") << "a.elf" << elfOf(elf) << QStringList {} << "out.hex" << type05;
    QTest::newRow("ELF entry to S-records") << "a.elf" << elfOf(elf) << QStringList {} << "out.srec" << s7;
    QTest::newRow("hex 05 to S-records") << "a.hex" << linear << QStringList {} << "out.srec" << s7;
    // The type 03 record holds a segment and an offset, not a linear address. Going from hex to
    // hex it is kept in that form instead of being turned into a type 05.
    QTest::newRow("hex 03 stays 03") << "a.hex" << segmented << QStringList {} << "out.hex"
                                     << intelRecord(3, 0, QByteArray::fromHex("08000101")) + end;
    QTest::newRow("S7 to hex") << "a.srec" << srec << QStringList {} << "out.hex" << type05;
    QTest::newRow("--start over FIRST's") << "a.elf" << elfOf(elf) << QStringList { "--start", "0x08000201" }
                                          << "out.hex" << intelRecord(5, 0, QByteArray::fromHex("08000201")) + end;
    // Without a start address the hex output has none either and ends with the bare end record. An
    // S-record file cannot leave the field out, since the S7 is also its end, so there the base
    // goes in.
    QTest::newRow("no start: no 05") << "a.hex" << hex << QStringList {} << "out.hex"
                                     << end;
    QTest::newRow("no start: S7 holds the base") << "a.hex" << hex << QStringList {} << "out.srec"
                                                 << sRecord('7', 4, 0x08000000, QByteArray());
}

void FormatsTest::startAddressCarriedOver()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, more);
    QFETCH(QString, output);
    QFETCH(QByteArray, ending);
    QVERIFY(writeFile(path(name), text));

    const Run run = runCli(QStringList { "merge", path(name), "-o", path(output), "-q" } + more);
    QCOMPARE(run.status, 0);
    const QByteArray written = readFile(path(output));
    QVERIFY2(written.endsWith(ending), written.right(80).constData());
    // Only one start record, right before the end.
    QCOMPARE(written.count(":04000005") + written.count(":04000003"), ending.startsWith(":040000") ? 1 : 0);
}

void FormatsTest::recordShapes_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<quint32>("base");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bytes"); // the data bytes of a full line
    QTest::addColumn<char>("type"); // of the data records: '0' for hex, else the S digit
    QTest::addColumn<QByteArray>("lineEnd");

    QTest::newRow("hex, 32 bytes a line") << "out.hex" << QStringList { "--record-bytes", "32" } << 0x08000000u << 1000 << 32 << '0' << QByteArray("\n");
    QTest::newRow("hex, 1 byte a line") << "out.hex" << QStringList { "--record-bytes", "1" } << 0x100u << 600 << 1 << '0' << QByteArray("\n");
    // From 0xFF00 the first line can hold 255 bytes, and a single byte is left before 0x10000,
    // which needs a line of its own. The image ends at 0x30000, so the records meet the boundary
    // at 0x20000 too.
    QTest::newRow("hex, 255 across 64 KiB boundaries") << "out.hex" << QStringList { "--record-bytes", "0xFF" } << 0xFF00u << 0x20100 << 255 << '0' << QByteArray("\n");
    QTest::newRow("hex, CRLF") << "out.hex" << QStringList { "--eol", "crlf" } << 0x08000000u << 1000 << 16 << '0' << QByteArray("\r\n");
    QTest::newRow("S-records, 250 bytes a line, CRLF") << "out.srec" << QStringList { "--record-bytes", "250", "--eol", "crlf" } << 0x08000000u << 3000 << 250 << '3' << QByteArray("\r\n");
    QTest::newRow(".s19 takes S1 and S9") << "out.s19" << QStringList {} << 0x1000u << 1000 << 16 << '1' << QByteArray("\n");
    QTest::newRow(".s28 takes S2 and S8") << "out.s28" << QStringList {} << 0x20000u << 1000 << 16 << '2' << QByteArray("\n");
    QTest::newRow(".s37 takes S3 and S7") << "out.s37" << QStringList {} << 0x1000u << 1000 << 16 << '3' << QByteArray("\n");
    // An explicit width wins over the one that the extension implies; the row for .mot shows the
    // same for an extension that implies no narrow one.
    QTest::newRow("--srec-address 32 over .s19") << "out.s19" << QStringList { "--srec-address", "32" } << 0x1000u << 1000 << 16 << '3' << QByteArray("\n");
    QTest::newRow("--srec-address 16 on .mot") << "out.mot" << QStringList { "--srec-address", "16" } << 0x1000u << 1000 << 16 << '1' << QByteArray("\n");
    QTest::newRow("--srec-address 24 with --format srec") << "out.txt" << QStringList { "--srec-address", "24", "--format", "srec" } << 0x1000u << 1000 << 16 << '2' << QByteArray("\n");
}

// Every line has the shape asked for, and srec_cat reads the image back from them.
void FormatsTest::recordShapes()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(quint32, base);
    QFETCH(int, size);
    QFETCH(int, bytes);
    QFETCH(char, type);
    QFETCH(QByteArray, lineEnd);
    const QByteArray image = pattern(size, 1);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), image));
    // No header is stamped, so the records hold the plain pattern and can be compared with it at
    // the end. The base is passed as a decimal number, which the option takes as well.
    const Run run = runCli(QStringList { "merge", path("a.bin"), "-o", path(output), "--base",
                                         QString::number(base), "--no-header", "-q" } + options);
    QVERIFY2(run.status == 0, run.err.constData());

    const QByteArray text = readFile(path(output));
    QVERIFY(text.endsWith(lineEnd));
    // One character is taken off the end, the last newline, so split() yields no empty last line.
    // With CRLF the CR stays on each line, and the loop checks and removes it there.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    qint64 dataBytes = 0;
    for (const QByteArray &ending : lines) {
        QVERIFY2(ending.endsWith('\r') == (lineEnd.size() == 2), ending.constData());
        const QByteArray line = ending.left(ending.size() - (lineEnd.size() - 1));
        // A hex line starts with a colon and an S-record with two characters, the 'S' and the type
        // digit. What is left is pairs of digits, with the count byte first in both.
        const QByteArray record = QByteArray::fromHex(line.mid(type == '0' ? 1 : 2));
        const bool hex = type == '0';
        if (hex ? quint8(record[3]) != 0 : line[1] != type) {
            // Only S0, the end record of the same width and hex's extended addresses remain.
            QVERIFY2(hex || line[1] == '0' || line[1] - '0' == 10 - (type - '0'), line.constData());
            continue;
        }
        // The address of S1, S2 and S3 takes 2, 3 and 4 bytes, one more than the digit. An
        // S-record's count includes the address and the checksum, so both are taken off to get the
        // data bytes; a hex record's count is the data alone.
        const int addressBytes = hex ? 2 : type - '0' + 1;
        const int count = hex ? quint8(record[0]) : quint8(record[0]) - addressBytes - 1;
        QVERIFY2(count >= 1 && count <= bytes, line.constData());
        if (hex) {
            const int offset = quint8(record[1]) << 8 | quint8(record[2]);
            QVERIFY2(offset + count <= 0x10000, line.constData());
        }
        // The lengths must add up to the image, so a line lost or written twice is noticed even
        // where srec_cat is not installed.
        dataBytes += count;
    }
    QCOMPARE(dataBytes, qint64(size));
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    QCOMPARE(decodedBySrecCat(path(output), type == '0' ? ImageFormat::IntelHex : ImageFormat::SRecord, base), image);
}

void FormatsTest::fillByte_data()
{
    QTest::addColumn<QStringList>("arguments"); // after FIRST; "b.bin" names the fixture's image
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("image");

    const QByteArray a = pattern(1000, 1);
    const QByteArray b = pattern(100, 2);
    // The first image ends at 1000 and the second starts at 0x600 = 1536, so 536 bytes take the
    // fill.
    QTest::newRow("a gap between images") << QStringList { "b.bin@0x600", "--fill", "0" } << "a.bin"
                                          << expectedMergedImage({ a, b }, { 0, 0x600 }, 0, '\0');
    QTest::newRow("a hole inside an input, decimal")
            << QStringList { "--fill", "90" } << "holed.hex"
            << expectedMergedImage({ a.left(400) + QByteArray(0x300 - 400, 'Z') + b }, { 0 });
    QTest::newRow("--pad-to") << QStringList { "--pad-to", "0x800", "--fill", "0x00" } << "a.bin"
                              << expectedMergedImage({ a }, { 0 }, 0x800, '\0');
    QTest::newRow("bytes --exclude removes")
            << QStringList { "--exclude", "0x100..0x120", "--fill", "0xA5" } << "a.bin"
            << expectedMergedImage({ a.left(0x100) + QByteArray(0x20, '\xA5') + a.mid(0x120) }, { 0 });
    QTest::newRow("bytes between two --crop ranges")
            << QStringList { "--crop", "0..0x200", "--crop", "0x280..0x3E8", "--fill", "0x11" } << "a.bin"
            << expectedMergedImage({ a.left(0x200) + QByteArray(0x80, '\x11') + a.mid(0x280) }, { 0 });
}

// The fill goes where the image has no input byte, and the header's CRC covers it as written.
void FormatsTest::fillByte()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first);
    QFETCH(QByteArray, image);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), pattern(1000, 1)));
    QVERIFY(writeFile(path(QStringLiteral("b.bin")), pattern(100, 2)));
    QVERIFY(writeFile(path(QStringLiteral("holed.hex")),
                      intelHexOf({ { 0, pattern(1000, 1).left(400) }, { 0x300, pattern(100, 2) } })));
    QStringList command { "merge", path(first), "-o", path("out.bin"), "-q" };
    for (const QString &argument : arguments)
        command.append(argument.startsWith("b.bin") ? path(argument) : argument);
    const Run run = runCli(command);
    QVERIFY2(run.status == 0, run.err.constData());
    // Compared as hexadecimal text, so a failure prints readable bytes.
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))).toHex(), image.toHex());
    QCOMPARE(runCli({ "verify", path("out.bin") }).status, 0);

    // The same image as S-records, read back by srec_cat.
    QCOMPARE(runCli(QStringList(command).replaceInStrings(QStringLiteral("out.bin"), QStringLiteral("out.srec"))).status, 0);
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    const Run back = runProgram(QStringLiteral("srec_cat"), { path("out.srec"), "-motorola", "-o", path("back.bin"), "-binary" });
    QCOMPARE(back.status, 0);
    QCOMPARE(readFile(path(QStringLiteral("back.bin"))).toHex(), image.toHex());
}

// verify --fill reads the holes of a text file and the tail of a readback as that byte.
void FormatsTest::verifyTakesTheFill()
{
    const QByteArray a = pattern(1000, 1);
    // The expected image is stamped with the zeros already in place, so its CRC covers them. The
    // hex file then leaves out exactly those 200 bytes: 0x1320 is 0x1000 + 800.
    const QByteArray image = expectedMergedImage({ a.left(600) + QByteArray(200, '\0') + a.mid(800) }, { 0 });
    QVERIFY(writeFile(path(QStringLiteral("holed.hex")),
                      intelHexOf({ { 0x1000, image.left(600) }, { 0x1320, image.mid(800) } })));
    QCOMPARE(runCli({ "verify", path("holed.hex"), "--fill", "0" }).status, 0);
    // Without --fill the hole reads as 0xFF, and the CRC of that image differs from the stamped
    // one.
    QCOMPARE(runCli({ "verify", path("holed.hex") }).status, 1);
    QVERIFY(writeFile(path(QStringLiteral("readback.bin")), image + QByteArray(3000, '\0')));
    const Run readback = runCli({ "verify", path("readback.bin"), "--readback", "--fill", "0x00" });
    QCOMPARE(readback.status, 0);
    QVERIFY2(readback.out.contains("erased: 3000 bytes after the image"), readback.out.constData());
    // 3000 zeros after the image are erased flash only for a device that erases to zero. Without
    // --fill 0 they count as something else written there, and the check fails.
    QCOMPARE(runCli({ "verify", path("readback.bin"), "--readback" }).status, 1);
    QCOMPARE(runCli({ "verify", path("readback.bin"), "--fill", "300" }).status, 2);
}

void FormatsTest::headerCrcOverAnotherFill_data()
{
    QTest::addColumn<QStringList>("inputs"); // "a.bin", "b.bin" and "holed.hex" name fixtures
    QTest::addColumn<QString>("output"); // a file name, "-" or "fifo"
    QTest::addColumn<qint64>("padTo"); // 0: a.bin's bytes, the fill, b.bin's at 0x400

    const QStringList two { "a.bin", "b.bin@0x400" };
    QTest::newRow("raw, regular .bin") << two << "out.bin" << qint64(0);
    QTest::newRow("raw, regular .bin, --pad-to") << QStringList { "a.bin", "--pad-to", "512" } << "out.bin" << qint64(512);
    QTest::newRow("hex and raw, regular .bin") << QStringList { "a.hex", "b.bin@0x400" } << "out.bin" << qint64(0);
    QTest::newRow("hex alone, written while decoded") << QStringList { "holed.hex" } << "out.bin" << qint64(0);
    QTest::newRow("Intel HEX") << two << "out.hex" << qint64(0);
    QTest::newRow("S-records") << two << "out.srec" << qint64(0);
    QTest::newRow("standard output") << two << "-" << qint64(0);
    QTest::newRow("a FIFO") << two << "fifo" << qint64(0);
    QTest::newRow("UF2") << QStringList { "a.bin", "b.bin@0x400", "--uf2-family", "RP2040" } << "out.uf2" << qint64(0);
}

// A first image shorter than the header block leaves the block in the fill after it; the CRC
// is taken with the block as 0xFF there too, whatever the fill, on every way out.
void FormatsTest::headerCrcOverAnotherFill()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, output);
    QFETCH(qint64, padTo);
    const char fill = '\x12';
    // 300 bytes are fewer than the 372 before the header block, so the block lies in the fill: in
    // the gap up to 0x400, or in the padding up to 512.
    const QByteArray a = pattern(300, 1);
    const QByteArray b = pattern(200, 2);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), a));
    QVERIFY(writeFile(path(QStringLiteral("b.bin")), b));
    QVERIFY(writeFile(path(QStringLiteral("a.hex")), intelHexOf({ { 0, a } })));
    QVERIFY(writeFile(path(QStringLiteral("holed.hex")), intelHexOf({ { 0, a }, { 0x400, b } })));

    // Built with the fill in place and stamped afterwards. If padTo is 0 the second image follows
    // at 0x400, otherwise the padding ends the image.
    QByteArray image = stampedImage(padTo ? a + QByteArray(int(padTo) - a.size(), fill)
                                          : a + QByteArray(0x400 - a.size(), fill) + b);

    const QString target = output == "-" ? output : path(output);
    QStringList command { "merge", "--fill", "0x12", "-q", "-o", target };
    for (const QString &input : inputs)
        command.append(QFileInfo::exists(path(input.section('@', 0, 0))) ? path(input) : input);
    QProcess reader;
    if (output == "fifo") {
#ifdef Q_OS_UNIX
        QVERIFY(makeFifo(target));
        // The reader has to be running first: opening a FIFO for writing waits until someone has
        // it open for reading, and runCli() returns only when the command has ended.
        reader.start(QStringLiteral("cat"), { target });
        QVERIFY(reader.waitForStarted());
#else
        QSKIP(kindMissingHere(output));
#endif
    }
    const Run run = runCli(command);
    QVERIFY2(run.status == 0, run.err.constData());

    QByteArray written;
    if (output == "-") {
        written = run.out;
    } else if (output == "fifo") {
        QVERIFY(hasEnded(reader));
        written = reader.readAllStandardOutput();
    } else if (output.endsWith(".uf2")) {
        // Joining the payloads gives the image because the blocks follow each other without a gap
        // from address 0; this output is not sparse.
        for (const Uf2Fields &block : uf2BlocksOf(readFile(target)))
            written += block.payload;
        // The image is 0x400 + 200 = 1224 bytes and the blocks hold five times 256 = 1280, so 56
        // bytes of fill close the last one. They are not covered by the header, so they are added
        // after the stamping.
        image += QByteArray(int(written.size() - image.size()), fill); // the last block's rest
    } else if (output.endsWith(".bin")) {
        written = readFile(target);
    } else {
        if (const char *why = linuxToolsMissingHere())
            QSKIP(why);
        written = decodedBySrecCat(target, ::formatOfPath(output), 0);
    }
    QCOMPARE(written.toHex(), image.toHex());
}

void FormatsTest::uf2Output_data()
{
    QTest::addColumn<QStringList>("arguments"); // "a.bin" and the like name the fixture's inputs
    QTest::addColumn<QByteArray>("image"); // the merged image from offset 0
    QTest::addColumn<quint32>("base");
    QTest::addColumn<quint32>("family");
    // Addresses, not indexes. They fit an int, as the rows stay below 0x80000000.
    QTest::addColumn<QVector<int>>("kept"); // the addresses of the blocks; empty for every one
    QTest::addColumn<char>("fill"); // of the bytes of a block outside the image

    const QByteArray a = pattern(1000, 1);
    const QByteArray b = pattern(100, 2);
    QTest::newRow("one image, a family by name in any case")
            << QStringList { "a.bin", "--base", "0x10000000", "--no-header", "--uf2-family", "rp2040" }
            << a << 0x10000000u << 0xe48bff56u << QVector<int> {} << '\xFF';
    QTest::newRow("two images with a gap, stamped")
            << QStringList { "a.bin", "b.bin@0x600", "--uf2-family", "SAMD21" }
            << expectedMergedImage({ a, b }, { 0, 0x600 }) << 0u << 0x68ed2b88u << QVector<int> {} << '\xFF';
    // The 0x200 bytes start at 0x10000080, in the middle of a block. They take three blocks, from
    // 0x10000000, 0x10000100 and 0x10000200, of which the first and the last are half outside the
    // image.
    QTest::newRow("a partial block at each end, a family by ID")
            << QStringList { "c.hex", "--no-header", "--uf2-family", "0x12345678" } << pattern(0x200, 3)
            << 0x10000080u << 0x12345678u << QVector<int> {} << '\xFF';
    QTest::newRow("--fill in the partial blocks")
            << QStringList { "c.hex", "--no-header", "--uf2-family", "RP2040", "--fill", "0" }
            << pattern(0x200, 3) << 0x10000080u << 0xe48bff56u << QVector<int> {} << '\0';
    // The second run starts at 0x20009010, so its block is the one at 0x20009000. Between
    // 0x20001100 and 0x20009000 no block holds an input byte, and two blocks remain.
    QTest::newRow("--sparse leaves out the blocks without input bytes")
            << QStringList { "d.hex", "--sparse", "--no-header", "--uf2-family", "NRF52840" }
            << pattern(200, 4) + QByteArray(0x8010 - 200, '\xFF') + pattern(100, 5) << 0x20001000u
            << 0xada52840u << QVector<int> { 0x20001000, 0x20009000 } << '\xFF';
    // The header block lies in the second block, which no input byte reaches.
    QByteArray holed = pattern(100, 6) + QByteArray(0x800 - 100, '\xFF') + pattern(50, 7);
    QTest::newRow("--sparse keeps the header's block")
            << QStringList { "e.hex", "--sparse", "--uf2-family", "ESP32S2" } << expectedMergedImage({ holed }, { 0 })
            << 0u << 0xbfdd4eeeu << QVector<int> { 0, 0x100, 0x800 } << '\xFF';
}

void FormatsTest::uf2Output()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, image);
    QFETCH(quint32, base);
    QFETCH(quint32, family);
    QFETCH(QVector<int>, kept);
    QFETCH(char, fill);
    writeFile(path(QStringLiteral("a.bin")), pattern(1000, 1));
    writeFile(path(QStringLiteral("b.bin")), pattern(100, 2));
    writeFile(path(QStringLiteral("c.hex")), intelHexOf({ { 0x10000080, pattern(0x200, 3) } }));
    writeFile(path(QStringLiteral("d.hex")),
              intelHexOf({ { 0x20001000, pattern(200, 4) }, { 0x20009010, pattern(100, 5) } }));
    writeFile(path(QStringLiteral("e.hex")), intelHexOf({ { 0, pattern(100, 6) }, { 0x800, pattern(50, 7) } }));
    QStringList command { "merge", "-o", path("out.uf2"), "-q" };
    // Only names of the fixture's form at the start of an argument are turned into paths, with or
    // without an offset behind them.
    const QRegularExpression fixture(QStringLiteral("^[a-e]\\.(bin|hex)"));
    for (const QString &argument : arguments)
        command.append(fixture.match(argument).hasMatch() ? path(argument) : argument);
    const Run run = runCli(command);
    QVERIFY2(run.status == 0, run.err.constData());

    // Every 256-byte block of the image's range, or only those kept, in order; bytes outside
    // the image are the fill.
    if (kept.isEmpty()) {
        // The first block is the base rounded down to 256: for 0x10000080 that is 0x10000000. The
        // end is exclusive, so an image that stops on a boundary gets no empty block after it.
        for (quint64 at = base / 256 * 256; at < base + quint64(image.size()); at += 256)
            kept.append(int(at));
    }
    const QByteArray file = readFile(path(QStringLiteral("out.uf2")));
    QCOMPARE(file.size(), 512 * kept.size());
    const QVector<Uf2Fields> blocks = uf2BlocksOf(file);
    for (int i = 0; i < kept.size(); ++i) {
        const Uf2Fields &block = blocks[i];
        QVERIFY(block.framed);
        // 0x2000 says that the family field holds an ID; no other flag may be set, neither "not
        // main flash" nor the one for extension tags.
        QCOMPARE(block.flags, 0x2000u);
        QCOMPARE(block.address, quint32(kept[i]));
        QCOMPARE(block.payloadSize, 256u);
        // The blocks are numbered through without gaps even when a sparse output leaves some
        // addresses out, and the total counts the blocks written.
        QCOMPARE(block.number, quint32(i));
        QCOMPARE(block.total, quint32(kept.size()));
        QCOMPARE(block.family, family);
        QVERIFY(block.zeroTail);
        QByteArray expected(256, fill);
        for (int j = 0; j < 256; ++j) {
            // The offset of this byte in the image, worked out in signed 64 bits so that a byte
            // before the base becomes negative. In the block at 0x10000000 with the base
            // 0x10000080, bytes 0 to 127 give -128 to -1 and keep the fill.
            const qint64 offset = qint64(quint32(kept[i]) + quint32(j)) - qint64(base);
            if (offset >= 0 && offset < image.size())
                expected[j] = image[int(offset)];
        }
        QCOMPARE(block.payload.toHex(), expected.toHex());
    }
}

void FormatsTest::uf2RoundTrip()
{
    // UF2 to raw and back gives the same file; a UF2 input passes its family on.
    writeImage(path(QStringLiteral("a.bin")), 5000, 1);
    const QStringList write { "--base", "0x10000000", "--no-header", "-q" };
    QCOMPARE(runCli(QStringList { "merge", path("a.bin"), "-o", path("one.uf2"), "--uf2-family", "RP2040" } + write).status, 0);
    QCOMPARE(runCli({ "merge", path("one.uf2"), "-o", path("two.bin"), "--no-header", "-q" }).status, 0);
    // 5000 bytes take 20 blocks of 256, or 5120 bytes. A UF2 file does not record where the image
    // ended in its last block, so reading it gives 120 bytes of 0xFF more.
    QCOMPARE(readFile(path(QStringLiteral("two.bin"))), readFile(path(QStringLiteral("a.bin"))) + QByteArray(5120 - 5000, '\xFF'));
    QCOMPARE(runCli(QStringList { "merge", path("two.bin"), "-o", path("three.uf2"), "--uf2-family", "RP2040" } + write).status, 0);
    QCOMPARE(runCli({ "merge", path("one.uf2"), "-o", path("four.uf2"), "--no-header", "-q" }).status, 0);
    // The longer two.bin still gives the same file, since its added bytes equal the fill that
    // one.uf2 holds in its last block. four.uf2 is written without --uf2-family and without a
    // base: both come from the input.
    QVERIFY(readFile(path(QStringLiteral("three.uf2"))) == readFile(path(QStringLiteral("one.uf2"))));
    QVERIFY(readFile(path(QStringLiteral("four.uf2"))) == readFile(path(QStringLiteral("one.uf2"))));

    // verify and crc read a stamped UF2 as the image it encodes.
    QCOMPARE(runCli({ "merge", path("a.bin"), "-o", path("stamped.uf2"), "--uf2-family", "RP2040", "-q" }).status, 0);
    QCOMPARE(runCli({ "verify", path("stamped.uf2") }).status, 0);
    QCOMPARE(runCli({ "merge", path("stamped.uf2"), "-o", path("stamped.bin"), "--no-header", "-q" }).status, 0);
    // stamped.bin is made with --no-header, so it is the decoded content of stamped.uf2 as it is,
    // and crc must give the same line for both.
    QCOMPARE(runCli({ "crc", path("stamped.uf2") }).out, runCli({ "crc", path("stamped.bin") }).out);
}

void FormatsTest::uf2Families()
{
    // One file for two boards: the same addresses in two families.
    const QByteArray rp = pattern(256, 1);
    const QByteArray samd = pattern(256, 2);
    QVERIFY(writeFile(path(QStringLiteral("both.uf2")),
                      uf2Block(0x0, rp, 0, 2, 0xe48bff56) + uf2Block(0x0, samd, 1, 2, 0x68ed2b88)));
    // Without a family the two blocks at address 0 cannot be told apart, and the command gives up
    // instead of choosing one.
    QCOMPARE(runCli({ "crc", path("both.uf2") }).status, 2);
    // The expected CRC is worked out by the test's own reference over the second board's bytes
    // alone, which shows that the other block was left out.
    QCOMPARE(runCli({ "crc", path("both.uf2"), "--uf2-family", "samd21" }).out,
             QString::asprintf("0x%08X\n", referenceCrc(samd)).toUtf8());
    const Run merge = runCli({ "merge", path("both.uf2"), "-o", path("rp.uf2"), "--uf2-family", "RP2040", "--no-header", "-q" });
    QVERIFY2(merge.status == 0, merge.err.constData());
    const QVector<Uf2Fields> blocks = uf2BlocksOf(readFile(path(QStringLiteral("rp.uf2"))));
    // The option selects among the input's blocks and names the family of OUT at once, so one
    // block is left, with RP2040's ID.
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks[0].family, 0xe48bff56u);
    QVERIFY(blocks[0].payload == rp);

    // Naming another family than the input's is allowed, and warned about.
    const Run renamed = runCli({ "merge", path("rp.uf2"), "-o", path("other.uf2"), "--uf2-family", "0xe48bff59", "--no-header", "-q" });
    QCOMPARE(renamed.status, 0);
    QVERIFY2(renamed.err.contains("its blocks are of family RP2040, but OUT is written as RP2350_ARM_S"), renamed.err.constData());
    QCOMPARE(uf2BlocksOf(readFile(path(QStringLiteral("other.uf2"))))[0].family, 0xe48bff59u);

    // The family list names the published IDs, the latest additions among them, and the aliases.
    const Run list = runCli({ "help", "uf2" });
    QCOMPARE(list.status, 0);
    // The lines are compared with their spacing, so the width of the name column is part of the
    // check, and each alias must stand beside the name it leads to.
    for (const char *line : { "RP2040           0xe48bff56", "SAMD21           0x68ed2b88", "NRF52840         0xada52840",
                              "ESP32S2          0xbfdd4eee", "STM32F4          0x57755a57", "RP2350_ARM_S     0xe48bff59",
                              "RP2XXX_ABSOLUTE  0xe48bff57", "RP2XXX_DATA      0xe48bff58", "RP2350_RISCV     0xe48bff5a",
                              "RP2350_ARM_NS    0xe48bff5b",
                              "STM32H5          0x4e8f1c5d", "RA4M1            0x7be8976d", "NRF52820         0x820d9a5f",
                              "ESP32H21         0xb6dd00af", "ESP32H4          0x9e0baa8a", "ESP32S31         0x3101f7c1",
                              "MAX32690         0x7410520a", "MAX32650         0xd63f8632", "MAX32666         0xf0c30d71",
                              "MAX78002         0x91d3fd18", "BK7231U          0x675a40b0", "BK7231N          0x7b3ef230",
                              "BK7251           0x6a82cc42", "RTL8710A         0x9fffd543", "RTL8710B         0x22e0d6fc",
                              "RTL8720C         0xe08f7564", "RTL8720D         0x3379cfe2", "XR809            0x51e903a8",
                              "BL602            0xde1270b7", "PY32F071-UVK5-V3 0x7d7a66ef",
                              "absolute         RP2XXX_ABSOLUTE", "data             RP2XXX_DATA", "rp2040           RP2040",
                              "rp2350-arm-s     RP2350_ARM_S", "rp2350-arm-ns    RP2350_ARM_NS", "rp2350-riscv     RP2350_RISCV" })
        QVERIFY2(list.out.contains(line), line);
}

// What --uf2-family takes: names and the aliases of Raspberry Pi's tools in any case, and IDs
// of up to 32 bits; what it refuses, with the names nearest to what was typed.
void FormatsTest::uf2FamilyNames_data()
{
    QTest::addColumn<QString>("typed");
    // Wider than an ID, so that -1 stays free to mark a refusal; an ID can take any value of 32
    // bits.
    QTest::addColumn<qint64>("family"); // -1 when refused
    QTest::addColumn<QString>("refusal");
    QTest::newRow("absolute") << "absolute" << qint64(0xe48bff57) << QString();
    QTest::newRow("ABSOLUTE") << "ABSOLUTE" << qint64(0xe48bff57) << QString();
    QTest::newRow("Data") << "Data" << qint64(0xe48bff58) << QString();
    QTest::newRow("rp2040") << "rp2040" << qint64(0xe48bff56) << QString();
    QTest::newRow("RP2350-ARM-S") << "RP2350-ARM-S" << qint64(0xe48bff59) << QString();
    QTest::newRow("rp2350-arm-ns") << "rp2350-arm-ns" << qint64(0xe48bff5b) << QString();
    QTest::newRow("Rp2350-Riscv") << "Rp2350-Riscv" << qint64(0xe48bff5a) << QString();
    QTest::newRow("a published name in lower case") << "rp2xxx_absolute" << qint64(0xe48bff57) << QString();
    QTest::newRow("a new family") << "stm32h5" << qint64(0x4e8f1c5d) << QString();
    // Sixteen digits, but the value fits in 32 bits. What counts is the value and not the number
    // of digits, unlike 0x123456789 further down.
    QTest::newRow("an ID with leading zeros") << "0x0000000012345678" << qint64(0x12345678) << QString();
    QTest::newRow("an alias cut short") << "absolut" << qint64(-1) << "unknown UF2 family 'absolut' (closest: RP2XXX_ABSOLUTE, ";
    // Here the whole list of suggestions is given, with its order and the "or" before the last.
    // The other rows end their text at a comma, so the names that follow there may change.
    QTest::newRow("the start of three names") << "rp2350" << qint64(-1) << "(closest: RP2350_ARM_S, RP2350_RISCV or RP2350_ARM_NS;";
    QTest::newRow("the end of a name") << "h5" << qint64(-1) << "(closest: STM32H5, ";
    QTest::newRow("nine digits") << "0x123456789" << qint64(-1) << "UF2 family ID '0x123456789' has more than 32 bits; an ID is 0x0 to 0xFFFFFFFF";
    QTest::newRow("sixty-four bits") << "0xFFFFFFFFFFFFFFFF" << qint64(-1) << "UF2 family ID '0xFFFFFFFFFFFFFFFF' has more than 32 bits";
}

void FormatsTest::uf2FamilyNames()
{
    QFETCH(QString, typed);
    QFETCH(qint64, family);
    QFETCH(QString, refusal);
    writeImage(path(QStringLiteral("a.bin")), 300, 1);
    const Run run = runCli({ "merge", path("a.bin"), "-o", path("out.uf2"), "--no-header", "-q", "--uf2-family", typed });
    if (family < 0) {
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(refusal.toUtf8()), run.err.constData());
        // An ID that is too wide is a number and not a misspelt name, so the message must not call
        // it an unknown family and offer names.
        if (refusal.contains(QLatin1String("32 bits")))
            QVERIFY2(!run.err.contains("unknown"), run.err.constData());
        return;
    }
    QVERIFY2(run.status == 0, run.err.constData());
    const QVector<Uf2Fields> blocks = uf2BlocksOf(readFile(path(QStringLiteral("out.uf2"))));
    // 300 bytes take two blocks of 256.
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(qint64(blocks[0].family), family);
}

// Extension tags follow the payload when flag 0x8000 is set; the RP2350 boot ROM's tag
// 0x9957e3 (bytes 04 e3 57 99) says "ignore this block", which the first block of every
// RP2350 file carries: 256 bytes of 0xEF at 0x10FFFF00, family RP2XXX_ABSOLUTE, flags 0xa000.
void FormatsTest::uf2ExtensionTags_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("family"); // what --uf2-family names; -1 for none
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<QByteArray>("span"); // empty when the file is refused
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("refusal");

    // The length is given because the bytes are data: a tag can contain a zero, at which the
    // constructor without a length would stop. The first byte is the tag's size, 4, its header
    // with nothing behind it.
    const QByteArray ignoreTag("\x04\xe3\x57\x99", 4);
    const QByteArray erased(256, '\xEF');
    // The flags 0xa000 are 0x2000 for the family and 0x8000 for tags. They are already set here,
    // so the helper is told not to touch them. The block counts as 0 of 2, like the first of the
    // two that follow, since each family has its own numbering.
    const QByteArray ignoreBlock = uf2Tagged(uf2Block(0x10FFFF00, erased, 0, 2, 0xe48bff57, 0xa000), ignoreTag, false);
    const QByteArray arm = pattern(512, 3);
    const QByteArray armBlocks = uf2Block(0x10000000, arm.left(256), 0, 2, 0xe48bff59)
            + uf2Block(0x10000100, arm.mid(256), 1, 2, 0xe48bff59);
    const QByteArray rp2350 = ignoreBlock + armBlocks;
    QTest::newRow("RP2350: the ignore block is passed over") << rp2350 << qint64(-1) << 0x10000000u << arm << 1 << QString();
    QTest::newRow("RP2350: naming its own family") << rp2350 << qint64(0xe48bff59) << 0x10000000u << arm << 1 << QString();
    // Once the family is named, the block is what was asked for: its 256 bytes are decoded and
    // nothing counts as skipped. The tag tells a reader to ignore it only when no one asked for
    // it.
    QTest::newRow("RP2350: naming the absolute family takes the ignore block") << rp2350 << qint64(0xe48bff57) << 0x10FFFF00u << erased << 0 << QString();
    // The same bytes after the payload, without the flag, are padding: the block is data.
    const QByteArray unflagged = uf2Tagged(uf2Block(0x10FFFF00, erased, 0, 2, 0xe48bff57), ignoreTag, false) + armBlocks;
    QTest::newRow("the tag without flag 0x8000 is padding") << unflagged << qint64(-1) << 0u << QByteArray() << 0
                                                            << "holds blocks of several families (RP2XXX_ABSOLUTE, RP2350_ARM_S); --uf2-family picks one";
    // The UF2 specification's example: firmware version 0.1.2 (size 9, padded to 12).
    const QByteArray version = QByteArray::fromHex("09bcc79f302e312e32000000");
    const QByteArray data = pattern(256, 4);
    // The version tag has a size of 9 but takes 12 bytes, so the ignore tag stands at 300. A
    // reader that went on by 9 would look at the padding and miss it.
    QTest::newRow("the ignore tag after another tag")
            << uf2Tagged(uf2Block(0x1000, data, 0, 2, 0xe48bff56), version + ignoreTag) + uf2Block(0x1100, data, 1, 2, 0xe48bff56)
            << qint64(-1) << 0x1100u << data << 1 << QString();
    QTest::newRow("other tags only: the block is data") << uf2Tagged(uf2Block(0x1000, data, 0, 1, 0xe48bff56), version)
                                                      << qint64(-1) << 0x1000u << data << 0 << QString();
    // The payload ends at 32 + 254 = 286, and the tags start at the next multiple of four, 288.
    QTest::newRow("tags start on the 4-byte boundary after a 254-byte payload")
            << uf2Tagged(uf2Block(0x1000, data.left(254), 0, 2, 0xe48bff56), ignoreTag) + uf2Block(0x1100, data, 1, 2, 0xe48bff56)
            << qint64(-1) << 0x1100u << data << 1 << QString();
    // One tag of 220 bytes from 288 fills the data area to 508: no room, and no need, for the end.
    QByteArray filling(220, 'v');
    // The first byte, 0xDC, is the tag's size of 220. From 288 it ends at 508, where the closing
    // magic number begins, so there is no zero size to mark the end of the tags.
    filling.replace(0, 4, QByteArray("\xDC\x11\x22\x33", 4));
    QTest::newRow("tags that fill the data area") << uf2Tagged(uf2Block(0x1000, data, 0, 1, 0xe48bff56), filling)
                                                 << qint64(-1) << 0x1000u << data << 0 << QString();
    // 32 + 476 is 508: the payload itself reaches the end of the data area, and the flag alone
    // must not make the reader take the magic number for a tag.
    QTest::newRow("a full payload leaves no room for tags") << uf2Tagged(uf2Block(0x1000, pattern(476, 5), 0, 1, 0xe48bff56), QByteArray())
                                                           << qint64(-1) << 0x1000u << pattern(476, 5) << 0 << QString();
    // The first block is marked as not for the main flash and the second by its tag. Both go into
    // one count, and neither one's family makes the file ambiguous.
    QTest::newRow("not main flash and ignored blocks are counted together")
            << uf2Block(0x0, data, 0, 1, 0xe48bff56, 0x2001) + rp2350 << qint64(-1) << 0x10000000u << arm << 2 << QString();
    QTest::newRow("nothing but an ignore block") << ignoreBlock << qint64(-1) << 0u << QByteArray() << 0
                                                << "holds no blocks for the main flash (passed over: 1 block flagged not for it or tagged 'ignore this block')";
    QTest::newRow("a tag shorter than its header")
            << uf2Tagged(uf2Block(0x1000, data, 0, 1, 0xe48bff56), QByteArray("\x02\xe3\x57\x99", 4))
            << qint64(-1) << 0u << QByteArray() << 0 << "block 0: an extension tag at byte 288 gives a size of 2, less than its own 4 bytes";
    // A zero size ends the tags only if the type is zero as well. With a type behind it the tag is
    // malformed, like the one of size 2 above.
    QTest::newRow("a zero size with a type")
            << uf2Tagged(uf2Block(0x1000, data, 0, 1, 0xe48bff56), QByteArray("\x00\xe3\x57\x99", 4))
            << qint64(-1) << 0u << QByteArray() << 0 << "block 0: an extension tag at byte 288 gives a size of 0, less than its own 4 bytes";
    // The version tag ends at 300, and a size of 255 from there would reach 555, past the 508
    // where the data area stops. The message counts bytes within the block, not in the file.
    QTest::newRow("a tag past the data area, in the second block")
            << uf2Block(0x1000, data, 0, 2, 0xe48bff56) + uf2Tagged(uf2Block(0x1100, data, 1, 2, 0xe48bff56), version + QByteArray("\xFF\xe3\x57\x99", 4))
            << qint64(-1) << 0u << QByteArray() << 0 << "block 1: an extension tag at byte 300 of 255 bytes runs past the data area's end at byte 508";
}

void FormatsTest::uf2ExtensionTags()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, family);
    QFETCH(quint32, lowest);
    QFETCH(QByteArray, span);
    QFETCH(int, skipped);
    QFETCH(QString, refusal);
    QVERIFY(writeFile(path(QStringLiteral("a.uf2")), file));
    DecodeOptions options;
    // Left unset when the row gives -1, which is different from asking for family 0.
    if (family >= 0)
        options.uf2Family = quint32(family);
    const DecodedImage decoded = decodeUf2File(path(QStringLiteral("a.uf2")), options);
    QCOMPARE(readProblemText(decoded.problem), refusal);
    if (!refusal.isEmpty())
        return;
    QCOMPARE(decoded.image->lowest(), quint64(lowest));
    QCOMPARE(decodedBytes(*decoded.image), span);
    QCOMPARE(int(decoded.uf2Skipped), skipped);
}

// An RP2350 file from the command line: info counts its ignore block, a merge leaves it out,
// and the absolute family, by its alias, takes it as 256 bytes of flash at 0x10FFFF00.
void FormatsTest::rp2350FileWithItsIgnoreBlock()
{
    const QByteArray erased(256, '\xEF');
    const QByteArray arm = pattern(512, 3);
    // The first block of the file is the one to ignore, as such files have it, followed by 512
    // bytes of program in two blocks.
    QVERIFY(writeFile(path(QStringLiteral("fw.uf2")),
                      uf2Tagged(uf2Block(0x10FFFF00, erased, 0, 2, 0xe48bff57, 0xa000), QByteArray("\x04\xe3\x57\x99", 4), false)
                              + uf2Block(0x10000000, arm.left(256), 0, 2, 0xe48bff59)
                              + uf2Block(0x10000100, arm.mid(256), 1, 2, 0xe48bff59)));
    const Run info = runCli({ "info", path("fw.uf2") });
    QCOMPARE(info.status, 0);
    QVERIFY2(info.out.contains("uf2 family: RP2350_ARM_S\nuf2 skipped blocks: 1\n"), info.out.constData());
    const Run json = runCli({ "info", "--json", path("fw.uf2") });
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value("uf2SkippedBlocks").toInt(), 1);

    QCOMPARE(runCli({ "merge", path("fw.uf2"), "-o", path("arm.bin"), "--no-header", "-q" }).status, 0);
    // Only the 512 bytes are left. If the block at 0x10FFFF00 were kept, the raw image would grow
    // to almost 16 MiB of fill.
    QCOMPARE(readFile(path(QStringLiteral("arm.bin"))), arm);
    const Run absolute = runCli({ "merge", path("fw.uf2"), "-o", path("abs.uf2"), "--no-header", "-q", "--uf2-family", "absolute" });
    QVERIFY2(absolute.status == 0, absolute.err.constData());
    const QVector<Uf2Fields> blocks = uf2BlocksOf(readFile(path(QStringLiteral("abs.uf2"))));
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks[0].address, 0x10FFFF00u);
    QCOMPARE(blocks[0].family, 0xe48bff57u);
    // The output is written as plain data: the tag and the flag 0x8000 are not taken over, so the
    // bytes are no longer marked to be ignored.
    QCOMPARE(blocks[0].flags, 0x2000u);
    QVERIFY(blocks[0].payload == erased);
}

namespace {

// The pairs of bytes separated by single spaces, as a TI-TXT line spells them.
QByteArray spacedPairs(const QByteArray &bytes)
{
    QByteArray text;
    // No space goes before the first pair, so the line has no leading blank. An empty array gives
    // an empty line.
    for (int i = 0; i < bytes.size(); ++i)
        text += (i > 0 ? " " : "") + hexOf(bytes.mid(i, 1));
    return text;
}

// The hex files of the shared corpus, which other tools' outputs are read against.
QStringList corpusHexFiles()
{
    QStringList files;
    // A folder that does not exist has no entries, so without the corpus the list is empty.
    // Callers must allow for that, and do so with a single row whose file name is empty. Sorting
    // by name keeps the order of the rows the same from run to run.
    for (const QString &folder : { QStringLiteral(QUORVEL_CORPUS), QStringLiteral(QUORVEL_CORPUS "/elf") }) {
        for (const QString &name : QDir(folder).entryList({ QStringLiteral("*.hex") }, QDir::Files, QDir::Name))
            files.append(folder + QLatin1Char('/') + name);
    }
    return files;
}

// The runs of a decoded image, those that meet joined, as address ranges.
QVector<ByteRange> runsOf(const SparseImage &image)
{
    QVector<ByteRange> ranges;
    // A decoder may split neighbouring bytes into several runs; joining the ones that meet makes
    // two images comparable by the flash they cover.
    for (const ImageRun &run : image.runList())
        ranges.append({ qint64(run.address), qint64(run.end()) });
    return joinRanges(ranges);
}

} // namespace

void FormatsTest::readsTiTxtAndVmem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("width"); // --vmem-width; empty for none
    QTest::addColumn<quint64>("base"); // where a VMEM file's address 0 lies
    QTest::addColumn<int>("format");
    QTest::addColumn<quint64>("lowest");
    QTest::addColumn<QByteArray>("span");

    const int tiTxt = int(ImageFormat::TiTxt);
    const int vmem = int(ImageFormat::Vmem);
    const QByteArray a = pattern(20, 1);
    // The 20 bytes go up to 0x1013, and the next section starts at 0x1020, hence 12 bytes of hole.
    // One line holds all 20, although a writer puts at most 16 on a line.
    QTest::newRow("ti-txt: sections, either case, a line of 20 bytes, blank lines")
            << "a.txt" << "@1000\n" + spacedPairs(a).toLower() + "\n\n@1020\nAB cd\nq\n" << QString() << quint64(0) << tiTxt
            << quint64(0x1000) << a + QByteArray(12, '\xFF') + "\xAB\xCD";
    QTest::newRow("ti-txt: blanks before and after, tabs, CRLF, Q, then NUL and ^Z")
            << "a.txt" << QByteArray("@0010 \r\n\t01  02\t03 \r\nQ\r\n\r\n") + QByteArray(2, '\0') + "\x1A" << QString() << quint64(0) << tiTxt
            << quint64(0x10) << QByteArray("\x01\x02\x03");
    // Four bytes from 0x1FFFE run on to 0x20001 without a new address line. The later section lies
    // lower, so the span starts with its single byte, and 13 bytes of hole follow up to 0x1FFFE.
    QTest::newRow("ti-txt: a section across 64 KiB, sections out of order")
            << "a.txt" << QByteArray("@1FFFE\n01 02 03 04\n@1FFF0\n05\nq\n") << QString() << quint64(0) << tiTxt
            << quint64(0x1FFF0) << "\x05" + QByteArray(13, '\xFF') + "\x01\x02\x03\x04";
    // The comment starts on the line of the address and ends on the next, right before the words.
    // The underscore in "0_2" only separates digits, so the word is 02. No word has more than two
    // digits, so they are bytes.
    QTest::newRow("vmem: 8-bit words, comments, underscores")
            << "a.vmem" << QByteArray("// from a tool\n@10 /* two\nlines */ 01 0_2\n@20 5a // the last\n") << QString() << quint64(0) << vmem
            << quint64(0x10) << "\x01\x02" + QByteArray(14, '\xFF') + "\x5A";
    // The widest word sets the size for all, so "3" is a 16-bit word and becomes 00 03. The length
    // of the expected bytes is given because they contain a zero.
    QTest::newRow("vmem: 16-bit words, a shorter one zero-extended")
            << "a.vmem" << QByteArray("12AB 3 4567\n") << QString() << quint64(0) << vmem
            << quint64(0) << QByteArray("\x12\xAB\x00\x03\x45\x67", 6);
    // An address counts words: @2 is byte 8 and @4 is byte 16. One word of four bytes at 8 leaves
    // bytes 12 to 15 as a hole.
    QTest::newRow("vmem: 32-bit words, word addresses inside a line")
            << "a.vmem" << QByteArray("@2 11223344 @4 aabbccdd\n") << QString() << quint64(0) << vmem
            << quint64(8) << QByteArray("\x11\x22\x33\x44\xFF\xFF\xFF\xFF\xAA\xBB\xCC\xDD");
    // The digits alone would make bytes. With the option they are 16-bit words, so @1 is byte 2
    // and each word gets a zero byte in front.
    QTest::newRow("vmem: --vmem-width 16 over 8-bit digits")
            << "a.vmem" << QByteArray("@1 12 34\n") << "16" << quint64(0) << vmem
            << quint64(2) << QByteArray("\x00\x12\x00\x34", 4);
    // VMEM addresses say nothing about the flash, so they are counted from the given base, and a
    // file without any "@" starts there.
    QTest::newRow("vmem: words before any @ count from the base")
            << "a.vmem" << QByteArray("AA BB\n") << QString() << quint64(0x08000000) << vmem
            << quint64(0x08000000) << QByteArray("\xAA\xBB");
    // The name decides: objcopy's VMEM of bytes reads like TI-TXT without its "q".
    QTest::newRow("vmem: objcopy's bytes, which look like TI-TXT")
            << "a.vmem" << QByteArray("@00001000\n01 02 03\n") << QString() << quint64(0) << vmem
            << quint64(0x1000) << QByteArray("\x01\x02\x03");
}

void FormatsTest::readsTiTxtAndVmem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, width);
    QFETCH(quint64, base);
    QFETCH(int, format);
    QFETCH(quint64, lowest);
    QFETCH(QByteArray, span);
    QVERIFY(writeFile(path(name), text));
    DecodeOptions options;
    if (!width.isEmpty())
        options.formatOptions.insert(QStringLiteral("vmem-width"), width);
    options.base = base;

    const InputImage input = loadInput(path(name), {}, {}, options);
    QCOMPARE(readProblemText(input.problem), QString());
    // The detected format is part of what is checked: a.txt must be recognised by its content and
    // a.vmem by its name.
    QCOMPARE(int(input.format), format);
    QCOMPARE(input.decoded->lowest(), lowest);
    QCOMPARE(decodedBytes(*input.decoded).toHex(), span.toHex());
}

void FormatsTest::tiTxtAndVmemRefusals_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("width");
    // The complete text here, not a part of it, as the test compares for equality.
    QTest::addColumn<QString>("refusal");

    const int tiTxt = int(ImageFormat::TiTxt);
    QTest::newRow("ti-txt: bytes before the first @") << tiTxt << QByteArray("01 02\n@1000\n03\nq\n") << QString() << "line 1: a line of bytes before the first @ADDR line";
    QTest::newRow("ti-txt: @ without an address") << tiTxt << QByteArray("@1000\n01\n@\n02\nq\n") << QString() << "line 3: '@' without an address";
    QTest::newRow("ti-txt: an address that is not hexadecimal") << tiTxt << QByteArray("@10G0\n01\nq\n") << QString() << "line 1: '@10G0' is not a hexadecimal address";
    QTest::newRow("ti-txt: an address past 32 bits") << tiTxt << QByteArray("@100000000\n01\nq\n") << QString() << "line 1: the address '@100000000' is wider than 32 bits";
    QTest::newRow("ti-txt: a byte that is not hexadecimal") << tiTxt << QByteArray("@1000\n01 0g\nq\n") << QString() << "line 2: '0g' is not a hexadecimal byte";
    QTest::newRow("ti-txt: a byte of three digits") << tiTxt << QByteArray("@1000\n01 234\nq\n") << QString() << "line 2: '234' is not a byte of two hexadecimal digits";
    QTest::newRow("ti-txt: a byte of one digit") << tiTxt << QByteArray("@1000\n1 23\nq\n") << QString() << "line 2: '1' is not a byte of two hexadecimal digits";
    QTest::newRow("ti-txt: no q") << tiTxt << QByteArray("@1000\n01 02\n") << QString() << "line 3: no 'q' ends the file (is it cut short? A Verilog VMEM file is read as vmem:FILE)";
    QTest::newRow("ti-txt: a line after the q") << tiTxt << QByteArray("@1000\n01\nq\n02\n") << QString() << "line 4: a line of bytes after 'q' with no @ADDR line before it";
    // The first section takes 0x1000 to 0x1002, and the second begins at the last of these.
    QTest::newRow("ti-txt: a section that writes bytes again") << tiTxt << QByteArray("@1000\n01 02 03\n@1002\n04\nq\n") << QString() << "line 4: writes address 0x00001002, which an earlier record wrote";
    QTest::newRow("ti-txt: bytes past 0xFFFFFFFF") << tiTxt << QByteArray("@FFFFFFFF\n01 02\nq\n") << QString() << "line 2: bytes from address 0xFFFFFFFF run past 0xFFFFFFFF";

    const int vmem = int(ImageFormat::Vmem);
    QTest::newRow("vmem: an x digit") << vmem << QByteArray("@0\n12 3x\n") << QString() << "line 2: '3x' has an x or z digit, which no flash holds";
    QTest::newRow("vmem: a z digit") << vmem << QByteArray("zz\n") << QString() << "line 1: 'zz' has an x or z digit, which no flash holds";
    QTest::newRow("vmem: a comment never closed") << vmem << QByteArray("12\n/* open\n34\n") << QString() << "line 2: a /* comment that is never closed";
    QTest::newRow("vmem: a word wider than --vmem-width") << vmem << QByteArray("12 345\n") << "8" << "line 1: the word '345' is wider than the 8-bit words of --vmem-width 8";
    QTest::newRow("vmem: a word wider than 32 bits") << vmem << QByteArray("1\n123456789\n") << QString() << "line 2: the word '123456789' is wider than 32 bits";
    QTest::newRow("vmem: a word that is not hexadecimal") << vmem << QByteArray("12 G4\n") << QString() << "line 1: 'G4' is not a hexadecimal word";
    QTest::newRow("vmem: a / that starts no comment") << vmem << QByteArray("12 / 34\n") << QString() << "line 1: a '/' that starts no comment";
    QTest::newRow("vmem: an address past 32 bits") << vmem << QByteArray("@100000000 11\n") << QString() << "line 1: the address '@100000000' is wider than 32 bits";
    // With 4-byte words, @3FFFFFFF is byte 0xFFFFFFFC, and its word fills the 32-bit range to the
    // last byte. The second word would lie at @40000000, just past it.
    QTest::newRow("vmem: a word past 0xFFFFFFFF") << vmem << QByteArray("@3FFFFFFF 11223344 55667788\n") << QString() << "line 1: the word at @40000000 lies past address 0xFFFFFFFF";
    QTest::newRow("vmem: a line that writes bytes again") << vmem << QByteArray("@0\n11 22\n@1\n33\n") << QString() << "line 4: writes into addresses 0x00000001 to 0x00000001, which an earlier line wrote";
    QTest::newRow("vmem: no words") << vmem << QByteArray("// nothing\n") << QString() << "holds no words";
}

void FormatsTest::tiTxtAndVmemRefusals()
{
    QFETCH(int, format);
    QFETCH(QByteArray, text);
    QFETCH(QString, width);
    QFETCH(QString, refusal);
    // The name has no extension and the format is passed in, so nothing is detected and the text
    // meets the chosen decoder even where it looks like another format.
    QVERIFY(writeFile(path(QStringLiteral("refused")), text));
    DecodeOptions options;
    if (!width.isEmpty())
        options.formatOptions.insert(QStringLiteral("vmem-width"), width);
    const DecodedImage decoded = decodeImageFile(ImageFormat(format), path(QStringLiteral("refused")), options);
    QCOMPARE(readProblemText(decoded.problem), refusal);
    QVERIFY(!decoded.image);
}

void FormatsTest::tiTxtFromSrecCat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("tiStyle"); // lower case, a blank at the end of each line
    // Each file gives two rows with the same conversion, and the second rewrites the text in the
    // style the column describes.
    for (const QString &file : corpusHexFiles()) {
        const QString name = QFileInfo(file).fileName();
        QTest::newRow(qPrintable(name + QStringLiteral(", srec_cat"))) << file << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", TI style"))) << file << true;
    }
    if (corpusHexFiles().isEmpty())
        QTest::newRow("no corpus") << QString() << false;
}

// srec_cat's TI-TXT of each published hex file, named .txt, is read as TI-TXT and holds the
// hex file's bytes at its addresses.
void FormatsTest::tiTxtFromSrecCat()
{
    QFETCH(QString, file);
    QFETCH(bool, tiStyle);
    if (file.isEmpty())
        QSKIP("the shared corpus is not present");
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    const Run converted = runProgram(QStringLiteral("srec_cat"), { file, "-intel", "-o", path("srec_cat.txt"), "-ti-txt" });
    QVERIFY2(converted.status == 0, converted.err.constData());
    QByteArray text = readFile(path(QStringLiteral("srec_cat.txt")));
    // Makes sure that srec_cat has written TI-TXT, with an address first and a "q" at the end,
    // before conclusions are drawn from reading it.
    QVERIFY(text.startsWith('@') && text.contains("\nq"));
    if (tiStyle)
        text = text.toLower().replace("\n", " \n");
    QVERIFY(writeFile(path(QStringLiteral("fw.txt")), text));

    const InputImage hex = loadInput(file);
    const InputImage tiTxt = loadInput(path(QStringLiteral("fw.txt")));
    QCOMPARE(readProblemText(tiTxt.problem), QString());
    QCOMPARE(int(tiTxt.format), int(ImageFormat::TiTxt));
    // The ranges are compared first: two files could decode to equal spans while one holds real
    // 0xFF bytes where the other has a hole.
    QCOMPARE(dataRanges(tiTxt), dataRanges(hex));
    QVERIFY(decodedBytes(*tiTxt.decoded) == decodedBytes(*hex.decoded));
}

void FormatsTest::vmemFromObjcopy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("wordBytes");
    for (const QString &file : corpusHexFiles()) {
        // The width in bytes: words of 8, 16 and 32 bits, the ones the reader knows.
        for (const int width : { 1, 2, 4 })
            QTest::newRow(qPrintable(QStringLiteral("%1, width %2").arg(QFileInfo(file).fileName()).arg(width)))
                    << file << width;
    }
    if (corpusHexFiles().isEmpty())
        QTest::newRow("no corpus") << QString() << 1;
}

// objcopy's VMEM of each published hex file holds the hex file's bytes. A last word shorter
// than the width (objcopy writes one for a run that ends inside a word) is zero-extended, as
// $readmemh reads it.
void FormatsTest::vmemFromObjcopy()
{
    QFETCH(QString, file);
    QFETCH(int, wordBytes);
    if (file.isEmpty())
        QSKIP("the shared corpus is not present");
    if (QStandardPaths::findExecutable(QStringLiteral("objcopy")).isEmpty())
        QSKIP("objcopy (binutils) is not installed");
    const Run converted = runProgram(QStringLiteral("objcopy"),
                                     { "-I", "ihex", "-O", "verilog", "--verilog-data-width",
                                       QString::number(wordBytes), file, path("fw.vmem") });
    // Skipped rather than failed, because an objcopy that does not know the option or the width
    // tells nothing about the reader under test.
    if (converted.status != 0)
        QSKIP(qPrintable(QStringLiteral("objcopy writes no VMEM of this width: ") + QString::fromUtf8(converted.err.trimmed())));

    const InputImage hex = loadInput(file);
    QVector<Segment> words;
    for (const ByteRange &range : dataRanges(hex)) {
        QByteArray bytes(int(range.size()), Qt::Uninitialized);
        QVERIFY(hex.decoded->read(range.begin - qint64(hex.decoded->lowest()), bytes.data(), range.size()));
        // The bytes of the last word if the run ends inside it. For 7 bytes in words of 4, part is
        // 3: the first 4 bytes stay, one zero goes in and the last 3 follow. The zero goes before
        // them because a short word is extended at its upper end, and the upper byte comes first.
        const int part = bytes.size() % wordBytes;
        if (part > 0)
            bytes = bytes.left(bytes.size() - part) + QByteArray(wordBytes - part, '\0') + bytes.right(part);
        words.append({ quint32(range.begin), bytes });
    }
    const InputImage vmem = loadInput(path(QStringLiteral("fw.vmem")));
    QCOMPARE(readProblemText(vmem.problem), QString());
    QCOMPARE(int(vmem.format), int(ImageFormat::Vmem));
    QCOMPARE(vmem.decoded->lowest(), hex.decoded->lowest());
    QVERIFY(decodedBytes(*vmem.decoded) == spanOf(words));
    // Only the number of ranges is compared, as a zero-extended last word makes a range longer
    // than in the hex file.
    QCOMPARE(dataRanges(vmem).size(), dataRanges(hex).size());
}

void FormatsTest::tiTxtAndVmemOutput_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "merge"; a.bin and the like name fixtures
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray a = pattern(1000, 1);
    const QByteArray merged = expectedMergedImage({ a }, { 0 });
    // The first run starts at 0x1003, off any grid, so the lines must be counted from the run's
    // start and not cut at round addresses.
    const QVector<Segment> sparse { { 0x1003, pattern(40, 2) }, { 0x1100, pattern(20, 3) } };
    QTest::newRow("ti-txt: a sparse hex, 16 bytes a line")
            << QStringList { "s.hex", "--sparse", "--no-header", "--format", "ti-txt" } << "out.txt" << tiTxtOf(sparse);
    QTest::newRow("ti-txt: 5 bytes a line")
            << QStringList { "s.hex", "--sparse", "--no-header", "--format", "ti-txt", "--record-bytes", "5" } << "out.txt" << tiTxtOf(sparse, 5);
    QTest::newRow("ti-txt: 8 bytes a line, CRLF, across 64 KiB")
            << QStringList { "w.hex", "--no-header", "--format", "ti-txt", "--record-bytes", "8", "--eol", "crlf" } << "out.txt"
            << tiTxtOf({ { 0x0800FFF8, pattern(24, 4) } }, 8, "\r\n");
    QTest::newRow("ti-txt: a stamped image, LF lines by default")
            << QStringList { "a.bin", "--format", "ti-txt" } << "out.txt" << tiTxtOf({ { 0, merged } });
    // Encoded in pieces side by side: a piece goes on from the one before, with no new @ADDR.
    QTest::newRow("ti-txt: a raw image of 1.5 MiB, stamped")
            << QStringList { "l.bin", "--format", "ti-txt" } << "out.txt"
            << tiTxtOf({ { 0, expectedMergedImage({ pattern(3 << 19, 8) }, { 0 }) } });
    // Writing differs from reading here: an existing .txt is told by its content, but an output
    // has none yet, so the name means raw.
    QTest::newRow("a .txt OUT without --format stays raw") << QStringList { "a.bin" } << "out.txt" << merged;
    QTest::newRow("vmem: 32-bit words of a stamped image")
            << QStringList { "a.bin", "--vmem-width", "32" } << "out.vmem" << vmemOf({ { 0, merged } }, 4);
    QTest::newRow("vmem: 32-bit words turned round")
            << QStringList { "a.bin", "--vmem-width", "32", "--byte-swap", "4" } << "out.vmem" << vmemOf({ { 0, swappedWords(merged, 4) } }, 4);
    // The input lies at 0x08000000 and 0x08000100, the expected addresses are 0 and 0x100: VMEM
    // output counts from the base, as the reader does.
    const QVector<Segment> fromBase { { 0, pattern(20, 5) }, { 0x100, pattern(12, 6) } };
    QTest::newRow("vmem: 8-bit words by default, word addresses from the base")
            << QStringList { "v.hex", "--sparse", "--no-header" } << "out.vmem" << vmemOf(fromBase, 1);
    QTest::newRow("vmem: 16-bit words, 8 bytes a line")
            << QStringList { "v.hex", "--sparse", "--no-header", "--vmem-width", "16", "--record-bytes", "8" } << "out.vmem"
            << vmemOf(fromBase, 2, 8);
    // The file b.vmem starts at @400, which with a base of 0x08000000 is 0x08000400. The raw image
    // before it has 1000 bytes, so 24 bytes of 0xFF lie between them.
    QTest::newRow("vmem: an input placed at --base")
            << QStringList { "a.bin", "b.vmem", "--base", "0x08000000", "--no-header" } << "out.hex"
            << intelHexOf({ { 0x08000000, a + QByteArray(0x400 - 1000, '\xFF') + pattern(8, 7) } });
}

// Each output holds the lines that the formats give for the image, byte for byte.
void FormatsTest::tiTxtAndVmemOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), pattern(1000, 1)));
    QVERIFY(writeFile(path(QStringLiteral("s.hex")), intelHexOf({ { 0x1003, pattern(40, 2) }, { 0x1100, pattern(20, 3) } })));
    QVERIFY(writeFile(path(QStringLiteral("w.hex")), intelHexOf({ { 0x0800FFF8, pattern(24, 4) } })));
    QVERIFY(writeFile(path(QStringLiteral("v.hex")), intelHexOf({ { 0x08000000, pattern(20, 5) }, { 0x08000100, pattern(12, 6) } })));
    QVERIFY(writeFile(path(QStringLiteral("b.vmem")), "@400\n" + spacedPairs(pattern(8, 7)) + "\n"));
    QVERIFY(writeFile(path(QStringLiteral("l.bin")), pattern(3 << 19, 8)));
    QStringList command { "merge", "-o", path(output), "-q" };
    // The pattern is tied to both ends, so only an argument that is exactly a fixture's name
    // becomes a path.
    const QRegularExpression fixture(QStringLiteral("^[a-z]\\.(bin|hex|vmem)$"));
    for (const QString &argument : arguments)
        command.append(fixture.match(argument).hasMatch() ? path(argument) : argument);
    const Run run = runCli(command);
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(readFile(path(output)), expected);
}

void FormatsTest::byteSwap_data()
{
    QTest::addColumn<int>("wordBytes");
    for (const int width : { 2, 4, 8 })
        QTest::newRow(qPrintable(QStringLiteral("%1-byte words").arg(width))) << width;
}

// A swapped merge is srec_cat's swap of the plain one, and every command swaps it back.
void FormatsTest::byteSwap()
{
    QFETCH(int, wordBytes);
    const QString swap = QString::number(wordBytes);
    // 0x400 + 1048 bytes: whole words of every width, so neither merge pads.
    writeImage(path(QStringLiteral("a.bin")), 1000, 1);
    writeImage(path(QStringLiteral("b.bin")), 1048, 2);
    const QStringList inputs { "merge", path("a.bin"), path("b.bin") + "@0x400", "-q" };
    QCOMPARE(runCli(inputs + QStringList { "-o", path("plain.bin") }).status, 0);
    QCOMPARE(runCli(inputs + QStringList { "-o", path("swapped.bin"), "--byte-swap", swap }).status, 0);
    QCOMPARE(runCli(inputs + QStringList { "-o", path("swapped.hex"), "--byte-swap", swap }).status, 0);

    for (const char *file : { "swapped.bin", "swapped.hex" }) {
        // The option makes the command undo the swap before it looks at the image; the raw file
        // and the hex file must both give the plain image back.
        const Run swappedBack = runCli({ "verify", "--byte-swap", swap, path(file) });
        QCOMPARE(swappedBack.status, 0);
        QVERIFY2(swappedBack.out.endsWith("OK\n"), swappedBack.out.constData());
        // The CRC after swapping back is that of the unswapped merge, so the swap was applied
        // after the stamping and covers the header as well.
        QCOMPARE(runCli({ "crc", "--byte-swap", swap, path(file) }).out, runCli({ "crc", path("plain.bin") }).out);
        QVERIFY(runCli({ "info", "--byte-swap", swap, path(file) }).out.contains("\nheader: valid, length 2072"));
    }
    // Without the option the header itself is in swapped order, so its fields do not fit the
    // image.
    const Run plain = runCli({ "verify", path("swapped.bin") });
    QCOMPARE(plain.status, 1);
    QVERIFY2(plain.out.endsWith("INVALID\n"), plain.out.constData());
    QCOMPARE(runCli({ "diff", "--byte-swap", swap, path("swapped.bin"), path("swapped.hex") }).status, 0);
    const Run readback = runCli({ "verify", "--byte-swap", swap, "--readback", path("swapped.bin") });
    QCOMPARE(readback.status, 2);
    QVERIFY2(readback.err.contains("--byte-swap cannot go with --readback"), readback.err.constData());
    // 1001 is odd, so no width divides it. Reading back cannot pad, as it does not know which
    // bytes are missing, so the command refuses.
    writeImage(path(QStringLiteral("c.bin")), 1001, 3);
    const Run cut = runCli({ "crc", "--byte-swap", swap, path("c.bin") });
    QCOMPARE(cut.status, 2);
    QVERIFY2(cut.err.contains(QStringLiteral("the bytes 0x00000000..0x000003E9 are not whole %1-byte words").arg(wordBytes).toUtf8()), cut.err.constData());

    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    const Run srecCat = runProgram(QStringLiteral("srec_cat"), { path("plain.bin"), "-binary", "-byte-swap", swap, "-o", "-", "-binary" });
    QCOMPARE(srecCat.status, 0);
    // The whole merged file is compared, with the header block in it, so srec_cat's swap settles
    // the order of the bytes within a word.
    QVERIFY(readFile(path(QStringLiteral("swapped.bin"))) == srecCat.out);
    const DecodedImage hex = decodeImageFile(ImageFormat::IntelHex, path(QStringLiteral("swapped.hex")));
    QVERIFY(decodedBytes(*hex.image) == srecCat.out);
}

// The image is padded to whole words before it is stamped: the header describes it swapped back.
void FormatsTest::byteSwapPadsToWholeWords()
{
    const QByteArray a = pattern(1001, 1);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), a));
    QCOMPARE(runCli({ "merge", path("a.bin"), "-o", path("out.bin"), "--byte-swap", "4", "-q" }).status, 0);
    // 1001 rounded up to words of 4 is 1004. The expected image is padded, then stamped, then
    // swapped; in another order the length or the CRC in the header would come out different.
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))).toHex(), swappedWords(expectedMergedImage({ a }, { 0 }, 1004), 4).toHex());
}

void FormatsTest::alignedSparseOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("unit"); // what every run and record starts and ends on
    QTest::addColumn<int>("swap"); // the --byte-swap words; 1 for none

    QTest::newRow("--align 8, hex") << QStringList { "--align", "8" } << "out.hex" << 8 << 1;
    QTest::newRow("--align 16, TI-TXT, runs that meet joined") << QStringList { "--align", "16", "--format", "ti-txt" } << "out.txt" << 16 << 1;
    QTest::newRow("--byte-swap 4 pads the runs to whole words") << QStringList { "--byte-swap", "4" } << "out.hex" << 4 << 4;
}

// A sparse hex with runs at odd addresses: every run of the output starts and ends on the
// grid, its records too, with the bytes the dense image holds there: the input's where they
// were, 0xFF in the padding.
void FormatsTest::alignedSparseOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(int, unit);
    QFETCH(int, swap);
    const quint32 base = 0x08000000;
    // In offsets, the runs end at 0x3E9, or start at 0x403, 0x419 and 0xFFD. On a grid of 16 the
    // second and third widen to 0x400..0x410 and 0x410..0x420 and meet, so they become one. On 8
    // they stay apart, as 0x400..0x408 and 0x418..0x420.
    const QVector<Segment> runs { { base, pattern(1001, 1) }, { base + 0x403, pattern(5, 2) },
                                  { base + 0x419, pattern(7, 3) }, { base + 0xFFD, pattern(3, 4) } };
    QVERIFY(writeFile(path(QStringLiteral("odd.hex")), intelHexOf(runs)));
    const QStringList swapping = swap > 1 ? QStringList { "--byte-swap", QString::number(swap) } : QStringList();
    const Run run = runCli(QStringList { "merge", path("odd.hex"), "-o", path(output), "--sparse", "-q" } + options);
    QVERIFY2(run.status == 0, run.err.constData());

    // Every record, read from the text as the format spells it.
    const QByteArray text = readFile(path(output));
    // The address of the record at hand. Hex records set its lower half themselves; TI-TXT lines
    // go on from the one before, which is why it is advanced after each.
    quint64 address = 0;
    int records = 0;
    for (const QByteArray &line : text.split('\n')) {
        int count = 0;
        if (output.endsWith(QLatin1String(".hex"))) {
            const QByteArray record = QByteArray::fromHex(line.mid(1));
            // The shortest hex record has five bytes: count, two of address, type and checksum.
            // The check drops the empty piece after the last newline before its type is read, and
            // the other types, such as the end record, hold no data.
            if (record.size() < 5 || (record[3] != 0 && record[3] != 4))
                continue;
            const quint64 offset = quint8(record[1]) << 8 | quint8(record[2]);
            if (record[3] == 4) {
                address = quint64(quint8(record[4]) << 8 | quint8(record[5])) << 16;
                continue;
            }
            // Keeps the upper half from the last 04 record and puts in this record's offset. In
            // the TI-TXT branch an address line replaces the whole value.
            address = (address & ~quint64(0xFFFF)) | offset;
            count = quint8(record[0]);
        } else if (line.startsWith('@')) {
            address = line.mid(1).toULongLong(nullptr, 16);
            continue;
        } else if (!line.isEmpty() && line != "q") {
            // Pairs are separated by single spaces, so the number of pieces is the number of
            // bytes.
            count = line.split(' ').size();
        }
        if (count == 0)
            continue;
        // Records start and end on the grid too, not only the runs, so none is cut in the middle
        // of a unit.
        QVERIFY2(address % quint64(unit) == 0 && count % unit == 0, line.constData());
        address += quint64(count);
        ++records;
    }
    // If the loop recognised no line, none of its checks would have run; this makes that a
    // failure.
    QVERIFY(records > 0);

    // The runs are the input's and the header block's, widened to the grid and joined.
    QVector<ByteRange> expected { { base + 372, base + 384 } };
    for (const Segment &segment : runs)
        expected.append({ segment.address, segment.address + segment.bytes.size() });
    for (ByteRange &range : expected)
        range = { range.begin / unit * unit, (range.end + unit - 1) / unit * unit };
    const InputImage decoded = loadInput(path(output));
    QCOMPARE(readProblemText(decoded.problem), QString());
    QCOMPARE(runsOf(*decoded.decoded), joinRanges(expected));
    const QByteArray merged = expectedMergedImage({ spanOf(runs) }, { 0 });
    // With --byte-swap the sparse output must hold what the swapped dense image holds. The span
    // ends at 0x1000, whole words already, so the dense image needs no padding for this.
    const QByteArray dense = swap > 1 ? swappedWords(merged, swap) : merged;
    const QByteArray bytes = decodedBytes(*decoded.decoded);
    for (const ByteRange &range : runsOf(*decoded.decoded)) {
        // The decoded image starts at the base, so one offset serves both arrays. Only the bytes
        // inside the runs are compared, as the holes are not written.
        const qint64 from = range.begin - base;
        QCOMPARE(bytes.mid(int(from), int(range.size())).toHex(), dense.mid(int(from), int(range.size())).toHex());
    }
    QCOMPARE(runCli(QStringList { "verify", path(output) } + swapping).status, 0);
}

// A core application without a user interface is enough, since the tests work on files and child
// processes. The moc file is included after it because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(FormatsTest)
#include "tst_formats.moc"
