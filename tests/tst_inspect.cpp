/*
 * Runs the info and diff commands through runCli on files made in a temporary folder, and compares
 * exit status and output with texts worked out here. The _data functions pair file contents with
 * an expected report; for info, infoText writes that report from the segments themselves, with
 * spanOf filling the holes before the checksums are taken. The test functions then write the
 * contents to disk, run the command and compare. Qt Test calls a _data function before init()
 * makes the folder for a row, so the rows can't hold real paths. The exit statuses checked are 0
 * for success or equal files, 1 for files that differ and 2 for a failure.
 */
#include "clirunner.h"
#include "elfbuilder.h"
#include "recordtext.h"
#include "testsupport.h"
#include "uf2blocks.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// Eight digits are a minimum, not a limit: the 64-bit value lets the end of a region that reaches
// the top of the 32-bit space print as 0x100000000.
QString hex8(quint64 value)
{
    return QString::asprintf("0x%08llX", static_cast<unsigned long long>(value));
}

// zlib's crc32: the reflected CRC-32 with the register from all ones, inverted at the end.
quint32 zlibCrc(const QByteArray &bytes)
{
    return ~referenceCrc(bytes, 0xFFFFFFFF);
}

// Segments laid out from the lowest address, holes as 0xFF.
QByteArray spanOf(const QVector<Segment> &segments)
{
    // Segments must come in ascending order without overlap, because each fill is counted from
    // what the span already holds. With 300 bytes at 0x08000000 and the next segment at
    // 0x08000400, it adds 1024 - 300 = 724 bytes of 0xFF. The count is an int, so this serves only
    // spans below 2 GiB. No segments give an empty span.
    QByteArray span;
    for (const Segment &segment : segments) {
        span.append(QByteArray(int(segment.address - segments.first().address) - span.size(), '\xFF'));
        span.append(segment.bytes);
    }
    return span;
}

// "1 byte", "2 bytes".
QString bytesText(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

// What info prints for a file whose regions lie at segments (offsets of a raw file), with the
// header line and the UF2 family given.
QString infoText(const QString &path, const char *format, const QVector<Segment> &segments,
                 const QString &start, const QString &header, const QString &family = {})
{
    QString text = QStringLiteral("file: %1\nformat: %2\nregions: %3\n")
                           .arg(path, QLatin1String(format))
                           .arg(segments.size());
    // Each pair of neighbours is counted as one hole further down, so segments that touch must be
    // passed in as one, as the UF2 row does with its two blocks.
    qint64 holes = 0;
    for (int i = 0; i < segments.size(); ++i) {
        // The end is exclusive: 300 bytes at 0x08000000 print as 0x08000000..0x0800012C.
        const quint64 end = segments[i].address + quint64(segments[i].bytes.size());
        // Only the listing stops at 20 regions; the hole bytes below are still summed over all of
        // them.
        if (i < 20)
            text += QStringLiteral("  %1..%2 (%3)\n")
                            .arg(hex8(segments[i].address), hex8(end), bytesText(segments[i].bytes.size()));
        if (i > 0)
            holes += segments[i].address - (segments[i - 1].address + segments[i - 1].bytes.size());
    }
    if (segments.size() > 20)
        text += QStringLiteral("  ... and %1 more\n").arg(segments.size() - 20);
    if (segments.size() > 1)
        text += QStringLiteral("holes: %1 (%2)\n").arg(segments.size() - 1).arg(bytesText(holes));
    // Both checksums cover the whole span, holes included as 0xFF, whatever length a header in the
    // image states.
    const QByteArray span = spanOf(segments);
    text += QStringLiteral("start: %1\n").arg(start);
    // The family line sits between start and header, and is left out altogether when no family is
    // given.
    if (!family.isEmpty())
        text += QStringLiteral("uf2 family: %1\n").arg(family);
    return text + QStringLiteral("header: %1\ncrc header: %2\ncrc crc32: %3\n")
                          .arg(header, hex8(referenceCrc(span)), hex8(zlibCrc(span)));
}

} // namespace

class InspectTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void info_data();
    void info();
    void infoJson();
    void diff_data();
    void diff();
    void diffJson();
    void wideSpans_data();
    void wideSpans();

private:
    // Only builds a name, so it also serves for files meant to be absent, such as none.bin. It
    // needs the folder from init(), so a _data function can't call it.
    QString path(const QString &name) const { return work->filePath(name); }

    std::unique_ptr<QTemporaryDir> work;
};

// Runs before each data row as well as before each plain test. Replacing the pointer deletes the
// previous folder with its files, so no row can read a file that another row left behind.
void InspectTest::init()
{
    work = std::make_unique<QTemporaryDir>();
}

void InspectTest::info_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // the work folder as DIR

    const QByteArray code = pattern(1000, 1);
    // The first segment ends at 0x0800012C and the second starts at 0x08000400, which leaves one
    // hole of 724 bytes in the formats that keep addresses.
    const QVector<Segment> two { { 0x08000000, pattern(300, 2) }, { 0x08000400, pattern(40, 3) } };
    QTest::newRow("raw") << "fw.bin" << code
                         << infoText("DIR/fw.bin", "bin", { { 0, code } }, "none", "absent");
    QTest::newRow("Intel HEX with a hole")
            << "fw.hex" << intelHexOf(two) << infoText("DIR/fw.hex", "hex", two, "none", "absent");
    QTest::newRow("S-records, the start address in S7")
            << "fw.srec" << sRecordsOf(two)
            << infoText("DIR/fw.srec", "srec", two, "0x08000000", "absent");
    ElfSpec elf;
    // The entry address is odd, and the expected start line repeats it unchanged, low bit
    // included.
    elf.entry = 0x08000101;
    elf.segments = { { 0x08000000, 0x08000000, two[0].bytes }, { 0x08000400, 0x08000400, two[1].bytes } };
    QTest::newRow("ELF with two segments")
            << "fw.elf" << elfOf(elf) << infoText("DIR/fw.elf", "elf", two, "0x08000101", "absent");

    // The two blocks of 256 bytes follow each other without a gap, so one region
    // 0x10000000..0x10000200 is expected and no holes line.
    const QByteArray payload = pattern(512, 7);
    QTest::newRow("UF2 of one family")
            << "fw.uf2"
            << uf2Block(0x10000000, payload.left(256), 0, 2, 0xE48BFF56)
                    + uf2Block(0x10000100, payload.mid(256), 1, 2, 0xE48BFF56)
            << infoText("DIR/fw.uf2", "uf2", { { 0x10000000, payload } }, "none", "absent", "RP2040");

    const QByteArray merged = expectedMergedImage({ pattern(4096, 4) }, { 0 });
    // The stamped CRC is read back from the image, little-endian at byte 376. The header check and
    // the two checksum lines are separate: the first uses the length in the header, the others the
    // bytes the file holds.
    const quint32 crc = qFromLittleEndian<quint32>(merged.constData() + 376);
    QTest::newRow("a merged image, valid")
            << "merged.bin" << merged
            << infoText("DIR/merged.bin", "bin", { { 0, merged } }, "none",
                        QStringLiteral("valid, length 4096, crc %1").arg(hex8(crc)));
    // A sparse output leaves the erased end out: the length field reaches past the last record.
    const QByteArray padded = expectedMergedImage({ pattern(4096, 4) }, { 0 }, 8192);
    // This CRC belongs to the 8192-byte image while the hex file carries 4096 bytes, so a valid
    // result needs the absent end to be counted as erased bytes. The regions and checksum lines
    // still cover just the 4096 bytes present.
    const quint32 paddedCrc = qFromLittleEndian<quint32>(padded.constData() + 376);
    QTest::newRow("a sparse merged hex, its erased end left out")
            << "sparse.hex" << intelHexOf({ { 0, padded.left(4096) } })
            << infoText("DIR/sparse.hex", "hex", { { 0, padded.left(4096) } }, "none",
                        QStringLiteral("valid, length 8192, crc %1").arg(hex8(paddedCrc)));
    // A UF2 file's last block holds 0xFF past the image it carries.
    const QByteArray stamped = expectedMergedImage({ pattern(4000, 5) }, { 0 });
    // 4000 + 96 = 4096 bytes, exactly 16 blocks of 256. The region is therefore 4096 bytes long
    // while the header still states 4000, and the header must be judged over its own length.
    const QByteArray blocks = stamped + QByteArray(96, '\xFF');
    QByteArray uf2;
    for (int n = 0; n < 16; ++n)
        uf2 += uf2Block(quint32(0x100 * n), blocks.mid(0x100 * n, 0x100), n, 16, 0xE48BFF56);
    QTest::newRow("a merged UF2, its last block filled past the image")
            << "merged.uf2" << uf2
            << infoText("DIR/merged.uf2", "uf2", { { 0, blocks } }, "none",
                        QStringLiteral("valid, length 4000, crc %1")
                                .arg(hex8(qFromLittleEndian<quint32>(stamped.constData() + 376))),
                        "RP2040");
    QByteArray broken = merged;
    // Byte 2000 lies outside the header, so the stored CRC stays as it was and no longer fits the
    // data. The report is expected to print that stored value, not a newly computed one.
    broken[2000] = char(broken[2000] ^ 1);
    QTest::newRow("a merged image, a byte changed after stamping")
            << "broken.bin" << broken
            << infoText("DIR/broken.bin", "bin", { { 0, broken } }, "none",
                        QStringLiteral("invalid crc field, length 4096, crc %1").arg(hex8(crc)));
    QByteArray inverted = merged;
    // The inverted CRC starts at byte 380, right after the CRC at 376. The CRC itself is left
    // alone, so the report must name the inverted field.
    inverted[380] = char(inverted[380] ^ 1);
    QTest::newRow("a merged image, its inverted CRC broken")
            << "inverted.bin" << inverted
            << infoText("DIR/inverted.bin", "bin", { { 0, inverted } }, "none",
                        QStringLiteral("invalid inverted crc field, length 4096, crc %1").arg(hex8(crc)));

    // 23 regions of 16 bytes, 0x100 apart: 20 are listed, 3 are only counted, and the 22 holes of
    // 240 bytes add up to 5280.
    QVector<Segment> many;
    for (int i = 0; i < 23; ++i)
        many.append({ quint32(0x1000 + 0x100 * i), pattern(16, quint8(i)) });
    QTest::newRow("more regions than are listed")
            << "many.hex" << intelHexOf(many) << infoText("DIR/many.hex", "hex", many, "none", "absent");
}

void InspectTest::info()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QVERIFY(writeFile(path(name), content));
    const Run run = runCli({ "info", path(name) });
    QCOMPARE(run.status, 0);
    // DIR stands for the folder, whose name is known only now that init() has run. The replacement
    // hits every DIR in the text, so an expected report can't use those letters for anything else.
    QCOMPARE(QString::fromUtf8(run.out), expected.replace(QLatin1String("DIR"), work->path()));
}

void InspectTest::infoJson()
{
    const QByteArray merged = expectedMergedImage({ pattern(4096, 4) }, { 0 });
    QVERIFY(writeFile(path("merged.bin"), merged));
    QVERIFY(writeFile(path("fw.hex"), intelHexOf({ { 0x08000000, pattern(300, 2) }, { 0x08000400, pattern(40, 3) } })));
    const Run run = runCli({ "info", "--json", path("merged.bin"), path("fw.hex") });
    QCOMPARE(run.status, 0);
    // The output holds one JSON object per line, in the order of the arguments. Without trimmed()
    // the final newline would yield an extra, empty entry.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QJsonObject image = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(image.value("format").toString(), QStringLiteral("bin"));
    QCOMPARE(image.value("header").toObject().value("state").toString(), QStringLiteral("valid"));
    QCOMPARE(image.value("crc").toObject().value("crc32").toString(), hex8(zlibCrc(merged)));
    const QJsonObject hex = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(hex.value("regions").toArray(),
             QJsonArray({ QJsonArray { "0x08000000", "0x0800012C" }, QJsonArray { "0x08000400", "0x08000428" } }));
    QCOMPARE(hex.value("holes").toInt(), 1);
    QCOMPARE(hex.value("holeBytes").toInt(), 0x400 - 300);
    // A file that cannot be read fails the command but not the files around it.
    const Run missing = runCli({ "info", path("merged.bin"), path("none.bin") });
    QCOMPARE(missing.status, 2);
    // The report of the readable file must still be printed although the command ends with status
    // 2.
    QVERIFY(missing.out.startsWith("file: "));
}

void InspectTest::diff_data()
{
    QTest::addColumn<QByteArray>("a"); // fw.hex unless it starts with a raw image's bytes
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    const QByteArray code = pattern(4096, 5);
    // The raw file has no addresses of its own. Without --base it is expected to be laid at the
    // start of the hex file, 0x08000000, and the differences are reported at those addresses.
    const QByteArray hex = intelHexOf({ { 0x08000000, code } });
    QByteArray changed = code;
    changed[0x123] = char(changed[0x123] ^ 0x40);
    QTest::newRow("a hex against its own raw image") << hex << code << QStringList() << 0 << "equal\n";
    QTest::newRow("one byte changed")
            << hex << changed << QStringList() << 1 << "0x08000123..0x08000124: 1 byte differs\ndifferent\n";
    QTest::newRow("a raw image placed by --base")
            << hex << code << QStringList { "--base", "0x08000100" } << 1
            << QString(); // every byte shifted: checked by status alone
    // A hole at 0x08000400..0x08000800, which the raw file fills with 0xFF. Without --fill a hole
    // is not the same as 0xFF, so these bytes exist only in B. With --fill 0xFF the files are
    // equal, and with --fill 0 all 1024 bytes differ.
    const QByteArray holed = intelHexOf({ { 0x08000000, code.left(1024) }, { 0x08000800, code.mid(2048) } });
    QByteArray erased = code;
    erased.replace(1024, 1024, QByteArray(1024, '\xFF'));
    QTest::newRow("a hole against 0xFF")
            << holed << erased << QStringList() << 1 << "0x08000400..0x08000800: 1024 bytes only in B\ndifferent\n";
    const QByteArray word = code.left(9);
    QByteArray wordHoled = word;
    wordHoled[4] = '\xFF';
    // The regions at offsets 0 and 1..3 touch, so no boundary may show between them; just offset 4
    // is a hole.
    QTest::newRow("one-byte regions and a one-byte hole")
            << intelHexOf({ { 0x08000000, word.left(1) }, { 0x08000001, word.mid(1, 3) }, { 0x08000005, word.mid(5) } })
            << wordHoled << QStringList() << 1 << "0x08000004..0x08000005: 1 byte only in B\ndifferent\n";
    QTest::newRow("a hole against 0xFF, with --fill 0xFF") << holed << erased << QStringList { "--fill", "0xFF" } << 0
                                                          << "equal\n";
    QTest::newRow("a hole against 0xFF, with --fill 0")
            << holed << erased << QStringList { "--fill", "0" } << 1
            << "0x08000400..0x08000800: 1024 bytes differ\ndifferent\n";
    QByteArray spread = code;
    QString lines;
    for (int i = 0; i < 23; ++i) {
        // Flipping one bit changes the byte whatever the pattern holds, and the 64-byte distance
        // keeps the 23 changes as separate ranges.
        spread[64 * i] = char(spread[64 * i] ^ 1);
        if (i < 20)
            lines += QStringLiteral("%1..%2: 1 byte differs\n").arg(hex8(0x08000000 + 64 * i), hex8(0x08000001 + 64 * i));
    }
    QTest::newRow("twenty ranges, then a count")
            << hex << spread << QStringList() << 1 << lines + "... and 3 more ranges that differ\ndifferent\n";
    const QByteArray merged = expectedMergedImage({ code }, { 0 });
    QTest::newRow("a stamped image against its build, header ignored")
            << code << merged << QStringList { "--ignore-header" } << 0 << "equal\n";
    // Two raw files are compared from address 0, so the header shows as bytes 372 to 383. The
    // count of 12 needs every header byte to differ from the code beneath it, which another
    // pattern seed could upset.
    QTest::newRow("a stamped image against its build")
            << code << merged << QStringList() << 1 << "0x00000174..0x00000180: 12 bytes differ\ndifferent\n";
}

void InspectTest::diff()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // The leading colon of an Intel HEX record picks the suffix, so raw contents for this side
    // must not begin with 0x3A.
    const QString first = path(a.startsWith(':') ? "a.hex" : "a.bin");
    QVERIFY(writeFile(first, a));
    QVERIFY(writeFile(path("b.bin"), b));
    const Run run = runCli(QStringList { "diff", first, path("b.bin") } + options);
    QCOMPARE(run.status, status);
    if (!expected.isEmpty())
        QCOMPARE(QString::fromUtf8(run.out), expected);
}

void InspectTest::diffJson()
{
    const QByteArray code = pattern(4096, 6);
    QByteArray changed = code;
    // The complement always differs from the original byte. The 16 bytes appended next lie past
    // the end of a.bin, so they must be counted under onlyB and not as differences.
    changed[10] = char(~changed[10]);
    changed.append(QByteArray(16, '\x11'));
    QVERIFY(writeFile(path("a.bin"), code));
    QVERIFY(writeFile(path("b.bin"), changed));
    const Run run = runCli({ "diff", "--json", path("a.bin"), path("b.bin") });
    QCOMPARE(run.status, 1);
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    // The default of true makes a missing "equal" key fail the check.
    QCOMPARE(result.value("equal").toBool(true), false);
    QCOMPARE(result.value("different").toObject().value("ranges").toArray(),
             QJsonArray({ QJsonArray { "0x0000000A", "0x0000000B" } }));
    QCOMPARE(result.value("onlyB").toObject().value("bytes").toInt(), 16);
    QCOMPARE(runCli({ "diff", path("a.bin"), path("none.bin") }).status, 2);
}

void InspectTest::wideSpans_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // a byte at 0 and one at the top of the address space
    QTest::addColumn<QByteArray>("changed"); // the same with the top byte changed
    QTest::addColumn<QString>("regions"); // what info prints of them
    QTest::addColumn<QString>("differs"); // what diff prints of the two

    const auto hexWith = [](char top) {
        return intelHexOf({ { 0, QByteArray(1, '\x01') }, { 0xFFFFFFFF, QByteArray(1, top) } });
    };
    const auto srecWith = [](char top) {
        return sRecordsOf({ { 0, QByteArray(1, '\x01') }, { 0xFFFFFFFF, QByteArray(1, top) } });
    };
    // Written out by hand because infoText would build the whole span in memory. The hole runs
    // from 1 up to 0xFFFFFFFF, which is 4294967294 bytes, and the last region ends at 0x100000000,
    // one past what 32 bits hold.
    const QString bytes = QStringLiteral("regions: 2\n  0x00000000..0x00000001 (1 byte)\n"
                                         "  0xFFFFFFFF..0x100000000 (1 byte)\nholes: 1 (4294967294 bytes)\n");
    const QString top = QStringLiteral("0xFFFFFFFF..0x100000000: 1 byte differs\ndifferent\n");
    QTest::newRow("Intel HEX") << "wide.hex" << hexWith('\x02') << hexWith('\x03') << bytes << top;
    QTest::newRow("S-records") << "wide.srec" << srecWith('\x02') << srecWith('\x03') << bytes << top;
    const QByteArray low = pattern(256, 1);
    QByteArray high = pattern(256, 2);
    // Built before the next line changes high, so this file keeps the original byte. high[255]
    // lies at 0xFFFFFF00 + 255 = 0xFFFFFFFF, which gives the same diff text as the other two
    // formats.
    const QByteArray uf2 = uf2Block(0, low, 0, 2, 0xE48BFF56) + uf2Block(0xFFFFFF00, high, 1, 2, 0xE48BFF56);
    high[255] = char(high[255] ^ 1);
    QTest::newRow("UF2") << "wide.uf2" << uf2
                         << uf2Block(0, low, 0, 2, 0xE48BFF56) + uf2Block(0xFFFFFF00, high, 1, 2, 0xE48BFF56)
                         << QStringLiteral("regions: 2\n  0x00000000..0x00000100 (256 bytes)\n"
                                           "  0xFFFFFF00..0x100000000 (256 bytes)\nholes: 1 (4294966784 bytes)\n")
                         << top;
}

// info and diff build no image, so a file may span the whole address space; a merge of it
// would be longer than an image holds, and says so.
void InspectTest::wideSpans()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, changed);
    QFETCH(QString, regions);
    QFETCH(QString, differs);
    QVERIFY(writeFile(path(name), content));
    // The prefix leaves the suffix in place, so both files have the same format by name.
    QVERIFY(writeFile(path("changed-" + name), changed));

    const Run info = runCli({ "info", path(name) });
    QVERIFY2(info.status == 0, info.err.constData());
    // Only the regions and holes are compared, since the path and format lines vary by row.
    QVERIFY2(QString::fromUtf8(info.out).contains(regions), info.out.constData());
    const Run diff = runCli({ "diff", path(name), path("changed-" + name) });
    QCOMPARE(diff.status, 1);
    QCOMPARE(QString::fromUtf8(diff.out), differs);
    QCOMPARE(runCli({ "diff", path(name), path(name) }).out, QByteArray("equal\n"));
    const Run merge = runCli({ "merge", path(name), "-o", path("out.bin") });
    QCOMPARE(merge.status, 2);
    QVERIFY2(merge.err.contains("the data spans more than 2147483647 bytes, the most a merged image holds"),
             merge.err.constData());
    // The folder is new for this row, so a file here could come only from the refused merge.
    QVERIFY(!QFile::exists(path("out.bin")));
}

QTEST_GUILESS_MAIN(InspectTest)
#include "tst_inspect.moc"
