/*
 * Runs the command line program's merge on small images and checks how it deals with regions of an
 * address space: far gaps, cropping, flash layouts, ESP-IDF partition tables and images that
 * overlap. init() writes the common input files into a fresh folder for each row, the "_data"
 * slots give arguments and expected results, and the tests compare the exit status, the messages
 * and the bytes of the output. Most refusal tests first put a "previous image" at the output path,
 * to show that a refused merge leaves it untouched. Many messages are compared to the letter, so
 * rewording one in the program means changing it here.
 */
#include "clirunner.h"
#include "decodedbytes.h"
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "recordtext.h"
#include "testsupport.h"

#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 MiB = 1 << 20;

// The format follows from the file's name. An image that cannot be decoded gives an empty array,
// which then differs from the bytes a row expects.
QByteArray bytesOf(const QString &path)
{
    const DecodedImage decoded = decodeImageFile(formatOfPath(path), path);
    if (!decoded.image)
        return QByteArray();
    return decodedBytes(*decoded.image);
}

} // namespace

class RegionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void farRegionsWarn_data();
    void farRegionsWarn();
    void cropAndExclude_data();
    void cropAndExclude();
    void cropRefusals_data();
    void cropRefusals();
    void layouts_data();
    void layouts();
    void layoutRefusals_data();
    void layoutRefusals();
    void layoutCheck();
    void espIdfTables_data();
    void espIdfTables();
    void espIdfRefusals_data();
    void espIdfRefusals();
    void overlaps_data();
    void overlaps();
    void replacedBytesLeaveTheReport();

private:
    QString path(const QString &name) const { return work->filePath(name); }
    // Puts the test's folder in front of the arguments that name files and leaves options and
    // numbers alone.
    QStringList withPaths(const QStringList &arguments) const;

    // Replaced for each row; the previous folder is deleted with its files.
    std::unique_ptr<QTemporaryDir> work;
};

void RegionsTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    // FIRST-like inputs with an erased header area, so that no header warning mixes in.
    QByteArray boot = pattern(4096, 1);
    boot.replace(372, 12, QByteArray(12, '\xFF'));
    QVERIFY(writeFile(path(QStringLiteral("boot.bin")), boot));
    // The same bytes as boot.bin, but carrying addresses: 0x08000000 up to 0x08001000.
    QVERIFY(writeFile(path(QStringLiteral("boot.hex")), intelHexOf({ { 0x08000000, boot } })));
    QVERIFY(writeFile(path(QStringLiteral("app.bin")), pattern(2048, 2)));
    // 2048 bytes from 0x08004000, which leaves a gap of 12 KiB after the end of boot.hex.
    QVERIFY(writeFile(path(QStringLiteral("app.hex")), intelHexOf({ { 0x08004000, pattern(2048, 2) } })));
    // A bootloader with a configuration word 17 MiB above its code.
    QVERIFY(writeFile(path(QStringLiteral("config.hex")),
                      intelHexOf({ { 0x08000000, boot }, { 0x09100000, QByteArray("\x01\x02\x03\x04", 4) } })));
    // The last 256 bytes of the 32-bit address space.
    QVERIFY(writeFile(path(QStringLiteral("top.hex")), intelHexOf({ { 0xFFFFFF00, boot.left(256) } })));
}

QStringList RegionsTest::withPaths(const QStringList &arguments) const
{
    QStringList result;
    // An argument counts as a file name if it has a dot, does not begin with "0x" and holds no
    // "..". So "app.bin@0x400" gets the folder in front and keeps its suffix, while "1K..3K",
    // "20M" and "--crop" pass through. A number written with a single dot would be taken for a
    // file.
    for (const QString &argument : arguments)
        result.append(argument.contains(QLatin1Char('.')) && !argument.startsWith(QLatin1String("0x"))
                              && !argument.contains(QLatin1String(".."))
                      ? path(argument)
                      : argument);
    return result;
}

void RegionsTest::farRegionsWarn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("warning"); // after "quorvel-cli: warning: "; empty for none

    QTest::newRow("bootloader and application in one flash") << QStringList { "boot.hex", "app.hex" } << "";
    QTest::newRow("a configuration word far above the code")
            << QStringList { "config.hex" }
            << "config.hex: 17.0 MiB of fill between 0x08001000 and 0x09100000; --exclude or --crop drops a far region";
    // The offset counts from the base, which boot.hex sets to 0x08000000, so the image lands at
    // 0x09100000. The gap is 0x10FF000 bytes, 4 KiB short of 17 MiB, and is printed as 17.0.
    QTest::newRow("an address typed as an offset")
            << QStringList { "boot.hex", "app.bin@0x01100000" }
            << "app.bin: 17.0 MiB of fill between 0x08001000 and 0x09100000; --exclude or --crop drops a far region";
    // boot.bin ends at 0x1000 and the application starts at 0xF01000: 0xF00000 bytes between them,
    // exactly 15 MiB, and still no warning.
    QTest::newRow("a gap of 15 MiB") << QStringList { "boot.bin", "app.bin@0xF01000" } << "";
    // Almost 20 MiB of fill, but after the last image and asked for, not between two images.
    QTest::newRow("padding never warns") << QStringList { "boot.bin", "--pad-to", "20M" } << "";
    // With the far word gone nothing lies beyond the code, so there is no gap left to warn about.
    QTest::newRow("the far word excluded") << QStringList { "config.hex", "--exclude", "0x09000000..0x0A000000" } << "";
}

void RegionsTest::farRegionsWarn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, warning);
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path("out.bin"), "-q" });
    QCOMPARE(run.status, 0);
    // The expected text begins with the name of the input, so path() can put the folder in front
    // of the whole message.
    const QString expected = warning.isEmpty() ? QString()
                                               : QStringLiteral("quorvel-cli: warning: ") + path(warning) + '\n';
    // Standard error is compared whole, so a second warning would fail as well. It also shows that
    // -q does not silence warnings.
    QCOMPARE(QString::fromUtf8(run.err), expected);
}

void RegionsTest::cropAndExclude_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("expected"); // the bytes of OUT, decoded when it is text
    QTest::addColumn<quint32>("firstAddress"); // of a hex OUT

    const QByteArray boot = readFile(path(QStringLiteral("boot.bin")));
    const QByteArray app = pattern(2048, 2);
    // The crop keeps 1K..3K, which becomes 2048 bytes from the start of the output. The excluded
    // 1536..1792 then lies at 1536 - 1024 = 512 and is 256 bytes long, filled with 0xFF.
    QByteArray holed = boot.mid(1024, 2048);
    holed.replace(512, 256, QByteArray(256, '\xFF'));
    QTest::newRow("raw: crop the middle, exclude inside it")
            << QStringList { "boot.bin", "--crop", "1K..3K", "--exclude", "1536..1792", "--no-header" }
            << "out.bin" << holed << 0u;
    // HI is not part of a range. Only the code below 0x08010000 stays, and the 17 MiB of fill go
    // together with the word.
    QTest::newRow("hex: crop drops the far word")
            << QStringList { "config.hex", "--crop", "0x08000000..0x08010000", "--no-header" } << "out.bin" << boot << 0u;
    // FIRST loses its first KiB: the base follows, and the image after it follows it.
    QTest::newRow("hex FIRST cropped at its head, raw IMAGE after it")
            << QStringList { "boot.hex", "app.bin", "--exclude", "0..0x08000400", "--no-header" } << "out.hex"
            << boot.mid(1024) + app << 0x08000400u;
    // The end 0x100000000 does not fit in 32 bits, yet it has to be accepted as one past the last
    // address. From 0xFFFFFF80 on, the last 128 of the 256 bytes remain.
    QTest::newRow("hex at the top: crop up to the end of the address space")
            << QStringList { "top.hex", "--crop", "0xFFFFFF80..0x100000000", "--no-header" } << "out.bin" << boot.mid(128, 128) << 0u;
    // The counterpart of the row above: the same range taken out leaves the first 128 bytes.
    QTest::newRow("hex at the top: exclude up to the end of the address space")
            << QStringList { "top.hex", "--exclude", "0xFFFFFF80..0x100000000", "--no-header" } << "out.bin" << boot.left(128) << 0u;
    // Several --crop options add up: a byte stays if one of them covers it. Bytes 16 to 31 lie in
    // neither range and are filled, so the output has 48 bytes.
    QTest::newRow("several crops, the gap between them filled")
            << QStringList { "boot.bin", "--crop", "0..16", "--crop", "32..48", "--no-header" } << "out.bin"
            << boot.left(16) + QByteArray(16, '\xFF') + boot.mid(32, 16) << 0u;
}

void RegionsTest::cropAndExclude()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QByteArray, expected);
    QFETCH(quint32, firstAddress);
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path(output), "-q" });
    QCOMPARE(run.status, 0);
    // A raw output is compared byte for byte as a file. A hex output is text, so it is decoded
    // first, and its addresses are checked separately.
    if (formatOfPath(output) == ImageFormat::Binary) {
        QCOMPARE(readFile(path(output)), expected);
        return;
    }
    QCOMPARE(bytesOf(path(output)), expected);
    // The file has to open with the record for the upper address half, 0x0800, followed by the
    // first 16 data bytes at the lower half: 0x08000400 gives 0x0400. As the upper half is fixed
    // here, a new hex row has to start within 0x0800xxxx.
    QVERIFY(readFile(path(output)).startsWith(intelRecord(4, 0, QByteArray::fromHex("0800"))
                                              + intelRecord(0, quint16(firstAddress), expected.left(16))));
}

void RegionsTest::cropRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("mentions");
    // app.bin has no offset and follows boot.bin at 4K, just where the crop ends, so nothing of it
    // is left. That is refused rather than dropped in silence.
    QTest::newRow("an input left empty") << QStringList { "boot.bin", "app.bin", "--crop", "0..4K" }
                                         << QByteArray("app.bin: --crop and --exclude leave nothing of it");
    QTest::newRow("a range upside down") << QStringList { "boot.bin", "--exclude", "2K..1K" }
                                         << QByteArray("invalid --exclude '2K..1K' (LO..HI with LO below HI");
    QTest::newRow("no range") << QStringList { "boot.bin", "--crop", "4K" } << QByteArray("invalid --crop '4K'");
    // One more than the highest HI allowed, 0x100000000.
    QTest::newRow("a range past the address space") << QStringList { "boot.bin", "--crop", "0..0x100000001" }
                                                    << QByteArray("HI at most 0x100000000");
}

void RegionsTest::cropRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, mentions);
    // A file already at the output path shows whether a refused merge touches it.
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path("out.bin") });
    QCOMPARE(run.status, 2);
    // Only a part of the message is looked for, because the full text may hold the path of the
    // temporary folder.
    QVERIFY2(run.err.contains(mentions), run.err.constData());
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), QByteArray("previous image"));
}

// ESP-IDF's default partition table, as its single-app template has it.
const char EspIdfTable[] = "# Name,   Type, SubType, Offset,  Size, Flags\n"
                           "# Note: if you have increased the bootloader size, make sure to "
                           "update the offsets to avoid overlap\n"
                           "nvs,      data, nvs,     ,        0x6000,\n"
                           "phy_init, data, phy,     ,        0x1000,\n"
                           "factory,  app,  factory, ,        1M,\n";

// Tables from ESP-IDF's own tree, line for line.
// components/partition_table/partitions_singleapp_tee.csv
const char EspIdfTeeTable[]
        = "# Name,   Type, SubType, Offset,  Size, Flags\n"
          "# Note: if you have increased the bootloader size, make sure to update the offsets to "
          "avoid overlap\n"
          "tee,            app,   tee_0,       , 192K,\n"
          "secure_storage, data,  nvs,         , 64K,\n"
          "factory,        app,   factory,     , 1536K,\n"
          "nvs,            data,  nvs,         , 24K,\n"
          "phy_init,       data,  phy,         , 4K,\n";
// components/nvs_flash/test_apps/partitions_nvs_encr_keys_flash_enc.csv: a field after Flags.
const char EspIdfKeysTable[] = "# Name,   Type, SubType, Offset,  Size, Flags\n"
                               "nvs,        data, nvs,         ,  24K,\n"
                               "factory,    app,  factory,     ,  1M,\n"
                               "nvs_key,    data, nvs_keys,    ,  4K,   encrypted,\n"
                               "custom_nvs, data, nvs,         ,  24K,\n";
// examples/system/ota/partitions_ota/test/partitions_efuse_emul_3.csv: rows that the build
// places.
const char EspIdfBootloaderRows[]
        = "# Name,           Type,               SubType,   Offset,  Size,      Flags\n"
          "PrimaryBTLDR,     bootloader,         primary,   N/A,     N/A,\n"
          "PrimaryPrtTable,  partition_table,    primary,   N/A,     N/A,\n"
          "nvs,              data,               nvs,       ,        0x6000,\n"
          "nvs_key,          data,               nvs_keys,  ,        4K,\n"
          "storage,          data,               ,          ,        0x1000,    encrypted\n"
          "otadata,          data,               ota,       ,        0x2000,\n"
          "phy_init,         data,               phy,       ,        0x1000,\n"
          "emul_efuse,       data,               efuse,     ,        0x2000,\n"
          "ota_0,            app,                ota_0,     ,        0x1B0000,\n"
          "ota_1,            app,                ota_1,     ,        0x1B0000,\n"
          "RecoveryBTLDR,    bootloader,         recovery,  N/A,     N/A,\n";

void RegionsTest::layouts_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray boot = readFile(path(QStringLiteral("boot.bin")));
    const QByteArray app = pattern(2048, 2);
    // An empty offset continues where the region before it ends, so slot starts at 4096. Text
    // after "#" is a comment.
    QTest::newRow("two slots, the second right after the first")
            << QByteArray("boot, 0, 4K   # the bootloader\nslot, , 8K\n")
            << QStringList { "boot.bin", "app.bin@slot" } << expectedMergedImage({ boot, app }, { 0, 4096 });
    QTest::newRow("a first line that names the columns")
            << QByteArray("Name,Offset,Size\nboot, 0, 4K\nslot, , 8K\n")
            << QStringList { "boot.bin", "app.bin@slot" } << expectedMergedImage({ boot, app }, { 0, 4096 });
    // The hole from 0x1000 to 0x2000 belongs to no region and is filled in the output.
    QTest::newRow("FIRST@NAME where the region starts at the base")
            << QByteArray("boot, 0, 0x1000\nslot, 0x2000, 0x1000\n")
            << QStringList { "boot.bin@boot", "app.bin@slot" } << expectedMergedImage({ boot, app }, { 0, 0x2000 });
    // The empty offsets follow ESP-IDF: nvs at 0x9000, phy_init at 0xF000, factory at 0x10000.
    QTest::newRow("ESP-IDF's default table, a bootloader below it")
            << QByteArray(EspIdfTable) << QStringList { "boot.bin", "app.bin@factory" }
            << expectedMergedImage({ boot, app }, { 0, 0x10000 });
    // nvs covers 0x9000..0xF000 and the image takes 0x9800..0xA000, so it need not start where its
    // region starts.
    QTest::newRow("an image placed by offset inside a region")
            << QByteArray(EspIdfTable) << QStringList { "boot.bin", "app.bin@0x9800" }
            << expectedMergedImage({ boot, app }, { 0, 0x9800 });
    // app follows boot at 0x08004000, just where app.hex places itself. In the output that is
    // 0x4000, as offsets count from the base.
    QTest::newRow("a hex image inside a region by its own addresses")
            << QByteArray("boot, 0x08000000, 16K\napp, , 16K\n") << QStringList { "boot.hex", "app.hex" }
            << expectedMergedImage({ boot, app }, { 0, 0x4000 });
    // Unlike the data rows of the default table, a first row of type app starts at 0x10000 even
    // when its offset is empty.
    QTest::newRow("ESP-IDF: an app with an empty offset first, at 0x10000")
            << QByteArray(EspIdfTeeTable) << QStringList { "boot.bin", "app.bin@tee" }
            << expectedMergedImage({ boot, app }, { 0, 0x10000 });
    // The N/A offsets of the bootloader rows come from the two options. ota_0 starts at 0x20000
    // and is 0x1B0000 long, which puts ota_1 at 0x1D0000.
    QTest::newRow("ESP-IDF: FIRST in the primary bootloader's row")
            << QByteArray(EspIdfBootloaderRows)
            << QStringList { "boot.bin@PrimaryBTLDR", "app.bin@ota_1", "--primary-bootloader-offset", "0x0",
                             "--recovery-bootloader-offset", "0x3F0000" }
            << expectedMergedImage({ boot, app }, { 0, 0x1D0000 });
    // Neither the order nor the alignments of ESP-IDF hold here; hex takes K as in ESP-IDF.
    QTest::newRow("the plain form keeps its own rules")
            << QByteArray("slot, 0x1800, 0x2K\nlow, 0x1000, 16\n") << QStringList { "boot.bin", "app.bin@slot" }
            << expectedMergedImage({ boot, app }, { 0, 0x1800 });
    // Each name is looked up once, not against every region before it.
    QByteArray many("boot, 0, 4K\nslot, , 2K\n");
    // Regions of one byte each with empty offsets, so they line up after slot without overlapping.
    for (int i = 0; i < 100000; ++i)
        many += "r" + QByteArray::number(i) + ",,1\n";
    // The slot is 2K, just as long as the image, so an exact fit is accepted too.
    QTest::newRow("a table of a hundred thousand regions")
            << many << QStringList { "boot.bin", "app.bin@slot" }
            << expectedMergedImage({ boot, app }, { 0, 4096 });
}

void RegionsTest::layouts()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(path(QStringLiteral("layout.csv")), layout));
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments)
                           + QStringList { "--layout", path("layout.csv"), "-o", path("out.bin"), "-q" });
    // Standard error is shown on failure, as the status alone would not tell which line of the
    // layout was refused.
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), expected);
}

void RegionsTest::layoutRefusals_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // after "quorvel-cli: merge: ", the work folder as %1

    // boot covers 0x0..0x1000 and slot 0x1000..0x1400; the sums in the rows below rest on these
    // numbers.
    const QByteArray twoSlots("boot, 0, 4K\nslot, , 1K\n");
    // 2048 bytes into a region of 1024 leaves 1024 too many.
    QTest::newRow("an image overflows its region")
            << twoSlots << QStringList { "boot.bin", "app.bin@slot" }
            << "%1/app.bin: 0x800 (2048) bytes overflow region 'slot' at 0x1000 size 0x400 by 0x400 (1024)";
    // The image ends at 0x1200 + 0x800 = 0x1A00, the region at 0x1400, so 0x600 bytes run over.
    // The excess is counted from the end of the region, not from its size.
    QTest::newRow("an image by offset runs past the region it starts in")
            << twoSlots << QStringList { "boot.bin", "app.bin@0x1200" }
            << "%1/app.bin: 0x800 (2048) bytes overflow region 'slot' at 0x1000 size 0x400 by 0x600 (1536)";
    // boot.bin starts at 0, outside the region, and ends at 0x1000, beyond the region's start at
    // 0x800.
    QTest::newRow("an image reaches into a region from outside")
            << QByteArray("slot, 0x800, 4K\n") << QStringList { "boot.bin" }
            << "%1/boot.bin: bytes 0x0..0x1000 reach into region 'slot' at 0x800 size 0x1000; an image lies "
               "inside one region or outside them all";
    QTest::newRow("FIRST@NAME where the region does not start at the base")
            << twoSlots << QStringList { "boot.bin@slot" }
            << "%1/boot.bin@slot: FIRST starts at offset 0, the base 0x0, but region 'slot' at 0x1000 size "
               "0x400 does not; --base 0x1000 starts it there";
    // With no flash size given, the end of the last region, 0x1400, stands for it. The image ends
    // at 0x2800, which is 0x1400 too far.
    QTest::newRow("the flash ends with the last region")
            << twoSlots << QStringList { "boot.bin", "app.bin@0x2000" }
            << "%1/app.bin@0x2000: ends 0x1400 (5 KiB) bytes past the flash size 0x1400 (5 KiB)";
    QTest::newRow("a region that is not in the layout")
            << twoSlots << QStringList { "boot.bin", "app.bin@nothing" }
            << "%1/app.bin@nothing: --layout has no region 'nothing'; its regions: boot, slot";
    // Faults are collected and reported together, each with its own prefix. Region c continues
    // from the end of b and is sound; d lies inside both a and b but is reported once, against b.
    QTest::newRow("overlapping regions, each named with its line")
            << QByteArray("a, 0x1000, 0x1000\nb, 0x1800, 0x1000 # into a\nc, , 4K\nd, 0x1900, 16\n")
            << QStringList { "boot.bin" }
            << "%1/layout.csv:2: region 'b' at 0x1800 size 0x1000 overlaps region 'a' at 0x1000 size 0x1000 "
               "on line 1\nquorvel-cli: merge: %1/layout.csv:4: region 'd' at 0x1900 size 0x10 overlaps region "
               "'b' at 0x1800 size 0x1000 on line 2";
    QTest::newRow("a name given twice")
            << QByteArray("a, 0, 4K\n# spare\nb, , 1K\na, , 1K\n") << QStringList { "boot.bin" }
            << "%1/layout.csv:4: region 'a' is named on line 1 already";
    // Each fault finds its two regions without a search through all of them.
    QByteArray stacked("r0,0,1\n");
    QString stackedFaults;
    // Region number i stands on line i + 1, as r0 has the first line. The prefix of the first
    // fault is added by layoutRefusals(), so the loop puts one only before the later ones.
    for (int i = 1; i < 90000; ++i) {
        stacked += "r" + QByteArray::number(i) + ",0,1\n";
        if (i > 1)
            stackedFaults += QStringLiteral("\nquorvel-cli: merge: ");
        stackedFaults += "%1/layout.csv:" + QString::number(i + 1) + ": region 'r" + QString::number(i)
                + "' at 0x0 size 0x1 overlaps region 'r0' at 0x0 size 0x1 on line 1";
    }
    QTest::newRow("ninety thousand regions at one address")
            << stacked << QStringList { "boot.bin" } << stackedFaults;
    QTest::newRow("no offset on the first line")
            << QByteArray("# name, offset, size\nboot, , 4K\n") << QStringList { "boot.bin" }
            << "%1/layout.csv:2: the first region, 'boot', needs an offset";
    // Neither form has four columns, so the line is quoted whole instead of guessing which field
    // is too many.
    QTest::newRow("a line of four columns")
            << QByteArray("boot, 0, 4K\nslot, data, 0x1000, 4K\n") << QStringList { "boot.bin" }
            << "%1/layout.csv:2: 'slot, data, 0x1000, 4K' is neither 'name, offset, size' nor ESP-IDF's "
               "'Name, Type, SubType, Offset, Size, Flags'";
    QTest::newRow("a size that is no number")
            << QByteArray("boot, 0, 4Q\n") << QStringList { "boot.bin" }
            << "%1/layout.csv:1: invalid size '4Q' (above 0: decimal, 0x... or with K or M)";
    QTest::newRow("a name given twice")
            << QByteArray("boot, 0, 4K\nboot, , 4K\n") << QStringList { "boot.bin" }
            << "%1/layout.csv:2: region 'boot' is named on line 1 already";
}

void RegionsTest::layoutRefusals()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(writeFile(path(QStringLiteral("layout.csv")), layout));
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments)
                           + QStringList { "--layout", path("layout.csv"), "-o", path("out.bin"), "-q" });
    QCOMPARE(run.status, 2);
    // arg() fills in every %1 of the message, so a row with several faults needs the folder only
    // once. The whole of standard error has to match.
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("quorvel-cli: merge: ") + message.arg(work->path()) + '\n');
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), QByteArray("previous image"));
}

void RegionsTest::layoutCheck()
{
    QVERIFY(writeFile(path(QStringLiteral("partitions.csv")), EspIdfTable));
    // No -o is given: with --check the merge is only worked out and reported.
    const QStringList merge { "merge", path("boot.bin"), path("app.bin") + "@factory", "--layout",
                              path("partitions.csv"), "--check" };
    const Run run = runCli(merge);
    QCOMPARE(run.status, 0);
    // The total of 67584 bytes is the length of the merged image with its fill: 0x10000 + 2048.
    // boot.bin lies below the first region, which is allowed, and gets a line of its own.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("region 'nvs' 0x00009000..0x0000F000 (24576 bytes): empty; 24576 bytes free\n"
                            "region 'phy_init' 0x0000F000..0x00010000 (4096 bytes): empty; 4096 bytes free\n"
                            "region 'factory' 0x00010000..0x00110000 (1048576 bytes): %1/app.bin; "
                            "1046528 bytes free\n"
                            "image %1/boot.bin 0x00000000..0x00001000 (4096 bytes), outside the regions\n"
                            "OK: 2 images, 67584 bytes; nothing written\n")
                     .arg(work->path()));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));

    const Run json = runCli(merge + QStringList { "--json" });
    QCOMPARE(json.status, 0);
    const QJsonArray regions = QJsonDocument::fromJson(json.out).object().value("regions").toArray();
    QCOMPARE(regions.size(), 3);
    // The report keeps the order of the table, so factory is the third entry. The second number of
    // its range is the first address after the region.
    const QJsonObject factory = regions[2].toObject();
    QCOMPARE(factory.value("name").toString(), QStringLiteral("factory"));
    QCOMPARE(factory.value("type").toString(), QStringLiteral("app"));
    QCOMPARE(factory.value("range").toArray(), QJsonArray({ "0x00010000", "0x00110000" }));
    QCOMPARE(factory.value("images").toArray(), QJsonArray({ path("app.bin") }));
    QCOMPARE(factory.value("free").toInt(), 1048576 - 2048);

    // A check refuses what the merge would refuse, and writes nothing either way.
    QVERIFY(writeFile(path(QStringLiteral("big.bin")), pattern(0x100001, 3)));
    const Run refused = runCli({ "merge", path("boot.bin"), path("big.bin") + "@factory", "--layout",
                                 path("partitions.csv"), "--check" });
    QCOMPARE(refused.status, 2);
    QVERIFY(refused.err.contains("bytes overflow region 'factory' at 0x10000 size 0x100000 by 0x1 (1)"));
}

void RegionsTest::espIdfTables_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("regions"); // name, start and end, as the JSON report has them

    // 192K from 0x10000 ends at 0x40000, and each later row starts at the end of the one before;
    // these ends happen to suit the alignment of the next row.
    QTest::newRow("an app first, at 0x10000, not at 0x9000")
            << QByteArray(EspIdfTeeTable) << QStringList {}
            << QStringList { "tee 0x00010000 0x00040000", "secure_storage 0x00040000 0x00050000",
                             "factory 0x00050000 0x001D0000", "nvs 0x001D0000 0x001D6000",
                             "phy_init 0x001D6000 0x001D7000" };
    // nvs ends at 0xF000, but the app after it has to start at a multiple of 0x10000 and moves up
    // to 0x10000. nvs_key, being data, follows factory directly.
    QTest::newRow("a field after Flags")
            << QByteArray(EspIdfKeysTable) << QStringList {}
            << QStringList { "nvs 0x00009000 0x0000F000", "factory 0x00010000 0x00110000",
                             "nvs_key 0x00110000 0x00111000", "custom_nvs 0x00111000 0x00117000" };
    // The bootloader runs from its offset up to the table; the recovery one is as long.
    const QStringList emulated { "0x00009000 0x0000F000", "0x0000F000 0x00010000", "0x00010000 0x00011000",
                                 "0x00011000 0x00013000", "0x00013000 0x00014000", "0x00014000 0x00016000",
                                 "0x00020000 0x001D0000", "0x001D0000 0x00380000" };
    // Paired by index with the ranges above, so both lists need the same length. ota_0 shows the
    // alignment again: the row before it ends at 0x16000, yet it starts at 0x20000.
    const QStringList names { "nvs", "nvs_key", "storage", "otadata", "phy_init", "emul_efuse", "ota_0", "ota_1" };
    QStringList placed { "PrimaryBTLDR 0x00000000 0x00008000", "PrimaryPrtTable 0x00008000 0x00009000" };
    for (int i = 0; i < names.size(); ++i)
        placed.append(names[i] + ' ' + emulated[i]);
    // The primary bootloader fills the room from 0 to the table at 0x8000. The recovery one takes
    // over that length, so it ends at 0x3F0000 + 0x8000 = 0x3F8000.
    QTest::newRow("bootloader and partition_table rows")
            << QByteArray(EspIdfBootloaderRows)
            << QStringList { "--primary-bootloader-offset", "0", "--recovery-bootloader-offset", "0x3F0000" }
            << placed + QStringList { "RecoveryBTLDR 0x003F0000 0x003F8000" };
    // ESP32's bootloader at 0x1000, the table moved to 0x10000 and everything after it.
    QTest::newRow("the partition table moved")
            << QByteArray(EspIdfBootloaderRows)
            << QStringList { "--primary-bootloader-offset", "0x1000", "--recovery-bootloader-offset",
                             "0x3F0000", "--partition-table-offset", "0x10000" }
            << QStringList { "PrimaryBTLDR 0x00001000 0x00010000", "PrimaryPrtTable 0x00010000 0x00011000",
                             "nvs 0x00011000 0x00017000", "nvs_key 0x00017000 0x00018000",
                             "storage 0x00018000 0x00019000", "otadata 0x00019000 0x0001B000",
                             "phy_init 0x0001B000 0x0001C000", "emul_efuse 0x0001C000 0x0001E000",
                             "ota_0 0x00020000 0x001D0000", "ota_1 0x001D0000 0x00380000",
                             "RecoveryBTLDR 0x003F0000 0x003FF000" };
    // The first two lines are ESP-IDF's own test of a negative size.
    QTest::newRow("a negative size, and K on hexadecimal")
            << QByteArray("# Name, Type, Subtype, Offset, Size\n"
                          "first, app, factory, 0x10000, -2M\n"
                          "second, data, 0x15,         ,  1M\n"
                          "third, data, fat, , 0x400K\n")
            << QStringList {}
            << QStringList { "first 0x00010000 0x00200000", "second 0x00200000 0x00300000",
                             "third 0x00300000 0x00400000" };
}

void RegionsTest::espIdfTables()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, options);
    QFETCH(QStringList, regions);
    QVERIFY(writeFile(path(QStringLiteral("partitions.csv")), layout));
    // The positions are read from the JSON report of a check, so no output is written. boot.bin is
    // there because merge needs an input; it must fit the layout of every row.
    const Run run = runCli(QStringList { "merge", path("boot.bin"), "--layout", path("partitions.csv"),
                                         "--check", "--json" } + options);
    QVERIFY2(run.status == 0, run.err.constData());
    QStringList reported;
    for (const QJsonValue &region : QJsonDocument::fromJson(run.out).object().value("regions").toArray()) {
        const QJsonArray range = region.toObject().value("range").toArray();
        // Joined as "name start end". The comparison also covers the order of the regions and
        // their number.
        reported.append(region.toObject().value("name").toString() + ' ' + range[0].toString() + ' '
                        + range[1].toString());
    }
    QCOMPARE(reported, regions);
}

void RegionsTest::espIdfRefusals_data()
{
    QTest::addColumn<QByteArray>("layout"); // empty: no --layout
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // after "quorvel-cli: merge: ", the layout's path as %1

    QTest::newRow("the primary bootloader's offset not given")
            << QByteArray(EspIdfBootloaderRows) << QStringList {}
            << "%1:2: region 'PrimaryBTLDR' is a bootloader row, which lies at or runs up from the primary "
               "bootloader: give its address with --primary-bootloader-offset ADDR";
    QTest::newRow("the recovery bootloader's offset not given")
            << QByteArray(EspIdfBootloaderRows) << QStringList { "--primary-bootloader-offset", "0" }
            << "%1:12: region 'RecoveryBTLDR' is the recovery bootloader: give its address with "
               "--recovery-bootloader-offset ADDR";
    // The bootloader would run from 0x8000 up to the table at the same address, which leaves a
    // length of 0.
    QTest::newRow("a bootloader at the partition table")
            << QByteArray(EspIdfBootloaderRows)
            << QStringList { "--primary-bootloader-offset", "0x8000", "--recovery-bootloader-offset", "0x3F0000" }
            << "%1:2: region 'PrimaryBTLDR' is a bootloader row, as long as the room from "
               "--primary-bootloader-offset up to the partition table at 0x8000, and there is none";
    QTest::newRow("a bootloader's offset without a layout")
            << QByteArray() << QStringList { "--primary-bootloader-offset", "0x1000" }
            << "--primary-bootloader-offset needs --layout, an ESP-IDF partition table";
    // Flags are split at ":" and judged one by one: "encrypted" is known, so only "secure" is
    // named.
    QTest::newRow("an unknown flag")
            << QByteArray("nvs_key, data, nvs_keys, , 4K, encrypted:secure,\n") << QStringList {}
            << "%1:1: unknown flag 'secure' (ESP-IDF's flags are encrypted and readonly, joined by ':')";
    // 0x18000 is a multiple of 0x1000 and would do for data, but an app needs a multiple of
    // 0x10000.
    QTest::newRow("an app offset off 0x10000")
            << QByteArray("factory, app, factory, 0x18000, 1M,\n") << QStringList {}
            << "%1:1: region 'factory' at 0x18000 size 0x100000: ESP-IDF puts a region of type 'app' at a "
               "multiple of 0x10000";
    QTest::newRow("a data offset off 0x1000")
            << QByteArray("nvs, data, nvs, 0x9800, 0x6000,\n") << QStringList {}
            << "%1:1: region 'nvs' at 0x9800 size 0x6000: ESP-IDF puts a region of type 'data' at a "
               "multiple of 0x1000";
    QTest::newRow("an app size off 0x1000")
            << QByteArray("factory, app, factory, 0x10000, 0x100800,\n") << QStringList {}
            << "%1:1: region 'factory' at 0x10000 size 0x100800: ESP-IDF needs the size of an app region "
               "to be a multiple of 0x1000";
    // storage ends at 0x310000 + 0x10000 = 0x320000. The two regions do not overlap; only their
    // order is refused, which the plain form of a layout accepts.
    QTest::newRow("rows out of address order, apart")
            << QByteArray("# Name, Type, SubType, Offset, Size, Flags\n"
                          "storage, data, spiffs, 0x310000, 64K,\n"
                          "nvs, data, nvs, 0x9000, 24K,\n")
            << QStringList {}
            << "%1:3: region 'nvs' at 0x9000 size 0x6000 starts below 0x320000, the end of region "
               "'storage' on line 2: ESP-IDF needs the rows in the order of their addresses";
    // The table itself takes 0x1000 bytes, so with its start moved to 0x10000 the first free
    // address is 0x11000.
    QTest::newRow("a region below the moved partition table")
            << QByteArray("nvs,      data, nvs,     0x9000,  0x6000,\n") << QStringList { "--partition-table-offset", "0x10000" }
            << "%1:1: region 'nvs' at 0x9000 size 0x6000 starts below 0x11000, the end of the partition "
               "table (--partition-table-offset moves it)";
    // A negative size gives the address where the region ends: -2M means up to 0x200000. From
    // 0x10000 that leaves a valid region, from 0x300000 it does not.
    QTest::newRow("a negative size that ends before the offset")
            << QByteArray("first, app, factory, 0x300000, -2M\n") << QStringList {}
            << "%1:1: size '-2M' ends the region at 0x200000, which is not above its offset";
}

void RegionsTest::espIdfRefusals()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QString table = path(QStringLiteral("partitions.csv"));
    QVERIFY(writeFile(table, layout));
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    // An empty layout leaves the option out altogether, for the row that tests an offset option
    // without --layout.
    const QStringList layoutOption = layout.isEmpty() ? QStringList {} : QStringList { "--layout", table };
    const Run run = runCli(QStringList { "merge", path("boot.bin"), "-o", path("out.bin"), "-q" } + layoutOption
                           + options);
    QCOMPARE(run.status, 2);
    // Here %1 is the path of the table, not of the folder as in layoutRefusals().
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("quorvel-cli: merge: ") + message.replace("%1", table) + '\n');
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), QByteArray("previous image"));
}

void RegionsTest::overlaps_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected"); // OUT without a header block; empty when refused
    QTest::addColumn<QString>("message"); // the start of standard error after "quorvel-cli: "

    const QByteArray boot = readFile(path(QStringLiteral("boot.bin")));
    const QByteArray app = pattern(2048, 2);
    // The application's bytes from 0x08002000; a configuration word at 0x08003000 is in both hex files.
    const QByteArray application = pattern(8192, 4);
    // The bootloader, fill from 0x1000 to 0x2000, then the application from 0x2000. The shared
    // word at 0x3000 is already part of the application's bytes.
    const QByteArray both = boot + QByteArray(4096, '\xFF') + application;
    // The order matters: ap.hex comes second and is the later image, whose bytes win under
    // replace.
    const QStringList hexes { "bl.hex", "ap.hex", "--no-header" };
    const QStringList changed { "blchanged.hex", "ap.hex", "--no-header" };
    // The range printed for bl.hex runs from its first byte to its last, 0x08003004, and includes
    // the gap before the configuration word.
    QTest::newRow("error: a shared configuration word is refused")
            << hexes << 2 << QByteArray() << "merge: %1/ap.hex (0x08002000..0x08004000) overlaps %1/bl.hex (0x08000000..0x08003004); "
               "--overlap identical or replace merges what both supply";
    QTest::newRow("identical: an equal configuration word is accepted")
            << (hexes + QStringList { "--overlap", "identical" }) << 0 << both << "";
    // Only the second byte of the word is changed, so the first difference is at 0x08003001 and
    // not at the start of the word.
    QTest::newRow("identical: a different word is refused at its address")
            << (changed + QStringList { "--overlap", "identical" }) << 2 << QByteArray()
            << "merge: %1/ap.hex (0x08002000..0x08004000) differs from %1/blchanged.hex (0x08000000..0x08003004) at 0x08003001, "
               "where both supply bytes";
    // The application's word wins over the changed one, so the output equals that of two files
    // that agree.
    QTest::newRow("replace: the later word wins, with a warning")
            << (changed + QStringList { "--overlap", "replace" }) << 0 << both
            << "warning: %1/ap.hex replaces %1/blchanged.hex at 0x08003000..0x08003004 (4 bytes)";
    // The application covers 0x400..0xC00, and the bootloader goes on behind it from 0xC00.
    QTest::newRow("replace: a raw image inside another splits it")
            << QStringList { "boot.bin", "app.bin@0x400", "--no-header", "--overlap", "replace" } << 0
            << boot.left(0x400) + app + boot.mid(0xC00)
            << "warning: %1/app.bin replaces %1/boot.bin at 0x00000400..0x00000C00 (2048 bytes)";
    QTest::newRow("identical: a raw copy of a part lies over it")
            << QStringList { "boot.bin", "middle.bin@1024", "--overlap", "identical", "--no-header" } << 0 << boot
            << "";
    // One hex file whose second record writes four bytes of the first one's again.
    const QByteArray record = pattern(16, 8);
    // Byte 5 of the first record is the second byte of the one that overwrites addresses 4 to 7.
    // The same change with 0x33 is made in overlaps() when it writes againchanged.hex; the two
    // have to stay alike.
    QByteArray replaced = record;
    replaced[5] = char(replaced[5] ^ 0x33);
    QTest::newRow("one input: a record written again is refused by default")
            << QStringList { "again.hex", "--no-header" } << 2 << QByteArray()
            << "merge: %1/again.hex: line 2: writes address 0x00000004, which an earlier record wrote";
    QTest::newRow("one input: identical accepts a record written again with the same bytes")
            << QStringList { "again.hex", "--no-header", "--overlap", "identical" } << 0 << record << "";
    QTest::newRow("one input: identical refuses another byte")
            << QStringList { "againchanged.hex", "--no-header", "--overlap", "identical" } << 2 << QByteArray()
            << "merge: %1/againchanged.hex: line 2: a record from here on writes address 0x00000005 again, "
               "with another byte";
    // The warning covers all four bytes that were written again, although only the one at address
    // 5 differs.
    QTest::newRow("one input: replace lets the later record win, with a warning")
            << QStringList { "againchanged.hex", "--no-header", "--overlap", "replace" } << 0 << replaced
            << "warning: %1/againchanged.hex: later records replace what earlier ones wrote at "
               "0x00000004..0x00000008 (4 bytes)";
    // Thousands of records that write one address again, or one byte in every two of a block:
    // each is compared with what the later records left, not with every one of them.
    QTest::newRow("one input: identical accepts thousands of records of one address")
            << QStringList { "same.hex", "--no-header", "--overlap", "identical" } << 0
            << QByteArray(1, '\x5A') << "";
    QTest::newRow("one input: identical names the last of thousands that differs")
            << QStringList { "samelast.hex", "--no-header", "--overlap", "identical" } << 2
            << QByteArray()
            << "merge: %1/samelast.hex: line 3001: a record from here on writes address 0x00000000 "
               "again, with another byte";
    QByteArray oddReplaced(0x10000, '\x55');
    for (int address = 1; address < oddReplaced.size(); address += 2)
        oddReplaced[address] = '\xAA';
    // Each replaced byte is a range of its own, as the even bytes between them stay. The expected
    // text covers the first range only, since the test compares just the start of the message.
    QTest::newRow("one input: replace takes a block's odd bytes from thousands of records")
            << QStringList { "odd.hex", "--no-header", "--overlap", "replace" } << 0 << oddReplaced
            << "warning: %1/odd.hex: later records replace what earlier ones wrote at "
               "0x00000001..0x00000002 (1 byte)";
    // Without --no-header the output carries a header block, and replace does not allow an image
    // to start inside it.
    QTest::newRow("replace keeps the header block rules")
            << QStringList { "boot.bin", "app.bin@0x100", "--overlap", "replace" } << 2 << QByteArray()
            << "merge: %1/app.bin@0x100: starts inside the header block";
}

void RegionsTest::overlaps()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);
    const QByteArray boot = readFile(path(QStringLiteral("boot.bin")));
    const QByteArray application = pattern(8192, 4);
    // The inputs are built from the same patterns as the expected bytes in overlaps_data(). A seed
    // or size changed in one place has to be changed in the other.
    QVERIFY(writeFile(path(QStringLiteral("middle.bin")), boot.mid(1024, 1024)));
    QVERIFY(writeFile(path(QStringLiteral("ap.hex")), intelHexOf({ { 0x08002000, application } })));
    // The word at 0x08003000 is cut from the application at 0x1000, because the application starts
    // at 0x08002000; both files therefore agree on it.
    QVERIFY(writeFile(path(QStringLiteral("bl.hex")),
                      intelHexOf({ { 0x08000000, boot }, { 0x08003000, application.mid(0x1000, 4) } })));
    QByteArray changedWord = application.mid(0x1000, 4);
    // An exclusive or with a value other than 0 is sure to change the byte, whatever the pattern
    // holds there.
    changedWord[1] = char(changedWord[1] ^ 0x5A);
    QVERIFY(writeFile(path(QStringLiteral("blchanged.hex")),
                      intelHexOf({ { 0x08000000, boot }, { 0x08003000, changedWord } })));
    const QByteArray record = pattern(16, 8);
    QByteArray replaced = record.mid(4, 4);
    replaced[1] = char(replaced[1] ^ 0x33);
    QVERIFY(writeFile(path(QStringLiteral("again.hex")),
                      intelRecord(0, 0, record) + intelRecord(0, 4, record.mid(4, 4)) + ":00000001FF\n"));
    QVERIFY(writeFile(path(QStringLiteral("againchanged.hex")),
                      intelRecord(0, 0, record) + intelRecord(0, 4, replaced) + ":00000001FF\n"));
    const QByteArray same = intelRecord(0, 0, QByteArray(1, '\x5A')).repeated(3000);
    QVERIFY(writeFile(path(QStringLiteral("same.hex")), same + ":00000001FF\n"));
    QVERIFY(writeFile(path(QStringLiteral("samelast.hex")),
                      same + intelRecord(0, 0, QByteArray(1, '\x5B')) + ":00000001FF\n"));
    QByteArray odd;
    // 512 records of 128 bytes fill the block of 0x10000 bytes once.
    for (int address = 0; address < 0x10000; address += 128)
        odd += intelRecord(0, quint16(address), QByteArray(128, '\x55'));
    // One-byte records for the 32768 odd addresses, from the top down, so that the later records
    // do not arrive in the order of their addresses.
    for (int address = 0xFFFF; address > 0; address -= 2)
        odd += intelRecord(0, quint16(address), QByteArray(1, '\xAA'));
    QVERIFY(writeFile(path(QStringLiteral("odd.hex")), odd + ":00000001FF\n"));
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path("out.bin"), "-q" });
    QCOMPARE(run.status, status);
    // A row without a message asks for an empty standard error. The others compare only its start,
    // so more text may follow.
    if (message.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.startsWith(("quorvel-cli: " + message.arg(work->path())).toUtf8()), run.err.constData());
    // A refused merge has to leave the earlier file as it was, under each of the overlap modes.
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), status == 0 ? expected : QByteArray("previous image"));
}

// Under replace, the report gives each image only the bytes it still supplies.
void RegionsTest::replacedBytesLeaveTheReport()
{
    const Run run = runCli({ "merge", path("boot.bin"), path("app.bin") + "@0x400", "--no-header",
                             "--overlap", "replace", "-o", path("out.bin"), "--json" });
    QCOMPARE(run.status, 0);
    const QJsonArray images = QJsonDocument::fromJson(run.out).object().value("images").toArray();
    QCOMPARE(images.size(), 2);
    // The application takes the middle of boot.bin, so what boot.bin still supplies falls into two
    // ranges, one before 0x400 and one from 0xC00.
    QCOMPARE(images[0].toObject().value("ranges").toArray(),
             QJsonArray({ QJsonArray { "0x00000000", "0x00000400" }, QJsonArray { "0x00000C00", "0x00001000" } }));
    QCOMPARE(images[1].toObject().value("ranges").toArray(), QJsonArray({ QJsonArray { "0x00000400", "0x00000C00" } }));
}

QTEST_GUILESS_MAIN(RegionsTest)
#include "tst_regions.moc"
