#include "io/inputfile.h"
#include "io/parallelwork.h"
#include "window/mainwindow.h"
#include "clirunner.h"
#include "dialogdriver.h"
#include "recordtext.h"
#include "checksumreference.h"
#include "testsupport.h"
#include "uf2blocks.h"
#include "windowactions.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QtTest>

#include <dlfcn.h>
#include <fcntl.h>

using namespace TestSupport;

// Fails the file calls of real merges one at a time, through the preloaded faultshim.c, and
// fills a real disk. Every merge must end with the exact image and listing, or with a failure
// that leaves every file as it was.
namespace {

using FaultArm = void (*)(const char *dir, const char *call, long at, const char *mode);
using FaultTally = long (*)();

// What a fault of one kind must lead to.
enum class Expect {
    // The call is continued or repeated: the exact result, whichever call it hits.
    Done,
    // Each faulted call gives the exact result or changes nothing, and at least one of them
    // fails the merge; others may pass unharmed (a read past the end, Qt's own second sync of
    // a file synced already).
    SomeFail,
    // As SomeFail, but none need fail the merge: close releases the descriptor whatever it
    // says, and Qt repeats neither an interrupted link nor an interrupted rename.
    Either
};

// The calls that move bytes: half of a transfer is continued, an interrupted one repeated.
bool movesBytes(const QString &call)
{
    static const QStringList transfers { "read", "write", "pread", "pwrite", "copy_file_range" };
    return transfers.contains(call);
}

Expect expectedOutcome(const QString &call, const QString &mode)
{
    // A kernel copy between two filesystems falls back to moving the bytes through the merge.
    if (mode == QLatin1String("half") || mode == QLatin1String("EXDEV"))
        return Expect::Done;
    if (mode == QLatin1String("EINTR"))
        return movesBytes(call) || call.endsWith(QLatin1String("sync")) ? Expect::Done
                                                                        : Expect::Either;
    return call == QLatin1String("close") ? Expect::Either : Expect::SomeFail;
}

// What a failed merge may leave: every file as it was; the new image beside the old listing,
// when the listing failed after the image's rename; or both new, when the sync of their
// directory failed after both renames.
enum class Left { Before, NewImage, NewFiles };

// The calls to fail out of count: each of a few, else the first, the last and a spread between,
// which keeps the campaign short.
QVector<long> callsToFail(long count)
{
    constexpr long Most = 8;
    QVector<long> calls;
    for (long i = 0; i < qMin(count, Most); ++i)
        calls.append(count <= Most ? i + 1 : 1 + i * (count - 1) / (Most - 1));
    return calls;
}

// Every file under dir, hidden ones too, with its bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), readFile(path));
    }
    return files;
}

QString listingOf(const QVector<QPair<qint64, qint64>> &images, const QStringList &paths)
{
    QString text;
    for (int i = 0; i < images.size(); ++i) {
        const bool last = i > 0 && i == images.size() - 1;
        text += addressLineOf(images[i].first, images[i].second) + paths[i]
                + (last ? QStringLiteral(".") : QStringLiteral("\n"));
    }
    return text;
}

// S-records as the merge writes them: its own name in the S0 header.
QByteArray mergedSRecords(const QVector<Segment> &segments)
{
    QByteArray text = sRecordsOf(segments);
    return text.replace(sRecord('0', 2, 0, "test"), sRecord('0', 2, 0, "quorvel"));
}

const QString ListingName = QStringLiteral("Vantrel_Flash-Addr.txt");

// A UF2 file of image at base: 256 bytes a block, the last filled with 0xFF.
QByteArray uf2Of(const QByteArray &image, quint32 base, quint32 family)
{
    const int blocks = (image.size() + 255) / 256;
    QByteArray file;
    for (int i = 0; i < blocks; ++i) {
        const QByteArray payload = image.mid(256 * i, 256).leftJustified(256, '\xFF');
        file += uf2Block(base + quint32(256 * i), payload, quint32(i), quint32(blocks), family);
    }
    return file;
}

// An image whose header block is erased, as a build leaves it, so that no warning is printed.
QByteArray erasedHeader(QByteArray image)
{
    image.replace(372, 12, QByteArray(12, '\xFF'));
    return image;
}

// One merge of the command line: its inputs, its arguments ("$/" for the directory) and the
// output and listing it must leave.
struct CliCase
{
    QString name;
    QMap<QString, QByteArray> inputs;
    QStringList arguments;
    QString output;
    QByteArray image;
    QString listing; // "$/" for the directory
    // OUT is a device like /dev/null, written in place: it cannot stay as it was, and keeps
    // nothing to compare, but the listing and the directory must.
    bool device = false;
};

// Makes dir the current directory for one scope.
class CurrentDirectory
{
public:
    explicit CurrentDirectory(const QString &dir) : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CurrentDirectory() { QDir::setCurrent(previous); }

private:
    const QString previous;
};

// One merge of the window: its two images, the offset typed, and the output and listing it must
// leave.
struct WindowCase
{
    QString name;
    QString first;
    QByteArray firstBytes;
    QString second;
    QByteArray secondBytes;
    QString offset;
    QString output;
    QByteArray image;
    QString listing; // "$/" for the directory
};

} // namespace

class FaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void window_data();
    void window();
    void fullDisk_data();
    void fullDisk();
    void interruptedInputClose();
    void inputChangedDuringTheMerge_data();
    void inputChangedDuringTheMerge();
    void threadThatCannotStart_data();
    void threadThatCannotStart();
    void overlapThatCannotBeRead_data();
    void overlapThatCannotBeRead();

private:
    QVector<CliCase> cliCases() const;
    void callsTable(const QStringList &errors);
    void checkOutcome(Expect expect, const QString &what, bool succeeded, Left left,
                      const QMap<QString, QByteArray> &before,
                      const QMap<QString, QByteArray> &written, const QString &dir);
    Run runFaulted(const CliCase &merge, const QString &dir, const QString &call, long at,
                   const QString &mode, long *tally, const QString &faultDir = QString());
    QVector<WindowCase> windowCases() const;
    QStringList windowMerge(MainWindow &window, DialogDriver &driver, const WindowCase &merge,
                            const QString &dir, const QString &call, long at, const QString &mode,
                            long *tally);

    FaultArm arm = nullptr;
    FaultTally tally = nullptr;
};

void FaultTest::initTestCase()
{
    arm = reinterpret_cast<FaultArm>(dlsym(RTLD_DEFAULT, "quorvelFaultArm"));
    tally = reinterpret_cast<FaultTally>(dlsym(RTLD_DEFAULT, "quorvelFaultTally"));
}

// One row per function and mode; each row fails every call of that function in every merge.
void FaultTest::callsTable(const QStringList &errors)
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("mode");
    const QStringList calls { "read",  "write",     "pread",     "pwrite", "copy_file_range",
                              "fsync", "fdatasync", "ftruncate", "linkat", "rename",
                              "close", "dirfsync" };
    for (const QString &call : calls) {
        for (const QString &mode : errors + QStringList { "half", "EINTR" }) {
            if (mode == QLatin1String("half") && !movesBytes(call))
                continue;
            QTest::newRow(qPrintable(call + QStringLiteral(", ") + mode)) << call << mode;
        }
    }
    QTest::newRow("copy_file_range, EXDEV") << QStringLiteral("copy_file_range") << "EXDEV";
}

QVector<CliCase> FaultTest::cliCases() const
{
    const QByteArray boot = erasedHeader(pattern(9000, 1));
    const QByteArray app = pattern(3000, 2);
    const QByteArray hexImage = erasedHeader(pattern(9000, 3));
    const QByteArray hexText = intelHexOf({ { 0x08000000, hexImage } });
    const QByteArray merged = expectedMergedImage({ boot, app }, { 0, 0x3000 });
    QByteArray storedCrc32(4, '\0');
    qToLittleEndian<quint32>(referenceChecksum(app, parametersOf(QStringLiteral("crc32"))),
                             storedCrc32.data());
    const QByteArray decoded = expectedMergedImage({ hexImage }, { 0 });
    const QVector<Segment> holed { { 0x1000, erasedHeader(pattern(1000, 4)) },
                                   { 0x1800, pattern(500, 5) } };
    const QByteArray holedImage
            = expectedMergedImage({ holed[0].bytes, holed[1].bytes }, { 0, 0x800 });
    const auto lines = [](const QVector<QPair<qint64, qint64>> &images, const QStringList &names) {
        QStringList paths;
        for (const QString &name : names)
            paths.append(QStringLiteral("$/") + name);
        return listingOf(images, paths);
    };
    return {
        { "raw to raw with a header",
          { { "boot.bin", boot }, { "app.bin", app } },
          { "$/boot.bin", "$/app.bin@0x3000", "-o", "$/out.bin" },
          "out.bin",
          merged,
          lines({ { 0, 9000 }, { 0x3000, 3000 } }, { "boot.bin", "app.bin" }) },
        // The stored value and the header go in after the kernel's copy, with calls of their own.
        { "raw to raw with a stored checksum",
          { { "boot.bin", boot }, { "app.bin", app } },
          { "$/boot.bin", "$/app.bin@0x3000", "-o", "$/out.bin", "--pad-to", "15292",
            "--checksum", "crc32:0x3000..15288@15288" },
          "out.bin",
          expectedMergedImage({ boot, app, storedCrc32 }, { 0, 0x3000, 0x3000 + 3000 }),
          lines({ { 0, 9000 }, { 0x3000, 3000 } }, { "boot.bin", "app.bin" }) },
        { "hex to hex",
          { { "app.hex", hexText } },
          { "$/app.hex", "-o", "$/out.hex" },
          "out.hex",
          intelHexOf({ { 0x08000000, decoded } }),
          lines({ { 0, 9000 } }, { "app.hex" }) },
        { "hex to bin",
          { { "app.hex", hexText } },
          { "$/app.hex", "-o", "$/out.bin" },
          "out.bin",
          decoded,
          lines({ { 0, 9000 } }, { "app.hex" }) },
        { "hex named .txt",
          { { "fw.txt", hexText } },
          { "$/fw.txt", "-o", "$/out.bin" },
          "out.bin",
          decoded,
          lines({ { 0, 9000 } }, { "fw.txt" }) },
        { "raw to S-records",
          { { "boot.bin", boot } },
          { "$/boot.bin", "-o", "$/out.srec" },
          "out.srec",
          mergedSRecords({ { 0, expectedMergedImage({ boot }, { 0 }) } }),
          lines({ { 0, 9000 } }, { "boot.bin" }) },
        { "raw to UF2",
          { { "boot.bin", boot } },
          { "$/boot.bin", "--base", "0x10000000", "--uf2-family", "rp2040", "-o", "$/out.uf2" },
          "out.uf2",
          uf2Of(expectedMergedImage({ boot }, { 0 }), 0x10000000, 0xe48bff56),
          lines({ { 0, 9000 } }, { "boot.bin" }) },
        { "sparse hex",
          { { "holed.hex", intelHexOf(holed) } },
          { "$/holed.hex", "--sparse", "-o", "$/out.hex" },
          "out.hex",
          intelHexOf({ { 0x1000, holedImage.left(1000) }, { 0x1800, holedImage.mid(0x800) } }),
          lines({ { 0, 0x800 + 500 } }, { "holed.hex" }) },
        { "raw to a device",
          { { "boot.bin", boot } },
          { "$/boot.bin", "-o", "$/flash", "--listing", "$/" + ListingName },
          "flash",
          {},
          lines({ { 0, 9000 } }, { "boot.bin" }),
          true },
    };
}

// The outcome of one faulted merge: the exact result, or everything as it was. Only a listing
// that failed after its image was renamed may leave the new image beside the old listing, and
// only a directory that could not be synced after both renames may leave both new.
void FaultTest::checkOutcome(Expect expect, const QString &what, bool succeeded, Left left,
                             const QMap<QString, QByteArray> &before,
                             const QMap<QString, QByteArray> &written, const QString &dir)
{
    const QMap<QString, QByteArray> after = snapshot(dir);
    QMap<QString, QByteArray> done = before;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        done.insert(it.key(), it.value());
    QMap<QString, QByteArray> imageOnly = done;
    imageOnly.insert(ListingName, before.value(ListingName));
    if (succeeded) {
        QVERIFY2(after == done, qPrintable(what + QStringLiteral(": not the exact result")));
    } else if (left == Left::NewFiles) {
        QVERIFY2(expect != Expect::Done, qPrintable(what + QStringLiteral(": failed")));
        QVERIFY2(after == done,
                 qPrintable(what + QStringLiteral(": not the new image and listing")));
    } else if (left == Left::NewImage) {
        QVERIFY2(expect != Expect::Done, qPrintable(what + QStringLiteral(": failed")));
        QVERIFY2(after == imageOnly,
                 qPrintable(what + QStringLiteral(": not the new image beside the old listing")));
    } else {
        QVERIFY2(expect != Expect::Done, qPrintable(what + QStringLiteral(": failed")));
        QVERIFY2(after == before, qPrintable(what + QStringLiteral(": changed the files")));
    }
}

// Writes files into dir, each under its name.
bool writeFiles(const QString &dir, const QMap<QString, QByteArray> &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!writeFile(dir + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

Run FaultTest::runFaulted(const CliCase &merge, const QString &dir, const QString &call, long at,
                          const QString &mode, long *counted, const QString &faultDir)
{
    QStringList arguments { "merge", "-q" };
    for (const QString &argument : merge.arguments)
        arguments.append(QString(argument).replace(QStringLiteral("$/"), dir + QLatin1Char('/')));
    const QString tallyFile = dir + QStringLiteral(".tally");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", QStringLiteral(QUORVEL_FAULT_SHIM));
    environment.insert("QUORVEL_FAULT_DIR", faultDir.isEmpty() ? dir : faultDir);
    environment.insert("QUORVEL_FAULT_CALL", call);
    environment.insert("QUORVEL_FAULT_AT", QString::number(at));
    environment.insert("QUORVEL_FAULT_MODE", mode);
    environment.insert("QUORVEL_FAULT_TALLY", tallyFile);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVEL_CLI), arguments);
    process.waitForFinished(30000);
    *counted = readFile(tallyFile).trimmed().toLong();
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             process.readAllStandardOutput(), process.readAllStandardError() };
}

void FaultTest::commandLine_data()
{
    callsTable({ "ENOSPC", "EIO" });
    // Counted whatever the directory: the threads that the merge starts.
    QTest::newRow("pthread_create, EAGAIN") << QStringLiteral("pthread_create") << "EAGAIN";
}

// Each merge of the command line is counted first, then run once for each call to fail.
void FaultTest::commandLine()
{
    QFETCH(QString, call);
    QFETCH(QString, mode);
    const Expect expect = expectedOutcome(call, mode);
    const QByteArray reason = mode == QLatin1String("EIO") ? "Input/output error"
            : mode == QLatin1String("ENOSPC")              ? "No space left on device"
            : mode == QLatin1String("EAGAIN")              ? "Resource temporarily unavailable"
                                                           : "";
    for (const CliCase &merge : cliCases()) {
        QTemporaryDir work;
        const QString dir = QFileInfo(work.path()).canonicalFilePath() + QStringLiteral("/m");
        QVERIFY(QDir().mkdir(dir));
        if (merge.device && !makeNullDevice(dir + QLatin1Char('/') + merge.output))
            continue; // mknod needs root
        QMap<QString, QByteArray> before = merge.inputs;
        before.insert(merge.output, merge.device ? QByteArray() : "previous image");
        before.insert(ListingName, "previous listing");
        QVERIFY(writeFiles(dir, before));
        const QMap<QString, QByteArray> written { { merge.output, merge.image },
                                                  { ListingName,
                                                    QString(merge.listing)
                                                            .replace(QStringLiteral("$/"),
                                                                     dir + QLatin1Char('/'))
                                                            .toUtf8() } };

        long count = 0;
        const Run plain = runFaulted(merge, dir, call, 0, mode, &count);
        QVERIFY2(plain.status == 0, plain.err.constData());
        checkOutcome(Expect::Done, merge.name, true, Left::Before, before, written, dir);
        bool someFailed = false;
        for (const long at : callsToFail(count)) {
            QVERIFY(writeFiles(dir, before));
            const QString what
                    = QStringLiteral("%1, call %2 of %3").arg(merge.name).arg(at).arg(count);
            long ignored = 0;
            const Run run = runFaulted(merge, dir, call, at, mode, &ignored);
            // One line naming the file that failed, and why.
            if (run.status != 0)
                QVERIFY2((run.status == 1 || run.status == 2)
                                 && run.err.startsWith("quorvel-cli: merge: " + dir.toUtf8())
                                 && run.err.count('\n') == 1 && run.err.contains(reason),
                         qPrintable(what + QStringLiteral(": ") + run.err));
            const Left left = run.err.contains("was written, but its listing") ? Left::NewImage
                    : run.err.contains("could not be synced: " + reason + "; it may not survive a power cut")
                    ? Left::NewFiles
                    : Left::Before;
            checkOutcome(expect, what, run.status == 0, left, before, written, dir);
            if (QTest::currentTestFailed())
                return;
            someFailed = someFailed || run.status != 0;
        }
        QVERIFY2(someFailed || count == 0 || expect != Expect::SomeFail,
                 qPrintable(merge.name + QStringLiteral(": no failed call failed the merge")));
        // Every merge renames into the directory, so it must sync it.
        QVERIFY2(count > 0 || call != QLatin1String("dirfsync"),
                 qPrintable(merge.name + QStringLiteral(": the directory was not synced")));
    }
}

// The window says the same for every error, so one of them stands for all.
void FaultTest::window_data()
{
    callsTable({ "EIO" });
}

// Starts the window's merge into output, with the calls of one function under dir counted from
// the click on; returns the notices it showed.
QStringList FaultTest::windowMerge(MainWindow &window, DialogDriver &driver,
                                   const WindowCase &merge, const QString &dir,
                                   const QString &call, long at, const QString &mode,
                                   long *counted)
{
    const int seen = driver.messages().size();
    // A merge that failed before the save dialog left its answer waiting.
    if (driver.pendingAnswers() == 0)
        driver.answerFile(dir + QLatin1Char('/') + merge.output);
    arm(qPrintable(dir), qPrintable(call), at, qPrintable(mode));
    clickButton(window, "pushButton_Merge");
    *counted = tally();
    arm("", "", 0, "");
    return driver.messages().mid(seen);
}

QVector<WindowCase> FaultTest::windowCases() const
{
    const QByteArray boot = pattern(9000, 1);
    const QByteArray app = pattern(3000, 2);
    const QByteArray hexImage = erasedHeader(pattern(9000, 3));
    const QByteArray merged = expectedMergedImage({ boot, app }, { 0, 0x3000 });
    const QByteArray fromHex = expectedMergedImage({ hexImage, app }, { 0, 0x3000 });
    const QString lines = listingOf({ { 0, 9000 }, { 0x3000, 3000 } }, { "$/first", "$/app.bin" });
    return {
        { "raw to raw", "boot.bin", boot, "app.bin", app, "0x3000", "out.bin", merged,
          QString(lines).replace(QStringLiteral("first"), QStringLiteral("boot.bin")) },
        { "hex and raw to hex", "app.hex", intelHexOf({ { 0x08000000, hexImage } }), "app.bin",
          app, "0x3000", "out.hex", intelHexOf({ { 0x08000000, fromHex } }),
          QString(lines).replace(QStringLiteral("first"), QStringLiteral("app.hex")) },
    };
}

// The window's merges, with the working copy, the scratch file, the output and the listing
// under the directory whose calls fail.
void FaultTest::window()
{
    if (!arm || !tally)
        QSKIP("the fault library is not preloaded (ctest preloads it)");
    QFETCH(QString, call);
    QFETCH(QString, mode);
    const Expect expect = expectedOutcome(call, mode);
    const QString complete = QStringLiteral("Message: The bin file merge is complete!");
    const QStringList failures { "Message: The bin file merge failed!",
                                 "Error: Read fail,please check the path!",
                                 QString::fromUtf8("Message: 打开文件失败") };
    for (const WindowCase &merge : windowCases()) {
        QTemporaryDir work;
        const QString dir = QFileInfo(work.path()).canonicalFilePath();
        QVERIFY(QDir(dir).mkdir(QStringLiteral("temp")));
        const QMap<QString, QByteArray> before { { merge.first, merge.firstBytes },
                                                 { merge.second, merge.secondBytes },
                                                 { merge.output, "previous image" },
                                                 { ListingName, "previous listing" } };
        QVERIFY(writeFiles(dir, before));
        const QMap<QString, QByteArray> written {
            { merge.output, merge.image },
            { ListingName,
              QString(merge.listing).replace(QStringLiteral("$/"), dir + QLatin1Char('/')).toUtf8() }
        };

        // The window keeps its scratch files in temp/ under the directory it starts in. One
        // window merges again after each failure, as a user would.
        const CurrentDirectory current(dir);
        MainWindow window;
        DialogDriver driver;
        selectImages(window, driver, dir + QLatin1Char('/') + merge.first,
                     dir + QLatin1Char('/') + merge.second);
        window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(merge.offset);
        long count = 0;
        QCOMPARE(windowMerge(window, driver, merge, dir, call, 0, mode, &count),
                 QStringList { complete });
        checkOutcome(Expect::Done, merge.name, true, Left::Before, before, written, dir);
        bool someFailed = false;
        for (const long at : callsToFail(count)) {
            QVERIFY(writeFiles(dir, before));
            const QString what
                    = QStringLiteral("%1, call %2 of %3").arg(merge.name).arg(at).arg(count);
            long ignored = 0;
            const QStringList messages
                    = windowMerge(window, driver, merge, dir, call, at, mode, &ignored);
            const bool succeeded = messages == QStringList { complete };
            QVERIFY2(succeeded || (messages.size() == 1 && failures.contains(messages.first())),
                     qPrintable(what + QStringLiteral(": ") + messages.join(QLatin1Char('|'))));
            // The window says the same for every failure: a directory's sync comes after both
            // renames, a listing's rename after the image's.
            const Left left = succeeded                   ? Left::Before
                    : call == QLatin1String("dirfsync")   ? Left::NewFiles
                    : readFile(dir + QLatin1Char('/') + merge.output) == merge.image ? Left::NewImage
                                                          : Left::Before;
            checkOutcome(expect, what, succeeded, left, before, written, dir);
            if (QTest::currentTestFailed())
                return;
            someFailed = someFailed || !succeeded;
        }
        QVERIFY2(someFailed || count == 0 || expect != Expect::SomeFail,
                 qPrintable(merge.name + QStringLiteral(": no failed call failed the merge")));
        // Every merge renames into the directory, so it must sync it.
        QVERIFY2(count > 0 || call != QLatin1String("dirfsync"),
                 qPrintable(merge.name + QStringLiteral(": the directory was not synced")));
    }
}

// How this machine lets a test mount a small disk of its own: a user namespace, or a mount
// namespace as root; empty where neither is permitted.
QStringList privateMountNamespace(const QString &mountPoint)
{
    const QStringList tries[]
            = { { "unshare", "--user", "--map-root-user", "--mount" }, { "unshare", "--mount" } };
    for (const QStringList &unshare : tries) {
        QProcess probe;
        probe.start(unshare.first(),
                    unshare.mid(1) + QStringList { "mount", "-t", "tmpfs", "tmpfs", mountPoint });
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return unshare;
    }
    return {};
}

// Mounts a small tmpfs at $1, puts an old output and listing there, fills it up to $6 bytes
// free and merges $4 into $5 there; then copies what the disk holds to $2 (the mount goes with
// the namespace) and exits with the merge's status.
const char FullDiskScript[] = R"(set -e
mount -t tmpfs -o size=256k tmpfs "$1"
printf 'previous image' > "$1/$5"
printf 'previous listing' > "$1/Vantrel_Flash-Addr.txt"
available=$(df -B1 --output=avail "$1" | tail -n 1)
head -c $((available - $6)) /dev/zero > "$1/fill"
set +e
"$3" merge "$4" -o "$1/$5" -q
status=$?
cp -a "$1/." "$2/"
exit $status
)";

void FaultTest::fullDisk_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("available"); // bytes left free on the disk

    // The whole image waits in the output's buffer until the last flush.
    const QByteArray small = intelHexOf({ { 0, erasedHeader(pattern(9000, 1)) } });
    QTest::newRow("a small hex to bin") << "app.hex" << small << "fw.bin" << qint64(4096);
    QTest::newRow("a large raw image")
            << "big.bin" << erasedHeader(pattern(1 << 20, 2)) << "fw.bin" << qint64(4096);
    // Room for the image alone: the listing, written first, takes a page of it.
    QTest::newRow("the image fits, but not with its listing")
            << "exact.bin" << erasedHeader(pattern(8192, 3)) << "fw.bin" << qint64(8192);
}

// A real disk that fills: the merge fails naming the output, and the old output and listing
// stay as they were, with nothing beside them.
void FaultTest::fullDisk()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, output);
    QFETCH(qint64, available);
    QTemporaryDir work;
    const QString disk = work.filePath(QStringLiteral("disk"));
    const QString copy = work.filePath(QStringLiteral("copy"));
    QVERIFY(QDir().mkdir(disk) && QDir().mkdir(copy));
    const QStringList unshare = privateMountNamespace(disk);
    if (unshare.isEmpty())
        QSKIP("neither a user namespace nor a mount namespace may be made here");
    QVERIFY(writeFile(work.filePath(input), bytes));

    QProcess merge;
    merge.start(unshare.first(),
                unshare.mid(1)
                        + QStringList { "sh", "-c", FullDiskScript, "sh", disk, copy,
                                        QStringLiteral(QUORVEL_CLI), work.filePath(input), output,
                                        QString::number(available) });
    QVERIFY(merge.waitForFinished(30000));
    const QByteArray err = merge.readAllStandardError();
    QCOMPARE(merge.exitCode(), 1);
    QVERIFY2(err.contains(output.toUtf8() + ": write failed: No space left on device"),
             err.constData());
    QCOMPARE(readFile(copy + QLatin1Char('/') + output), QByteArray("previous image"));
    QCOMPARE(readFile(copy + QStringLiteral("/Vantrel_Flash-Addr.txt")),
             QByteArray("previous listing"));
    QStringList left = QDir(copy).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QCOMPARE(left, QStringList({ "Vantrel_Flash-Addr.txt", "fill", output }));
}

void FaultTest::inputChangedDuringTheMerge_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    // Pieces of 512 KiB are encoded side by side.
    QTest::newRow("raw to Intel HEX, encoded in parallel")
            << QStringList { "$/in/boot.bin", "-o", "$/out.hex" } << "out.hex";
    QTest::newRow("raw to raw in the kernel, checksummed beside")
            << QStringList { "$/in/boot.bin", "-o", "$/out.bin" } << "out.bin";
    QTest::newRow("raw to raw at offsets, in shares")
            << QStringList { "$/in/boot.bin", "--exclude", "0x1000..0x2000", "-o", "$/out.bin" }
            << "out.bin";
    QTest::newRow("raw to S-records in two passes")
            << QStringList { "$/in/boot.bin", "--pad-to", "0x200100", "--checksum",
                             "crc32:0x1000..0x2000@0x200010", "-o", "$/out.srec" }
            << "out.srec";
}

// Another program rewrites the input while the merge reads it, between two of its pieces: the
// merge is a read failure naming it, whichever way it writes, and leaves its output and listing
// as they were.
void FaultTest::inputChangedDuringTheMerge()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QTemporaryDir work;
    const QString dir = QFileInfo(work.path()).canonicalFilePath();
    const QString inputs = dir + QStringLiteral("/in");
    QVERIFY(QDir().mkdir(inputs));
    const QByteArray boot = erasedHeader(pattern(qint64(2) << 20, 6));
    const QMap<QString, QByteArray> before { { "in/boot.bin", boot },
                                             { output, "previous image" },
                                             { ListingName, "previous listing" } };
    const CliCase merge { QString(), {}, arguments, output, {}, {} };
    // Only the reads of the input count; the last of them comes after the merge has read some of
    // its pieces.
    QVERIFY(writeFiles(dir, before));
    long reads = 0;
    const Run counted = runFaulted(merge, dir, "read", 0, "change", &reads, inputs);
    QVERIFY2(counted.status == 0, counted.err.constData());
    QVERIFY(reads > 1);

    QVERIFY(writeFiles(dir, before));
    long ignored = 0;
    const Run run = runFaulted(merge, dir, "read", reads, "change", &ignored, inputs);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
             "quorvel-cli: merge: " + inputs.toUtf8()
                     + "/boot.bin: read failed: the file changed during the merge\n");
    QMap<QString, QByteArray> after = snapshot(dir);
    QVERIFY(after.value("in/boot.bin") != boot);
    after.insert("in/boot.bin", boot);
    QCOMPARE(after, before);
}

void FaultTest::threadThatCannotStart_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<long>("at"); // the thread that cannot start
    const char *jobs[] = { "parts", "watched parts", "an ordered hand-over", "tasks beside" };
    for (int job = 0; job < 4; ++job) {
        QTest::addRow("%s, the first thread", jobs[job]) << job << 1L;
        QTest::addRow("%s, the second thread", jobs[job]) << job << 2L;
    }
}

// A job whose thread cannot start fails with the error of the start, once those that did start
// have ended, and starts no more.
void FaultTest::threadThatCannotStart()
{
    if (!arm || !tally)
        QSKIP("the fault library is not preloaded");
    QFETCH(int, job);
    QFETCH(long, at);
    // Enough threads for each job to ask for several, on any machine.
    const int before = threadLimit();
    limitThreads(8);
    SharedProgress shared;
    const auto part = [](int) {};
    arm("", "pthread_create", at, "EAGAIN");
    StreamStatus status;
    switch (job) {
    case 0:
        status = runInParallel(16, 8, part, shared, {});
        break;
    case 1:
        status = runInParallel(16, 8, part, shared, [](qint64) { return true; });
        break;
    case 2:
        status = runInOrder(16, 8, 4, part, [](int) { return true; });
        break;
    case 3:
        status = runBeside([] {}, { [] {}, [] {}, [] {} });
        break;
    }
    const long started = tally();
    arm("", "", 0, "");
    limitThreads(before);
    QCOMPARE(status, StreamStatus::OutOfResources);
    QCOMPARE(status.error, EAGAIN);
    QCOMPARE(started, at);
    QCOMPARE(shared.stop.load(), job < 2);
}

void FaultTest::overlapThatCannotBeRead_data()
{
    QTest::addColumn<QString>("unreadable"); // the directory of the image whose reads fail
    QTest::newRow("the earlier image") << "a";
    QTest::newRow("the later image") << "b";
}

// Under --overlap identical the bytes both images supply are compared; the refusal names the
// image whose read failed.
void FaultTest::overlapThatCannotBeRead()
{
    QFETCH(QString, unreadable);
    QTemporaryDir work;
    const QString dir = QFileInfo(work.path()).canonicalFilePath();
    QVERIFY(QDir(dir).mkdir("a") && QDir(dir).mkdir("b"));
    const QByteArray image = pattern(1000, 7);
    QVERIFY(writeFiles(dir, { { "a/first.bin", image }, { "b/second.bin", image.mid(500) } }));
    const CliCase merge { QString(),
                          {},
                          { "$/a/first.bin", "$/b/second.bin@500", "--no-header", "--overlap",
                            "identical", "--check" },
                          QString(),
                          {},
                          {} };
    const QString faulted = dir + QLatin1Char('/') + unreadable;
    long reads = 0;
    const Run counted = runFaulted(merge, dir, "read", 0, "EIO", &reads, faulted);
    QVERIFY2(counted.status == 0, counted.err.constData());
    // Each read of the image fails in turn: some while its format is told, some in the
    // comparison, and some past its end, which cost nothing. None names the other image.
    const QString file
            = faulted + (unreadable == QLatin1String("a") ? "/first.bin" : "/second.bin");
    const QString refused = QStringLiteral("quorvel-cli: merge: %1: ").arg(file);
    bool compared = false;
    for (long at = 1; at <= reads; ++at) {
        long ignored = 0;
        const Run run = runFaulted(merge, dir, "read", at, "EIO", &ignored, faulted);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(run.status == 0 || (run.status == 2 && err.startsWith(refused)),
                 qPrintable(err));
        compared = compared || err == refused + QStringLiteral("read failed or the file changed\n");
    }
    QVERIFY(compared);
}

QTEST_MAIN(FaultTest)
// On Linux an interrupted close has released the descriptor already, so a second close could take
// a file that another thread has just opened. Qt 5's own close tries again, and fails on the
// released descriptor; an input's close must not try again.
void FaultTest::interruptedInputClose()
{
    if (!arm)
        QSKIP("the fault library is not preloaded");
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.bin"));
    QVERIFY(writeFile(path, pattern(16, 1)));
    InputFile input(path);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const int descriptor = input.handle();
    arm(QFile::encodeName(dir.path()).constData(), "close", 1, "EINTR");
    input.close();
    const long closes = tally();
    arm("", "", 0, "");
    QCOMPARE(closes, 1L);
    QCOMPARE(input.error(), QFileDevice::NoError);
    QVERIFY(!input.isOpen());
    QVERIFY(::fcntl(descriptor, F_GETFD) < 0);
}

#include "tst_faults.moc"
