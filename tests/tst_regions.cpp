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

private:
    QString path(const QString &name) const { return work->filePath(name); }
    QStringList withPaths(const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> work;
};

void RegionsTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    // FIRST-like inputs with an erased header area, so that no header warning mixes in.
    QByteArray boot = pattern(4096, 1);
    boot.replace(372, 12, QByteArray(12, '\xFF'));
    QVERIFY(writeFile(path(QStringLiteral("boot.bin")), boot));
    QVERIFY(writeFile(path(QStringLiteral("boot.hex")), intelHexOf({ { 0x08000000, boot } })));
    QVERIFY(writeFile(path(QStringLiteral("app.bin")), pattern(2048, 2)));
    QVERIFY(writeFile(path(QStringLiteral("app.hex")), intelHexOf({ { 0x08004000, pattern(2048, 2) } })));
    // A bootloader with a configuration word 17 MiB above its code.
    QVERIFY(writeFile(path(QStringLiteral("config.hex")),
                      intelHexOf({ { 0x08000000, boot }, { 0x09100000, QByteArray("\x01\x02\x03\x04", 4) } })));
}

QStringList RegionsTest::withPaths(const QStringList &arguments) const
{
    QStringList result;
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
    QTest::newRow("an address typed as an offset")
            << QStringList { "boot.hex", "app.bin@0x01100000" }
            << "app.bin: 17.0 MiB of fill between 0x08001000 and 0x09100000; --exclude or --crop drops a far region";
    QTest::newRow("a gap of 15 MiB") << QStringList { "boot.bin", "app.bin@0xF01000" } << "";
    QTest::newRow("padding never warns") << QStringList { "boot.bin", "--pad-to", "20M" } << "";
    QTest::newRow("the far word excluded") << QStringList { "config.hex", "--exclude", "0x09000000..0x0A000000" } << "";
}

void RegionsTest::farRegionsWarn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, warning);
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path("out.bin"), "-q" });
    QCOMPARE(run.status, 0);
    const QString expected = warning.isEmpty() ? QString()
                                               : QStringLiteral("quorvel-cli: warning: ") + path(warning) + '\n';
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
    QByteArray holed = boot.mid(1024, 2048);
    holed.replace(512, 256, QByteArray(256, '\xFF'));
    QTest::newRow("raw: crop the middle, exclude inside it")
            << QStringList { "boot.bin", "--crop", "1K..3K", "--exclude", "1536..1792", "--no-header" }
            << "out.bin" << holed << 0u;
    QTest::newRow("hex: crop drops the far word")
            << QStringList { "config.hex", "--crop", "0x08000000..0x08010000", "--no-header" } << "out.bin" << boot << 0u;
    // FIRST loses its first KiB: the base follows, and the image after it follows it.
    QTest::newRow("hex FIRST cropped at its head, raw IMAGE after it")
            << QStringList { "boot.hex", "app.bin", "--exclude", "0..0x08000400", "--no-header" } << "out.hex"
            << boot.mid(1024) + app << 0x08000400u;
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
    if (formatOfPath(output) == ImageFormat::Binary) {
        QCOMPARE(readFile(path(output)), expected);
        return;
    }
    QCOMPARE(bytesOf(path(output)), expected);
    QVERIFY(readFile(path(output)).startsWith(intelRecord(4, 0, QByteArray::fromHex("0800"))
                                              + intelRecord(0, quint16(firstAddress), expected.left(16))));
}

void RegionsTest::cropRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("mentions");
    QTest::newRow("an input left empty") << QStringList { "boot.bin", "app.bin", "--crop", "0..4K" }
                                         << QByteArray("app.bin: --crop and --exclude leave nothing of it");
    QTest::newRow("a range upside down") << QStringList { "boot.bin", "--exclude", "2K..1K" }
                                         << QByteArray("invalid --exclude '2K..1K' (LO..HI with LO below HI");
    QTest::newRow("no range") << QStringList { "boot.bin", "--crop", "4K" } << QByteArray("invalid --crop '4K'");
}

void RegionsTest::cropRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, mentions);
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    const Run run = runCli(QStringList { "merge" } + withPaths(arguments) + QStringList { "-o", path("out.bin") });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(mentions), run.err.constData());
    QCOMPARE(readFile(path(QStringLiteral("out.bin"))), QByteArray("previous image"));
}

QTEST_GUILESS_MAIN(RegionsTest)
#include "tst_regions.moc"
