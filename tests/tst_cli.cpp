/*
 * Runs the command-line tool as a separate process and checks its exit status, both of its output
 * streams and the files it leaves. Rows of arguments come from the _data slots, and the matching
 * test slot builds inputs in a fresh temporary folder, substitutes their paths for placeholder
 * words, runs the tool and compares. Expected images and listings are built independently by
 * helpers or by fixed text, and in one test by the main window itself. Across the tests status 0
 * is success, 1 a failed write or a failed check, 2 a refusal; refused merges must also leave
 * existing files as they were.
 */
#include "window/mainwindow.h"
#include "checksumreference.h"
#include "clirunner.h"
#include "dialogdriver.h"
#include "recordtext.h"
#include "specialfiles.h"
#include "testsupport.h"
#include "windowactions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn below, so
// the child sees the same environment as the test.
extern char **environ;
#endif

using namespace TestSupport;

namespace {

#ifdef Q_OS_UNIX
// How a run into a pipe whose reader has gone ended: the signal that killed it (0 for none),
// its exit status otherwise, and what it said on standard error.
struct PipeRun
{
    int signal = 0;
    // Stays -1 when a signal ended the child and also when the child could not be started. The
    // signal is 0 in the latter case, so a caller that expects SIGPIPE fails rather than passing
    // on an unstarted run.
    int status = -1;
    QByteArray err;
};

// Runs the tool with standard output a pipe whose read end is closed before it starts, as the
// pipe into a head that has taken its lines.
PipeRun runIntoClosedPipe(const QStringList &arguments)
{
    PipeRun run;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return run;
    // Closing the read end before the spawn leaves the pipe without a reader from the child's
    // first write on, so the outcome does not depend on timing.
    close(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in this order: the two write ends become descriptors 1 and
    // 2, then the child drops its copy of the read end of the error pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // Owns the bytes of the command line. The pointers collected next lead into these arrays, so
    // the vector must not change or go out of scope before the spawn has returned.
    QVector<QByteArray> words { QByteArray(QUORVEL_CLI) };
    for (const QString &argument : arguments)
        words.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    // Iterates by non-const reference because posix_spawn takes char * rather than const char *,
    // and data() on a mutable array gives a pointer of that kind.
    for (QByteArray &word : words)
        argv.push_back(word.data());
    // The argument array must end in a null pointer; that is how posix_spawn finds its length.
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the first word must be a usable
    // path to the tool. A result other than 0 is an error number and means that there is no child
    // to read from or wait for.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write ends have to go now. While the parent held the one of the error pipe,
    // the read loop below would never see the end of the data.
    close(out[1]);
    close(err[1]);
    char buffer[4096];
    // Reads until end of file, which comes when the child has closed standard error by exiting.
    // Reading before waitpid matters: a child with more to say than the pipe holds would block,
    // and a parent already waiting for it would block too.
    for (ssize_t got; spawned == 0 && (got = read(err[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, int(got));
    close(err[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child)
        return run;
    // A process either was killed by a signal or exited by itself, so one of these two fields gets
    // a real value and the other its neutral one, 0 or -1.
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
#endif

} // namespace


// Qt Test finds the private slots through the meta-object and runs them as tests. A slot whose
// name ends in _data is no test but fills the rows for the slot of the same name, which then runs
// once per row. The two are tied by name alone, so they must be renamed together, and the column
// names and types must match the QFETCH lines.
class CliTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() by name before each test function and again before each of its data
    // rows, so no row sees the files of another.
    void init();

    void merges_data();
    void merges();
    void twoImagesMatchTheWindow();
    void listingToStandardOutput();

    void refusals_data();
    void refusals();
    void shortImageRemedies_data();
    void shortImageRemedies();
    void optionsBeforeInputs_data();
    void optionsBeforeInputs();
    void writeFailureLeavesNoTrace();

    void deviceThatTakesNothing();
    void blockDevice();
    void windowsNullDevice();
    void outputHeldByAnotherProgram_data();
    void outputHeldByAnotherProgram();
    void targetKinds_data();
    void targetKinds();
    void inputKinds_data();
    void inputKinds();
    void imageToStandardOutput();
    void lineEndBytesPassUnchanged_data();
    void lineEndBytesPassUnchanged();
    void chineseNames();
    void typedPathsTakeEitherSlash();
    void pathsBeyond260Characters();
    void imageToATerminal_data();
    void imageToATerminal();
    void progress_data();
    void progress();
    void stoppedMergeKeepsTheOutput_data();
    void stoppedMergeKeepsTheOutput();

    void headerGuard_data();
    void headerGuard();
    void plainConversionMatchesObjcopy();

    void readback_data();
    void readback();
    void mergeJson();
    void verifyRejectsDamage_data();
    void verifyRejectsDamage();
    void verifyUnreadable_data();
    void verifyUnreadable();
    void crcOfAFile();
    void helpAndVersion_data();
    void helpAndVersion();
    void mistypedWords_data();
    void mistypedWords();
    void limitsNamed_data();
    void limitsNamed();
    void closedPipe_data();
    void closedPipe();
    void countsAgree_data();
    void countsAgree();

private:
    // Only joins the name to the work folder; nothing is created. Tests use it for files that must
    // be absent as well as for those they write.
    QString path(const QString &name) const { return work->filePath(name); }
    QString makeImage(const QString &name, qint64 size, quint8 seed);
    QString mergedImage();

    // Holds the folder of the current row. Assigning a new one destroys the old QTemporaryDir,
    // which deletes its folder with the contents, so paths must not be kept from one row to the
    // next.
    std::unique_ptr<QTemporaryDir> work;
};

void CliTest::init()
{
    work = std::make_unique<QTemporaryDir>();
}

// Creates a test image in the work folder and returns its path. Several tests compare the outcome
// with pattern(size, seed) instead of reading the file back, so both must go on giving the same
// bytes for the same size and seed.
QString CliTest::makeImage(const QString &name, qint64 size, quint8 seed)
{
    return writeImage(path(name), size, seed);
}

// Gives the tests of verify a valid image: 1000 bytes at 0, a gap up to 4095 and 500 bytes at
// 0x1000, in all 4096 + 500 = 4596 bytes. The offsets in verifyRejectsDamage_data and
// readback_data are worked out from this layout and must follow if it changes. The status of the
// merge is not looked at here; the callers run verify on the result.
QString CliTest::mergedImage()
{
    const QString out = path(QStringLiteral("fw.bin"));
    runCli({ "merge", makeImage("a.bin", 1000, 1), makeImage("b.bin", 500, 2) + "@0x1000", "-o", out });
    return out;
}

// Each row gives sizes, the offsets as typed and the start addresses they should lead to. The
// three lists run in parallel, so they need the same length.
void CliTest::merges_data()
{
    QTest::addColumn<QVector<qint64>>("sizes");
    QTest::addColumn<QStringList>("offsets"); // "" when omitted
    QTest::addColumn<QVector<qint64>>("starts");

    const auto v = [](std::initializer_list<qint64> list) { return QVector<qint64>(list); };
    QTest::newRow("one image above 384") << v({ 1000 }) << QStringList { "" } << v({ 0 });
    // The first image ends at 300, inside the header block, and the second starts at 512, past its
    // end at 384. The block then lies wholly or partly in the gap between them.
    QTest::newRow("two, decimal") << v({ 300, 200 }) << QStringList { "", "512" } << v({ 0, 512 });
    QTest::newRow("two, hex") << v({ 1000, 300 }) << QStringList { "", "0x1000" } << v({ 0, 4096 });
    // An omitted offset means right after the image before: the first is 1000 bytes long, so the
    // second starts at 1000.
    QTest::newRow("two, omitted") << v({ 1000, 300 }) << QStringList { "", "" } << v({ 0, 1000 });
    // Follows an omitted offset behind a typed one: 0x200 is 512, the second image is 100 bytes
    // long, so the third lands at 512 + 100 = 612.
    QTest::newRow("three, mixed") << v({ 400, 100, 50 }) << QStringList { "", "0x200", "" }
                                  << v({ 0, 512, 612 });
    // 384 is the lowest start behind the header block, which ends with byte 383. The first image
    // ends at 100, so the whole block falls into the gap.
    QTest::newRow("three, first below 372") << v({ 100, 50, 20 }) << QStringList { "", "384", "0x400" }
                                            << v({ 0, 384, 1024 });
}

// Builds the command line, the expected image and the expected listing side by side in one loop,
// then compares the output file, the listing file and the printed lines with them.
void CliTest::merges()
{
    QFETCH(QVector<qint64>, sizes);
    QFETCH(QStringList, offsets);
    QFETCH(QVector<qint64>, starts);

    QStringList arguments { "merge" };
    QVector<QByteArray> images;
    QString listing;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString file = makeImage(QStringLiteral("in%1.bin").arg(i), sizes[i], quint8(i + 1));
        images.append(readFile(file));
        arguments.append(offsets[i].isEmpty() ? file : file + QLatin1Char('@') + offsets[i]);
        // The last line of a listing ends with a full stop and no line end, but only when there
        // are several images. With a single image i is 0, so its line keeps the ordinary line end.
        const bool last = i > 0 && i == sizes.size() - 1;
        listing += addressLineOf(starts[i], sizes[i]) + file + (last ? "." : "\n");
    }
    const QString out = path(QStringLiteral("out.bin"));
    // A file already at the target makes the run replace it, not merely create it.
    QVERIFY(writeFile(out, "previous image"));
    arguments << "-o" << out;

    const Run run = runCli(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY(readFile(out) == expectedMergedImage(images, starts));
    // Without --listing the tool puts the listing beside the output under this fixed name. It is
    // compared in the form listingFile() gives the text, while the printed lines below are
    // compared as they stand.
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("Vantrel_Flash-Addr.txt")))), listingFile(listing));
    // Both sides are trimmed, so that the end of the last line, which differs between one image
    // and several, does not decide the comparison.
    QCOMPARE(QString::fromUtf8(run.out).trimmed(), listing.trimmed());

    // Every row leaves 0xFF under the header block before stamping, so verify can check it.
    QCOMPARE(runCli({ "verify", out }).status, 0);
}

// Merges the same two images once through the window and once through the tool, then compares both
// image and listing byte for byte. Each way has its own output folder, because the listing has the
// same name in both.
void CliTest::twoImagesMatchTheWindow()
{
    const QString first = makeImage(QStringLiteral("first.bin"), 700, 1);
    const QString second = makeImage(QStringLiteral("second.bin"), 300, 2);
    QVERIFY(QDir(work->path()).mkpath(QStringLiteral("window/temp")));
    QVERIFY(QDir(work->path()).mkpath(QStringLiteral("cli")));

    // The current folder belongs to the whole process. It is moved to the window folder before the
    // window is constructed and put back after the window is gone, so that later tests start from
    // where they expect to.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(path(QStringLiteral("window")));
    {
        // The inner block ends the lives of the window and the dialog driver before the current
        // folder is restored.
        MainWindow window;
        DialogDriver driver;
        selectImages(window, driver, first, second);
        window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("0x400"));
        // The answer is queued before the click, since the click on Merge is what leads to the
        // file dialog and then to the message checked below.
        driver.answerFile(path(QStringLiteral("window/fw.bin")));
        clickButton(window, "pushButton_Merge");
        QCOMPARE(driver.messages(), QStringList { "Message: The bin file merge is complete!" });
    }
    QDir::setCurrent(previous);
    // This file lies beside the test program, not in the temporary folder, so deleting that folder
    // would not remove it.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));

    // Uses the same offset as the window was given, 0x400 or 1024. The first image is 700 bytes
    // long, so bytes 700 to 1023 are a gap that both ways must fill alike.
    const Run run = runCli({ "merge", first, second + "@0x400", "-o", path("cli/fw.bin") });
    QCOMPARE(run.status, 0);
    QCOMPARE(readFile(path("cli/fw.bin")), readFile(path("window/fw.bin")));
    QCOMPARE(readFile(path("cli/Vantrel_Flash-Addr.txt")), readFile(path("window/Vantrel_Flash-Addr.txt")));
}

// Checks that a listing sent to standard output takes the place of the file and that a listing
// sent to a named file has the very same bytes.
void CliTest::listingToStandardOutput()
{
    const QString first = makeImage(QStringLiteral("a.bin"), 400, 1);
    const QString second = makeImage(QStringLiteral("b.bin"), 100, 2);
    const Run run = runCli({ "merge", first, second, "-o", path("fw.bin"), "--listing", "-" });
    QCOMPARE(run.status, 0);
    // The file's bytes, line ends included.
    QCOMPARE(run.out, (addressLineOf(0, 400) + first + ListingLineEnd + addressLineOf(400, 100) + second + ".").toUtf8());
    // Asking for the listing elsewhere must also suppress the default file beside the output.
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));

    const Run named = runCli({ "merge", first, second, "-o", path("fw.bin"), "--listing", path("map.txt") });
    QCOMPARE(named.status, 0);
    // The first run's output serves as the expected text, which ties the two destinations together
    // without stating the text twice.
    QCOMPARE(readFile(path("map.txt")), run.out);
}

void CliTest::refusals_data()
{
    // A, B, D and OUT stand for the fixture's paths; DOTTED_B, CAPITAL_B and NATIVE_B (with
    // backslashes) for B spelt otherwise.
    QTest::addColumn<QStringList>("arguments");
    // The column is filled with 2 in all rows: a refused command line or input, in contrast to 1
    // for a write that failed.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing input") << QStringList { "merge", "A", "nothere.bin@0x1000", "-o", "OUT" } << 2 << "nothere.bin";
    QTest::newRow("directory input") << QStringList { "merge", "D", "-o", "OUT" } << 2 << "directory";
    QTest::newRow("invalid offset") << QStringList { "merge", "A", "B@0x1G", "-o", "OUT" } << 2 << "0x1G";
    QTest::newRow("negative offset") << QStringList { "merge", "A", "B@-5", "-o", "OUT" } << 2 << "-5";
    // The first image covers bytes 0 to 999, so an offset of 999 overlaps by a single byte.
    QTest::newRow("overlap") << QStringList { "merge", "A", "B@999", "-o", "OUT" } << 2 << "overlaps";
    // S is 300 bytes long and B has no offset, so B would start at 300, which is 0x12C and below
    // the 384 where the header block ends.
    QTest::newRow("over the header block of a short first image")
            << QStringList { "merge", "S", "B", "-o", "OUT" } << 2 << "@0x12C: starts inside the header block";
    // The bootloader would reject an image that ends before its header block does.
    const QString tooShort = QStringLiteral("quorvel-cli: merge: the image is %1 bytes; the header block needs 384: add --pad-to 384, or --no-header\n");
    // The message carries the length that the image would have, so each of these rows fills in its
    // own number.
    QTest::newRow("a lone image shorter than the header block") << QStringList { "merge", "S", "-o", "OUT" } << 2 << tooShort.arg(300);
    QTest::newRow("an empty image") << QStringList { "merge", "E", "-o", "OUT" } << 2 << tooShort.arg(0);
    // Padding to 383 falls one byte short of the limit, so the message must name the padded length
    // and not the 300 bytes of the input.
    QTest::newRow("padded short of the header block's end") << QStringList { "merge", "S", "--pad-to", "383", "-o", "OUT" } << 2 << tooShort.arg(383);
    // T holds Intel HEX text for 300 bytes. The length counted is that of the decoded data, not of
    // the text file.
    QTest::newRow("a short hex, written while decoded") << QStringList { "merge", "T", "-o", "OUT" } << 2 << tooShort.arg(300);
    // Goes with the check of an empty standard output in refusals(): the refusal has to come
    // before a single image byte is written to the stream.
    QTest::newRow("a short image to standard output") << QStringList { "merge", "S", "-o", "-" } << 2 << tooShort.arg(300);
    QTest::newRow("out of order") << QStringList { "merge", "A", "B@0x2000", "B@0x1000", "-o", "OUT" } << 2 << "ascend";
    // The offset alone is allowed, but 2147483000 + 1000 gives an image of 2147484000 bytes, above
    // the limit of 2147483647 that the message names.
    QTest::newRow("result too large") << QStringList { "merge", "A", "B@2147483000", "-o", "OUT" } << 2 << "2147483647";
    QTest::newRow("output is an input") << QStringList { "merge", "A", "B", "-o", "B" } << 2 << "input images";
    // The same file under another spelling must still be recognised, so comparing the typed
    // strings would not be enough.
    QTest::newRow("output is an input, spelt with ./") << QStringList { "merge", "A", "B", "-o", "DOTTED_B" } << 2 << "input images";
#ifdef Q_OS_WIN
    QTest::newRow("output is an input, in capitals") << QStringList { "merge", "A", "B", "-o", "CAPITAL_B" } << 2 << "input images";
    QTest::newRow("output is an input, with backslashes") << QStringList { "merge", "A", "B", "-o", "NATIVE_B" } << 2 << "input images";
#endif
    QTest::newRow("listing over an input") << QStringList { "merge", "A", "B", "-o", "OUT", "--listing", "B" } << 2 << "input images";
    QTest::newRow("listing over the output") << QStringList { "merge", "A", "B", "-o", "OUT", "--listing", "OUT" } << 2 << "listing";
    // A text input alone is written while it is decoded; the target is checked after.
    QTest::newRow("output is a text input") << QStringList { "merge", "H", "-o", "H" } << 2 << "input images";
    QTest::newRow("listing over the output of a text input") << QStringList { "merge", "H", "-o", "OUT", "--listing", "OUT" } << 2 << "listing";
    QTest::newRow("no output") << QStringList { "merge", "A", "B" } << 2 << "-o";
    // The message is searched for the bare word, so this row does not depend on the wording around
    // it; mistypedWords_data pins the full line.
    QTest::newRow("unknown option") << QStringList { "merge", "--frobnicate", "A", "-o", "OUT" } << 2 << "frobnicate";
    QTest::newRow("unknown command") << QStringList { "splice", "A" } << 2 << "splice";
    // With no arguments at all the usage text belongs on standard error and the status is 2, while
    // a request for help prints on standard output with status 0.
    QTest::newRow("no command") << QStringList {} << 2 << "Usage";
    QTest::newRow("help on nothing known") << QStringList { "help", "splice" } << 2 << "'splice'";
}

// Prepares the same set of files for all rows, so that a row needs only placeholder words, and
// then checks that the refusal changed nothing: same output, same inputs, same list of files.
void CliTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, mentions);
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const QString b = makeImage(QStringLiteral("b.bin"), 1000, 2);
    const QString shortFirst = makeImage(QStringLiteral("s.bin"), 300, 3);
    const QString hex = path(QStringLiteral("h.hex"));
    // Holds 1000 bytes of data, well above the 384 of the header block, so the rows with H are
    // refused for their targets and not for their length.
    QVERIFY(writeFile(hex, intelHexOf({ { 0x08000000, QByteArray(1000, '\x5A') } })));
    const QString shortHex = path(QStringLiteral("t.hex"));
    QVERIFY(writeFile(shortHex, intelHexOf({ { 0x08000000, pattern(300, 4) } })));
    const QString empty = path(QStringLiteral("e.bin"));
    QVERIFY(writeFile(empty, QByteArray()));
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("d.bin")));
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(writeFile(out, "previous image"));
    // B and H are inputs that some rows also name as a target, hence their hashes before and
    // after.
    const QByteArray bHash = hashOf(b);
    const QByteArray hexHash = hashOf(hex);
    // Taken after the last file has been created. Comparing the whole list afterwards reveals a
    // leftover scratch file or a listing, hidden ones included, without naming them.
    const QStringList files = QDir(work->path()).entryList(QDir::AllEntries | QDir::Hidden);

    QStringList resolved;
    for (const QString &argument : arguments) {
        QString value = argument;
        // A and B are matched only at the start, so that a typed offset stays behind the path:
        // B@999 becomes the path of b.bin followed by @999. The other placeholders must match the
        // whole word, which keeps D apart from DOTTED_B and lets options and commands through
        // unchanged. A new placeholder must not begin with A or B.
        value.replace(QRegularExpression(QStringLiteral("^A")), a)
             .replace(QRegularExpression(QStringLiteral("^B")), b)
             .replace(QRegularExpression(QStringLiteral("^D$")), path("d.bin"))
             .replace(QRegularExpression(QStringLiteral("^S$")), shortFirst)
             .replace(QRegularExpression(QStringLiteral("^E$")), empty)
             .replace(QRegularExpression(QStringLiteral("^T$")), shortHex)
             .replace(QRegularExpression(QStringLiteral("^H$")), hex)
             .replace(QRegularExpression(QStringLiteral("^OUT$")), out)
             .replace(QRegularExpression(QStringLiteral("^DOTTED_B$")), work->path() + "/./b.bin")
             .replace(QRegularExpression(QStringLiteral("^CAPITAL_B$")), work->path() + "/B.BIN")
             .replace(QRegularExpression(QStringLiteral("^NATIVE_B$")), QDir::toNativeSeparators(b));
        resolved.append(value);
    }
    const Run run = runCli(resolved);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
    // Everything a refusal says goes to standard error; a script reading standard output gets
    // nothing.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(readFile(out), QByteArray("previous image"));
    QCOMPARE(hashOf(b), bHash);
    QCOMPARE(hashOf(hex), hexHash);
    QCOMPARE(QDir(work->path()).entryList(QDir::AllEntries | QDir::Hidden), files);
}

// Both rows start from the same 300 bytes. Padding to 384 adds 84 fill bytes and leaves room for
// the header in bytes 372 to 383; --no-header gives the input back as it is.
void CliTest::shortImageRemedies_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("--pad-to 384") << "--pad-to=384" << expectedMergedImage({ pattern(300, 3) }, { 0 }, 384);
    QTest::newRow("--no-header") << "--no-header" << pattern(300, 3);
}

// The two ways out that the refusal of a short image names.
void CliTest::shortImageRemedies()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, image);
    const QString out = path(QStringLiteral("out.bin"));
    // The option is a single argument in each row, which is why the padding is written as
    // --pad-to=384 with an equals sign.
    const Run run = runCli({ "merge", makeImage("s.bin", 300, 3), option, "-o", out, "-q" });
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(readFile(out).toHex(), image.toHex());
}

void CliTest::optionsBeforeInputs_data()
{
    // MISSING stands for a file that is not there, D for a directory, OUT for the output.
    QTest::addColumn<QStringList>("arguments");
    // Most of the texts stop at an opening bracket, so the explanation that follows in the message
    // can change without breaking the row.
    QTest::addColumn<QString>("refusal"); // how the one line of the error starts
    QTest::newRow("crc --algorithm") << QStringList { "crc", "MISSING", "--algorithm", "md5" }
                                     << "crc: unknown checksum algorithm 'md5' (";
    // A range whose ends are equal holds no byte and is refused. D is a directory, which would be
    // an error of its own if the input were looked at first.
    QTest::newRow("crc --range") << QStringList { "crc", "D", "--range", "4..4" }
                                 << "crc: invalid --range '4..4' (";
    QTest::newRow("crc --format") << QStringList { "crc", "MISSING", "--format", "zip" }
                                  << "crc: unknown format 'zip' (";
    // 0x100 is 256, one more than fits in a fill byte.
    QTest::newRow("verify --fill") << QStringList { "verify", "MISSING", "--fill", "0x100" }
                                   << "verify: invalid --fill '0x100' (";
    // Here the value lacks its range and address, while the next row has the right form but an
    // unknown algorithm. The two get different messages.
    QTest::newRow("verify --checksum") << QStringList { "verify", "D", "--checksum", "crc32" }
                                       << "verify: invalid --checksum 'crc32' (";
    QTest::newRow("verify --checksum algorithm")
            << QStringList { "verify", "MISSING", "--checksum", "md5:0..4@8" }
            << "verify: unknown checksum algorithm 'md5' (";
    QTest::newRow("info --uf2-family") << QStringList { "info", "MISSING", "--uf2-family", "zz" }
                                       << "info: unknown UF2 family 'zz' (";
    QTest::newRow("diff --fill") << QStringList { "diff", "MISSING", "D", "--fill", "256" }
                                 << "diff: invalid --fill '256' (";
    QTest::newRow("merge --fill") << QStringList { "merge", "MISSING", "-o", "OUT", "--fill", "-1" }
                                  << "merge: invalid --fill '-1' (";
    QTest::newRow("merge --checksum")
            << QStringList { "merge", "D", "-o", "OUT", "--checksum", "md5:0..4@8" }
            << "merge: unknown checksum algorithm 'md5' (";
    // The widths taken are 8, 16 and 32, as the help rows further down spell out; 12 is none of
    // them.
    QTest::newRow("info --vmem-width") << QStringList { "info", "MISSING", "--vmem-width", "12" }
                                       << "info: invalid --vmem-width '12' (";
    QTest::newRow("crc --byte-swap") << QStringList { "crc", "D", "--byte-swap", "3" }
                                     << "crc: invalid --byte-swap '3' (";
    // The value 2 is fine by itself; it is the combination of the two options that is refused.
    QTest::newRow("verify --byte-swap with --readback")
            << QStringList { "verify", "MISSING", "--readback", "--byte-swap", "2" }
            << "verify: --byte-swap cannot go with --readback: ";
    QTest::newRow("diff --byte-swap") << QStringList { "diff", "MISSING", "D", "--byte-swap", "16" }
                                      << "diff: invalid --byte-swap '16' (";
    QTest::newRow("merge --vmem-width")
            << QStringList { "merge", "MISSING", "-o", "OUT", "--vmem-width", "7" }
            << "merge: invalid --vmem-width '7' (";
    QTest::newRow("merge --byte-swap") << QStringList { "merge", "D", "-o", "OUT", "--byte-swap", "1" }
                                       << "merge: invalid --byte-swap '1' (";
    QTest::newRow("merge --align") << QStringList { "merge", "MISSING", "-o", "OUT", "--align", "12" }
                                   << "merge: invalid --align '12' (";
    // The alignment of 8 is only refused for the lack of --sparse.
    QTest::newRow("merge --align without --sparse")
            << QStringList { "merge", "MISSING", "-o", "OUT", "--align", "8" }
            << "merge: --align needs --sparse: ";
    // An offset is part of an input argument rather than an option, but a bad one is still told
    // before the missing first image.
    QTest::newRow("an offset after a missing FIRST")
            << QStringList { "merge", "MISSING", "D@0x1G", "-o", "OUT" }
            << "merge: invalid offset '0x1G' for ";
}

// A mistyped option is told before any input is read, so that an input that is missing or
// cannot be read does not hide it.
void CliTest::optionsBeforeInputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    // A real directory, since the D rows are about an input that exists but cannot be read as a
    // file.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("d")));
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(writeFile(out, "previous image"));
    QStringList resolved;
    // Each word is copied before the replacement, which works in place. D is matched only at the
    // start, so D@0x1G keeps its bad offset; the match respects case, so the command diff is not
    // taken for it.
    for (const QString &argument : arguments)
        resolved.append(QString(argument)
                                .replace(QRegularExpression(QStringLiteral("^MISSING$")),
                                         path(QStringLiteral("missing.bin")))
                                .replace(QRegularExpression(QStringLiteral("^D")), path("d"))
                                .replace(QRegularExpression(QStringLiteral("^OUT$")), out));
    const Run run = runCli(resolved);
    QCOMPARE(run.status, 2);
    // Exactly one line end is allowed. A second line would mean that the tool had gone on to
    // complain about the input as well.
    QVERIFY2(run.err.startsWith("quorvel-cli: " + refusal.toUtf8()) && run.err.count('\n') == 1,
             run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(out), QByteArray("previous image"));
}

// Makes the write fail partway and checks that the old output survives and that neither a scratch
// file nor a listing is left.
void CliTest::writeFailureLeavesNoTrace()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has no file-size limit for a process, which would fail the merge's write");
#endif
    const QString a = makeImage(QStringLiteral("a.bin"), 3000, 1);
    const QString b = makeImage(QStringLiteral("b.bin"), 3000, 2);
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(writeFile(out, "previous image"));

    // The second argument limits how large a file the child may write. The merged image needs 3000
    // + 3000 = 6000 bytes, so a limit of 4096 stops it after the write has begun.
    const Run run = runCli({ "merge", a, b, "-o", out }, 4096);
    // A failed write gives 1, which sets it apart from the refusals with 2.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("out.bin"), run.err.constData());
    QCOMPARE(readFile(out), QByteArray("previous image"));
    // The names are listed in the order in which entryList() returns them, sorted by name. A
    // listing beside the output would show up here too.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({ "a.bin", "b.bin", "out.bin" }));
}

// A block device (an SD card) seeks: the image goes on in one pass, and its stored value and
// header over it at the end. A loop device needs root.
void CliTest::blockDevice()
{
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const QString b = makeImage(QStringLiteral("b.bin"), 500, 2);
    const QString card = path(QStringLiteral("card.img"));
    // The backing file has 65536 bytes, far more than the image, as a real card would.
    QVERIFY(writeFile(card, QByteArray(1 << 16, '\0')));
    QProcess losetup;
    losetup.start(QStringLiteral("losetup"), { "-f", "--show", card });
    // Covers a missing losetup as well as a refused one; both end in a skip, not a failure.
    if (!losetup.waitForFinished() || losetup.exitCode() != 0)
        QSKIP("this machine does not allow loop devices");
    const QString device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    // Detaches the loop device on whichever way the function is left. A failing QCOMPARE returns
    // at once, so a plain call at the end would be passed over.
    const auto detach = qScopeGuard([&] { QProcess::execute("losetup", { "-d", device }); });

    // The second image covers 0x1000 to 0x11F4, as 500 is 0x1F4. Its checksum goes right behind it
    // into four bytes, and 0x11F4 + 4 = 0x11F8 is the length padded to.
    const Run run = runCli({ "merge", a, b + "@0x1000", "-o", device, "--pad-to", "0x11F8",
                             "--checksum", "crc32:0x1000..0x11F4@0x11F4", "--listing",
                             path(QStringLiteral("map.txt")) });
    QCOMPARE(run.status, 0);
    QByteArray stored(4, '\0');
    // The value is worked out by the test's own reference code and stored with the low byte first,
    // the order used when the option has no ",be" at its end.
    qToLittleEndian<quint32>(referenceChecksum(readFile(b), parametersOf(QStringLiteral("crc32"))),
                             stored.data());
    const QByteArray expected
            = expectedMergedImage({ readFile(a), readFile(b), stored }, { 0, 0x1000, 0x11F4 });
    // Compares only as many bytes as the image has, because reading the device gives its full
    // size.
    QVERIFY(readFile(device).left(expected.size()) == expected);
    // The device node must still be one; a merge that replaced its target by renaming a file over
    // it would leave a regular file there.
    QCOMPARE(kindOf(device), QStringLiteral("other"));
}

// Writes to /dev/full, which accepts being opened but fails every write for lack of space, first
// as the image and then as the listing.
void CliTest::deviceThatTakesNothing()
{
    if (const char *why = kindMissingHere(QStringLiteral("/dev/full")))
        QSKIP(why);
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const Run image = runCli({ "merge", a, "-o", "/dev/full", "--listing", path("map.txt") });
    QCOMPARE(image.status, 1);
    QVERIFY2(image.err.contains("/dev/full: write failed"), image.err.constData());
    // The image failed, so the listing that would describe it must not appear either.
    QVERIFY(!QFile::exists(path(QStringLiteral("map.txt"))));
    const Run listing = runCli({ "merge", a, "-o", path("out.bin"), "--listing", "/dev/full" });
    QCOMPARE(listing.status, 1);
    // A device listing is written after the image, which is in place by then.
    QVERIFY2(listing.err.contains("out.bin was written, but its listing /dev/full was not: "
                                  "No space left on device"),
             listing.err.constData());
    // The address lines are printed although their file could not be written. 0x3E8 is the 1000
    // bytes of the image.
    QVERIFY2(listing.out.startsWith("{0x00000000, 0x000003E8},//"), listing.out.constData());
    // A failed write must not have removed or replaced the device.
    QCOMPARE(kindOf(QStringLiteral("/dev/full")), QStringLiteral("chardev"));

    // Without --listing, a device gets no listing beside it: none in /dev, the lines printed.
    const QString besideDevice = QStringLiteral("/dev/Vantrel_Flash-Addr.txt");
    const Run toNull = runCli({ "merge", a, "-o", "/dev/null" });
    // Notes whether a listing was made and removes it before any check runs. A failing check would
    // return at once and leave the file in /dev.
    const bool written = QFile::exists(besideDevice);
    QFile::remove(besideDevice);
    QCOMPARE(toNull.status, 0);
    QVERIFY(!written);
    QVERIFY2(toNull.out.startsWith("{0x00000000, 0x000003E8},//"), toNull.out.constData());
}

// NUL is Windows' /dev/null, in every folder: written in place, never replaced, nothing beside it.
void CliTest::windowsNullDevice()
{
#ifndef Q_OS_WIN
    QSKIP("NUL names a device on Windows alone; /dev/null is tested above");
#else
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    // Without --listing, the address lines are printed and no listing file is made for a device;
    // the final look at the folder covers this run as well.
    const Run image = runCli({ "merge", a, "-o", "NUL" });
    QCOMPARE(image.status, 0);
    QVERIFY2(image.out.startsWith("{0x00000000, 0x000003E8},//"), image.out.constData());
    // On Windows the name is reserved even with a folder in front and an extension behind, so
    // nul.txt in the work folder is the device too.
    const Run listing = runCli({ "merge", a, "-o", path("out.bin"), "--listing", path("nul.txt") });
    QCOMPARE(listing.status, 0);
    // Neither a file called nul.txt nor a default listing may be there; only the input and the one
    // real output remain.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files), QStringList({ "a.bin", "out.bin" }));
#endif
}

void CliTest::outputHeldByAnotherProgram_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("held open") << false;
    QTest::newRow("held open and read-only") << true;
}

// A program that holds the output open (a virus scanner, an editor) keeps Windows from replacing
// it: after a few tries the merge fails, and leaves the output and the folder as they were.
void CliTest::outputHeldByAnotherProgram()
{
    QFETCH(bool, readOnly);
#ifndef Q_OS_WIN
    Q_UNUSED(readOnly);
    QSKIP("a POSIX rename replaces a file that others hold open");
#else
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(writeFile(out, "previous image"));
    // The read-only row checks that the attribute does not change the outcome: the same message,
    // and the file still in place.
    if (readOnly)
        QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QFile holder(out); // Qt opens a file on Windows without letting others remove it
    QVERIFY(holder.open(QIODevice::ReadOnly));
    const Run run = runCli({ "merge", a, "-o", out, "--listing", path("map.txt"), "-q" });
    holder.close();
    // Gives the write permission back before the checks, whatever the row, since Windows refuses
    // to delete a read-only file and the work folder has to be removed later.
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(out.toUtf8() + ": cannot be written: "), run.err.constData());
    QCOMPARE(readFile(out), QByteArray("previous image"));
    // The listing map.txt must be missing as well: it is not to appear for an image that could not
    // be put in place.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "a.bin", "out.bin" }));
#endif
}

void CliTest::targetKinds_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the target before the merge
    QTest::addColumn<bool>("listing"); // the target is the listing, not the image
    // Crosses five kinds of target with the two roles a target can have, which makes ten rows.
    for (const char *kind : { "new", "regular", "symlink", "chardev", "fifo" }) {
        QTest::newRow(qPrintable(QStringLiteral("image, ") + kind)) << kind << false;
        QTest::newRow(qPrintable(QStringLiteral("listing, ") + kind)) << kind << true;
    }
}

// Puts something of the given kind at the target, merges into it and checks three things: the data
// arrived, the target is still of its kind, and no other file was left in the folder.
void CliTest::targetKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, listing);
    // Returns the reason when the kind does not exist on this system, otherwise null, so the
    // reason doubles as the text of the skip.
    if (const char *why = kindMissingHere(kind))
        QSKIP(why);
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const QString b = makeImage(QStringLiteral("b.bin"), 500, 2);
    const QString target = path(QStringLiteral("target"));
    const QString linked = path(QStringLiteral("linked"));
    if (kind == "regular")
        QVERIFY(writeFile(target, "previous"));
    // The arguments of QFile::link() are the existing file and then the name of the link, so
    // target becomes a link to linked.
    if (kind == "symlink")
        QVERIFY(writeFile(linked, "previous") && QFile::link(linked, target));
#ifdef Q_OS_UNIX
    if (kind == "chardev" && !makeNullDevice(target))
        QSKIP("this machine does not allow mknod");
    if (kind == "fifo")
        QVERIFY(makeFifo(target));
#endif
    QProcess reader;
    // A FIFO needs a reader at the other end: opening one for writing blocks until somebody opens
    // it for reading. Hence cat is started before the merge.
    if (kind == "fifo") {
        reader.start(QStringLiteral("cat"), { target });
        QVERIFY(reader.waitForStarted());
    }

    // One of the two paths is always the target and the other an ordinary file, depending on the
    // role that the row tests.
    const QString output = listing ? path(QStringLiteral("out.bin")) : target;
    const Run run = runCli({ "merge", a, b + "@0x1000", "-o", output, "--listing",
                             listing ? target : path(QStringLiteral("map.txt")) });
    QCOMPARE(run.status, 0);

    const QByteArray expected = listing
            ? (addressLineOf(0, 1000) + a + ListingLineEnd + addressLineOf(0x1000, 500) + b + ".").toUtf8()
            : expectedMergedImage({ readFile(a), readFile(b) }, { 0, 0x1000 });
    // A target that did not exist becomes a regular file; the others must keep their kind.
    QCOMPARE(kindOf(target), kind == "new" ? QStringLiteral("regular") : kind);
    if (kind == "fifo") {
        // cat ends when the last writer closes the FIFO. Its output is complete only then, so it
        // is read after that.
        QVERIFY(hasEnded(reader));
        QVERIFY(reader.readAllStandardOutput() == expected);
    } else if (kind != "chardev") {
        // For a link the data is read from the file it points to, which shows that the merge wrote
        // through the link. A null device is left out, because it gives nothing back.
        QVERIFY(readFile(kind == "symlink" ? linked : target) == expected);
    }
    // Nothing is left beside the target, and a device or FIFO was not replaced by a file.
    QStringList expectedEntries = QStringList { "a.bin", "b.bin", listing ? "out.bin" : "map.txt", "target" }
            + (kind == "symlink" ? QStringList { "linked" } : QStringList {});
    // QDir::System makes the listing include FIFOs and device files, which entryList() would
    // otherwise pass over.
    QStringList entries = QDir(work->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // Both lists are sorted by the same rule, so that the order of the folder listing plays no
    // part.
    expectedEntries.sort();
    entries.sort();
    QCOMPARE(entries, expectedEntries);
}

void CliTest::inputKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    // Four kinds of input in four places make sixteen rows. First and second position of a merge
    // are tried apart, since only the second carries an offset here.
    for (const char *kind : { "fifo", "socket", "chardev", "directory" }) {
        for (const char *command : { "merge first", "merge second", "verify", "crc" })
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, command))) << kind << command;
    }
}

void CliTest::inputKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    if (const char *why = kindMissingHere(kind))
        QSKIP(why);
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    // Passed to the helper for the socket row and kept in this scope so that it lives until the
    // tool has run.
    QLocalServer server;
    const QString input = makeSpecialFile(kind, path(QStringLiteral("x.bin")), server);
    QVERIFY(!input.isEmpty());
    const QString out = path(QStringLiteral("out.bin"));
    QVERIFY(writeFile(out, "previous image"));

    // The row name holds the command and, for a merge, the position; the part before the space is
    // the real command. For "verify" and "crc" that is the whole word.
    QStringList arguments { command.section(QLatin1Char(' '), 0, 0) };
    if (command == "merge first")
        arguments << input << a << "-o" << out;
    else if (command == "merge second")
        arguments << a << input + "@0x1000" << "-o" << out;
    else
        arguments << input;
    const Run run = runCli(arguments);
    QCOMPARE(run.status, 2);
    // A directory gets a message of its own; the other three kinds share one.
    const QByteArray why = kind == "directory" ? ": is a directory" : ": not a regular file";
    QVERIFY2(run.err.contains(input.toUtf8() + why), run.err.constData());
    QCOMPARE(readFile(out), QByteArray("previous image"));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

// Sends the image to standard output, raw and as Intel HEX, and then appends it to an existing
// file. The stream must hold the image and nothing else.
void CliTest::imageToStandardOutput()
{
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    const QString b = makeImage(QStringLiteral("b.bin"), 500, 2);
    const QByteArray expected = expectedMergedImage({ readFile(a), readFile(b) }, { 0, 1000 });

    const Run plain = runCli({ "merge", a, b, "-o", "-" });
    QCOMPARE(plain.status, 0);
    QVERIFY(plain.out == expected); // no listing lines mixed in
    // No listing file is made either, as there is no output file for it to stand beside.
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));

    const Run hex = runCli({ "merge", a, b, "-o", "-", "--format", "hex", "--listing", path("map.txt") });
    QCOMPARE(hex.status, 0);
    // The first record sets the upper half of the address to 0 and the second begins sixteen data
    // bytes at address 0. The checksum of the first is right: 02 + 04 = 06, and 06 + FA = 0x100.
    QVERIFY(hex.out.startsWith(":020000040000FA\n:10000000"));
    QVERIFY(hex.out.endsWith(":00000001FF\n"));
    QCOMPARE(readFile(path(QStringLiteral("map.txt"))),
             (addressLineOf(0, 1000) + a + ListingLineEnd + addressLineOf(1000, 500) + b + ".").toUtf8());

    // Standard output opened for appending: the header must not be patched by seeking back.
    QVERIFY(writeFile(path(QStringLiteral("appended.bin")), "head"));
#ifdef Q_OS_UNIX
    // After -c and its script, sh hands the next words over as $0, $1 and $2. So $0 is the first
    // image here and not a program name, and the quotes in the script keep paths with spaces
    // whole.
    const QString appendScript = QStringLiteral(QUORVEL_CLI) + " merge \"$0\" \"$1\" -o - >> \"$2\"";
    const Run appended = runProgram(QStringLiteral("sh"),
                                    { "-c", appendScript, a, b, path(QStringLiteral("appended.bin")) });
    QCOMPARE(appended.status, 0);
#else
    // Windows has no sh; the toolkit opens the file for appending as cmd's >> does.
    QProcess appending;
    appending.setStandardOutputFile(path(QStringLiteral("appended.bin")), QIODevice::Append);
    appending.start(QStringLiteral(QUORVEL_CLI), { "merge", a, b, "-o", "-" });
    QVERIFY(waitForEnd(appending, 60000));
    QCOMPARE(appending.exitCode(), 0);
#endif
    // In append mode each write goes to the end of the file whatever the position. A header
    // written late by seeking would end up behind the image, and this comparison would show it.
    QVERIFY(readFile(path(QStringLiteral("appended.bin"))) == "head" + expected);

    // Image and listing would run into each other on one stream, so the request is refused before
    // anything is written.
    const Run both = runCli({ "merge", a, b, "-o", "-", "--listing", "-" });
    QCOMPARE(both.status, 2);
    QVERIFY(both.out.isEmpty());
}

void CliTest::lineEndBytesPassUnchanged_data()
{
    QTest::addColumn<bool>("fromStandardInput");
    QTest::addColumn<bool>("toStandardOutput");
    QTest::newRow("files") << false << false;
    QTest::newRow("from standard input") << true << false;
    QTest::newRow("to standard output") << false << true;
    QTest::newRow("through both streams") << true << true;
}

// A runtime that translated line ends would write 0x0A as 0x0D 0x0A, read 0x0D 0x0A as 0x0A
// and stop reading at 0x1A.
void CliTest::lineEndBytesPassUnchanged()
{
    QFETCH(bool, fromStandardInput);
    QFETCH(bool, toStandardOutput);
    QByteArray image = pattern(2000, 9);
    // Plants the six bytes at 0, 50, 100 and so on up to 1950. None of them touches the header at
    // 372 to 383, as the nearest lie at 350 to 355 and 400 to 405, so all of them must come
    // through.
    for (int at = 0; at < image.size(); at += 50)
        image.replace(at, 6, QByteArray("\x0A\x0D\x0A\x1A\x0D\x0D", 6));
    // The image also ends in such bytes, which catches a reader that drops or alters the very last
    // ones.
    image.replace(image.size() - 3, 3, QByteArray("\x1A\x0D\x0A", 3));
    const QString input = path(QStringLiteral("lines.bin"));
    QVERIFY(writeFile(input, image));
    const QString output = path(QStringLiteral("out.bin"));

    // A dash stands for the stream on either side; its meaning depends on whether it is an input
    // or follows -o.
    const QStringList arguments { "merge", fromStandardInput ? "-" : input, "-o", toStandardOutput ? "-" : output };
    const Run run = fromStandardInput ? runCliWithInput(arguments, input) : runCli(arguments);
    QCOMPARE(run.status, 0);
    const QByteArray expected = expectedMergedImage({ image }, { 0 });
    QVERIFY((toStandardOutput ? run.out : readFile(output)) == expected);
    // An image read from standard input is listed under the name "-". With the image on standard
    // output no listing line is printed, so there is nothing to compare then.
    if (!toStandardOutput) // the listing line, printed with LF
        QCOMPARE(run.out, (addressLineOf(0, 2000) + (fromStandardInput ? "-" : input) + "\n").toUtf8());
}

// Uses non-ASCII names for the folder, both inputs, the output and the listing, and checks them
// again in the printed lines and in an error message.
void CliTest::chineseNames()
{
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("固件")));
    const QString first = makeImage(QStringLiteral("固件/固件.bin"), 1000, 1);
    const QString second = makeImage(QStringLiteral("固件/应用.bin"), 300, 2);
    const QString out = path(QStringLiteral("固件/合并.bin"));
    const QString listing = path(QStringLiteral("固件/地址.txt"));

    const Run run = runCli({ "merge", first, second + "@0x800", "-o", out, "--listing", listing });
    QCOMPARE(run.status, 0);
    // Built from the patterns rather than from the input files, so a file that was misnamed or
    // written elsewhere cannot make both sides agree.
    QVERIFY(readFile(out) == expectedMergedImage({ pattern(1000, 1), pattern(300, 2) }, { 0, 0x800 }));
    const QString lines = addressLineOf(0, 1000) + first + "\n" + addressLineOf(0x800, 300) + second + ".";
    QCOMPARE(QString::fromUtf8(readFile(listing)), listingFile(lines));
    // A pipe or a file gets UTF-8; only a console would take the wide characters.
    QCOMPARE(QString::fromUtf8(run.out), lines + "\n");
    QCOMPARE(runCli({ "verify", out }).status, 0);

    // The name in the error message must come out as whole UTF-8 as well, not only the names in
    // the listing.
    const Run missing = runCli({ "crc", path("固件/缺失.bin") });
    QCOMPARE(missing.status, 2);
    QVERIFY2(QString::fromUtf8(missing.err).contains(path(QStringLiteral("固件/缺失.bin"))), missing.err.constData());
}

// Windows takes either slash, and a typed path is split at '/' after its backslashes became
// slashes: -o dir\fw.bin puts the listing in dir. Elsewhere a backslash belongs to the name.
void CliTest::typedPathsTakeEitherSlash()
{
    // The folder exists on both kinds of system. Where the backslash is part of the name, a tool
    // that split the path there would put its output into this folder, away from where it is
    // looked for.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("out")));
    const QString first = makeImage(QStringLiteral("a.bin"), 1000, 1);
#ifdef Q_OS_WIN
    const QString second = makeImage(QStringLiteral("b.bin"), 300, 2);
    const QString typedSecond = QDir::toNativeSeparators(second); // C:\...\b.bin
    const QString typedOut = QDir::toNativeSeparators(path(QStringLiteral("out/fw.bin")));
    const QString out = path(QStringLiteral("out/fw.bin"));
    const QString listing = path(QStringLiteral("out/Vantrel_Flash-Addr.txt"));
#else
    // A file whose name really contains a backslash. The listing must show it unchanged, and it
    // belongs to the work folder itself, not to one called b.
    const QString second = makeImage(QStringLiteral("b\\c.bin"), 300, 2);
    const QString typedSecond = second;
    const QString typedOut = path(QStringLiteral("out\\fw.bin"));
    // Typed and real path are the same here: one file called out\fw.bin in the work folder, with
    // its listing beside it.
    const QString out = typedOut;
    const QString listing = path(QStringLiteral("Vantrel_Flash-Addr.txt"));
#endif
    const Run run = runCli({ "merge", first, typedSecond + "@0x1000", "-o", typedOut });
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(readFile(out) == expectedMergedImage({ pattern(1000, 1), pattern(300, 2) }, { 0, 0x1000 }));
    // The listing names each input in its '/' form.
    QCOMPARE(QString::fromUtf8(readFile(listing)),
             listingFile(addressLineOf(0, 1000) + first + "\n" + addressLineOf(0x1000, 300) + second + "."));
}

// Win32 calls refuse paths of 260 characters or more unless given in their \\?\ form; Wine has
// no such limit, so there this passes either way.
void CliTest::pathsBeyond260Characters()
{
    // Fifty letters and a slash, six times over, give 306 characters below the work folder. Each
    // single name stays short, so only the length of the whole path is put to the test.
    const QString deep = QStringLiteral("%1/").arg(QString(50, QLatin1Char('f'))).repeated(6);
    QVERIFY(QDir(work->path()).mkpath(deep));
    const QString first = makeImage(deep + QStringLiteral("a.bin"), 1000, 1);
    const QString second = makeImage(deep + QStringLiteral("b.bin"), 200, 2);
    // Guards the premise of the test: if the path were shortened, the runs below would pass
    // without proving anything.
    QVERIFY(first.size() > 300);
    const QString out = path(deep + QStringLiteral("fw.bin"));

    const Run run = runCli({ "merge", first, second + "@0x400", "-o", out, "-q" });
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(readFile(out) == expectedMergedImage({ pattern(1000, 1), pattern(200, 2) }, { 0, 0x400 }));
    QVERIFY(QFile::exists(path(deep + QStringLiteral("Vantrel_Flash-Addr.txt"))));
    // Replaced a second time, and refused when the output is an input.
    QCOMPARE(runCli({ "merge", first, "-o", out, "-q" }).status, 0);
    // Recognising the output as an input has to work for long paths too; otherwise this run would
    // overwrite its own input.
    QCOMPARE(runCli({ "merge", first, "-o", first, "-q" }).status, 2);
    QCOMPARE(readFile(first), pattern(1000, 1));
}

void CliTest::progress_data()
{
    QTest::addColumn<bool>("terminal"); // standard error on a pseudo-terminal, else a pipe
    QTest::addColumn<bool>("quiet");
    QTest::newRow("terminal") << true << false;
    QTest::newRow("terminal, --quiet") << true << true;
    QTest::newRow("pipe") << false << false;
}

void CliTest::progress()
{
    QFETCH(bool, terminal);
    QFETCH(bool, quiet);
    const QString big = path(QStringLiteral("big.bin"));
    {
        QFile file(big);
        // Sets the size without writing any data, which gives an 80 MiB file of zeros quickly. 80
        // << 20 is 0x05000000, the length in the listing lines below.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(80) << 20));
    }
    QStringList arguments { "merge", big, "-o", path("out.bin") };
    if (quiet)
        arguments.append("--quiet");
    QByteArray shown; // everything the command printed, standard error included
    // Only the terminal rows need the tools; the pipe row runs everywhere.
    if (terminal && linuxToolsMissingHere())
        QSKIP(linuxToolsMissingHere());
    // On a terminal both streams of the tool arrive mixed in run.out. The option -e makes script
    // return the status of the command, which would otherwise be lost.
    if (terminal) {
        // script gives the command a terminal and copies what it prints.
        const Run run = runProgram(QStringLiteral("script"),
                                   { "-qfec", QStringLiteral(QUORVEL_CLI " ") + arguments.join(' '), "/dev/null" });
        QCOMPARE(run.status, 0);
        shown = run.out;
    } else {
        const Run run = runCli(arguments);
        QCOMPARE(run.status, 0);
        // Without a terminal there must be no progress at all, not even with the line controls
        // left out.
        QCOMPARE(run.err, QByteArray());
        shown = run.out;
    }
    const bool progressShown = terminal && !quiet;
    // Progress depends on both conditions, a terminal and no --quiet. Each check states what must
    // be there in one case and must be missing in the others.
    QCOMPARE(shown.contains("\rmerging 100% 80.0 MiB/80.0 MiB"), progressShown);
    QCOMPARE(shown.contains("merging 0% "), progressShown);
    // The carriage return goes to the start of the line and the escape sequence erases it, so the
    // listing does not share a line with the rest of the progress text.
    QCOMPARE(shown.contains("\r\x1b[K{0x00000000, 0x05000000},//"), progressShown); // cleared first
    // The listing line itself depends on --quiet alone, so it also appears in the pipe row.
    QCOMPARE(shown.contains("{0x00000000, 0x05000000},//"), !quiet);
}

void CliTest::stoppedMergeKeepsTheOutput_data()
{
    QTest::addColumn<bool>("interrupt"); // Ctrl-C, else the merge is killed
    QTest::newRow("killed") << false;
    QTest::newRow("interrupted (Ctrl-C)") << true;
}

namespace {

// How far the merge has got: the bytes it has written, from the kernel's counter on Linux;
// elsewhere the size of the replacement beside out, the one file it writes.
qint64 bytesWrittenBy(const QProcess &merge, const QString &out)
{
#ifdef Q_OS_LINUX
    Q_UNUSED(out);
    // The counter wchar adds up what the process has passed to write calls. It grows whether or
    // not the data has reached the disk, and whatever file it goes to.
    const QByteArray counters = readFile(QStringLiteral("/proc/%1/io").arg(merge.processId()));
    const int at = counters.indexOf("wchar: ");
    // The label "wchar: " is seven characters long, so the number starts at at + 7 and runs to the
    // line end. If the counters cannot be read, 0 is returned, which the caller takes as not yet
    // started.
    return at < 0 ? 0 : counters.mid(at + 7, counters.indexOf('\n', at) - at - 7).toLongLong();
#else
    Q_UNUSED(merge);
    const QFileInfo target(out);
    qint64 largest = 0;
    // Looks for files called out.bin.*.tmp when out is out.bin. This depends on how the tool names
    // its replacement files, so a change there would leave this at 0.
    for (const QFileInfo &entry : target.dir().entryInfoList({ target.fileName() + ".*.tmp" })) {
        QFile replacement(entry.filePath()); // its open handle tells the size the folder may not yet
        if (replacement.open(QIODevice::ReadOnly))
            largest = qMax(largest, replacement.size());
    }
    return largest;
#endif
}

} // namespace

// Stops a merge in the middle, by a kill or by an interrupt, and checks that the old output and
// the old listing are whole. An interrupted merge must also clean up behind itself; a killed one
// has no chance to, so its leftovers are not checked.
void CliTest::stoppedMergeKeepsTheOutput()
{
    QFETCH(bool, interrupt);
#ifndef Q_OS_UNIX
    if (interrupt)
        QSKIP("Ctrl-C reaches a Windows program only through a console it shares with the sender, "
              "and the test's child has none");
#endif
    // Large enough that the kill lands while the image is still being written.
    const QString big = path(QStringLiteral("big.bin"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block = pattern(1 << 20, 7);
        // 256 blocks of 1 MiB. The stop comes once more than 64 MiB are written, a quarter of the
        // image, so much of the work still lies ahead.
        for (int i = 0; i < 256; ++i)
            QVERIFY(file.write(block) == block.size());
    }
    const QString out = path(QStringLiteral("out.bin"));
    const QString listing = path(QStringLiteral("Vantrel_Flash-Addr.txt"));
    QVERIFY(writeFile(out, "previous image"));
    QVERIFY(writeFile(listing, "previous listing"));

    QProcess merge;
    merge.start(QStringLiteral(QUORVEL_CLI), { "merge", big, "-o", out });
    QVERIFY(merge.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    bool writing = false;
    // Polls until enough is written, the merge has ended or 20 seconds have passed. The check that
    // follows turns both other ways out into a failure with a clear reason.
    while (!writing && waited.elapsed() < 20000 && merge.state() == QProcess::Running)
        writing = bytesWrittenBy(merge, out) > (64 << 20);
    QVERIFY2(writing, "the merge ended before it could be killed");
#ifdef Q_OS_UNIX
    // SIGINT is what Ctrl-C sends; the tool can catch it. QProcess::kill() sends SIGKILL on Unix,
    // which no process can catch.
    if (interrupt)
        ::kill(pid_t(merge.processId()), SIGINT);
    else
#endif
        merge.kill();
    QVERIFY(waitForEnd(merge, 10000));
    if (interrupt) {
        QCOMPARE(merge.exitStatus(), QProcess::NormalExit);
        // 130 is 128 + 2, the usual status for an end by SIGINT, whose number is 2. Here it comes
        // from a normal exit, since the tool handles the signal.
        QCOMPARE(merge.exitCode(), 130);
        QStringList entries = QDir(work->path()).entryList(QDir::Files | QDir::Hidden);
        // Sorting the strings puts capitals before small letters, hence the listing comes first in
        // the expected names.
        entries.sort();
        QCOMPARE(entries, QStringList({ "Vantrel_Flash-Addr.txt", "big.bin", "out.bin" }));
    } else {
        QCOMPARE(merge.exitStatus(), QProcess::CrashExit);
    }

    QCOMPARE(readFile(out), QByteArray("previous image"));
    QCOMPARE(readFile(listing), QByteArray("previous listing"));
}

// Each row changes one byte of the 4596 that mergedImage() makes and names the message it must
// cause. The header holds the length at 372 to 375, the crc at 376 to 379 and the inverted crc at
// 380 to 383.
void CliTest::verifyRejectsDamage_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("reported");
    QTest::newRow("first byte") << 0 << QByteArray("crc field is wrong");
    // 371 is the last byte before the header, so the row shows that the checksum covers the data
    // right up to it.
    QTest::newRow("before the header") << 371 << QByteArray("crc field is wrong");
    // 2000 lies in the gap between 1000 and 4095, so the fill bytes count towards the crc as well.
    QTest::newRow("in the gap") << 2000 << QByteArray("crc field is wrong");
    // The second image covers 4096 to 4595, and 4095 + 500 = 4595 is its last byte.
    QTest::newRow("last byte") << 4095 + 500 << QByteArray("crc field is wrong");
    QTest::newRow("length field") << 372 << QByteArray("length field is wrong");
    // 379 and 383 are the last bytes of their fields, so all four bytes of each must enter the
    // comparison.
    QTest::newRow("crc field") << 379 << QByteArray("crc field is wrong");
    QTest::newRow("inverted crc field") << 383 << QByteArray("inverted crc field is wrong");
}

void CliTest::verifyRejectsDamage()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, reported);
    const QString image = mergedImage();
    // Proves first that the untouched image passes. Without this, an image that was bad from the
    // start would satisfy the checks further down.
    const Run intact = runCli({ "verify", image });
    QCOMPARE(intact.status, 0);
    QVERIFY(intact.out.contains("OK"));

    QByteArray bytes = readFile(image);
    // Flips only the lowest bit, the smallest change there is, and one that surely makes the byte
    // differ.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
    QVERIFY(writeFile(image, bytes));
    const Run damaged = runCli({ "verify", image });
    // Damage is a result of the check, not a failure to run it: status 1 with the report on
    // standard output. A file that cannot be checked gives 2 and a message on standard error.
    QCOMPARE(damaged.status, 1);
    QVERIFY2(damaged.out.contains(reported), damaged.out.constData());
    QVERIFY(!damaged.out.contains("OK"));
}

void CliTest::verifyUnreadable_data()
{
    QTest::addColumn<int>("size"); // -1: no file at all
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("missing") << -1 << QByteArray("none.bin: no such file\n");
    // 383 is one byte below the smallest length that can be checked.
    QTest::newRow("383 bytes") << 383 << QByteArray("s.bin: the image is 383 bytes; the header block needs 384\n");
    QTest::newRow("empty") << 0 << QByteArray("s.bin: the image is 0 bytes; the header block needs 384\n");
}

// A file verify cannot check says why: it is missing or unreadable, or too short, and how long.
void CliTest::verifyUnreadable()
{
    QFETCH(int, size);
    QFETCH(QByteArray, says);
    // A negative size takes a path without creating the file; all other sizes write one, an empty
    // one for 0.
    const QString file = size < 0 ? path(QStringLiteral("none.bin")) : makeImage(QStringLiteral("s.bin"), size, 1);
    const Run run = runCli({ "verify", file });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.endsWith(says), run.err.constData());
}

void CliTest::crcOfAFile()
{
    QVERIFY(writeFile(path(QStringLiteral("check.txt")), "123456789"));
    const Run run = runCli({ "crc", path(QStringLiteral("check.txt")) });
    QCOMPARE(run.status, 0);
    // "123456789" is the customary input for telling CRC variants apart. The common CRC-32 gives
    // 0xCBF43926 for it, so this line also pins that crc without --algorithm uses another variant.
    QCOMPARE(run.out, QByteArray("0x2DFD2D88\n"));
    QCOMPARE(runCli({ "crc", path(QStringLiteral("none")) }).status, 2);
}

// The texts are looked for as part of the output, spaces and line ends included. Rewording or
// realigning the help therefore means changing these rows with it.
void CliTest::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("tool help") << QStringList { "--help" } << QByteArray("merge FIRST");
    QTest::newRow("tool version") << QStringList { "--version" }
                                  << QByteArray("quorvel-cli " QUORVEL_VERSION "\n");
    QTest::newRow("help") << QStringList { "help" } << QByteArray("merge FIRST");
    QTest::newRow("help merge") << QStringList { "help", "merge" } << QByteArray("--no-header");
    QTest::newRow("help formats") << QStringList { "help", "formats" }
                                  << QByteArray("srec   read, write  .srec .s19 .s28 .s37 .mot");
    QTest::newRow("help layouts") << QStringList { "help", "layouts" } << QByteArray("ESP-IDF's partition table");
    QTest::newRow("the tool's help lists the topics") << QStringList { "--help" }
                                                      << QByteArray("\nHelp topics:\n  formats");
    QTest::newRow("help info") << QStringList { "help", "info" } << QByteArray("--json");
    QTest::newRow("help help") << QStringList { "help", "help" } << QByteArray("merge FIRST");
    QTest::newRow("help merge: a usage it takes") << QStringList { "help", "merge" }
                                                  << QByteArray("Usage: quorvel-cli merge FIRST [IMAGE[@OFFSET]...] -o OUT [options]\n");
    QTest::newRow("help verify: a usage it takes") << QStringList { "help", "verify" }
                                                   << QByteArray("Usage: quorvel-cli verify IMAGE [options]\n");
    // This row and the three after it hold the complete option list of a command as the tool's
    // help shows it, so a new option has to be added here too.
    QTest::newRow("the tool's help: every option of verify")
            << QStringList { "--help" }
            << QByteArray("verify IMAGE [--format bin|hex|srec|uf2|elf|ti-txt|vmem] [--uf2-family NAME|0xID]\n"
                          "                          [--readback] [--checksum ALGO:LO..HI@ADDR[,be] ...] [--fill BYTE] [--json]\n"
                          "                          [--byte-swap 2|4|8] [--vmem-width 8|16|32]\n");
    QTest::newRow("the tool's help: every option of crc")
            << QStringList { "--help" }
            << QByteArray("crc FILE [--format bin|hex|srec|uf2|elf|ti-txt|vmem] [--uf2-family NAME|0xID]\n"
                          "                       [--algorithm ALGO] [--range LO..HI] [--byte-swap 2|4|8] [--vmem-width 8|16|32]\n");
    QTest::newRow("the tool's help: every option of info")
            << QStringList { "--help" }
            << QByteArray("info FILE... [--format bin|hex|srec|uf2|elf|ti-txt|vmem] [--uf2-family NAME|0xID] [--json]\n"
                          "                        [--byte-swap 2|4|8] [--vmem-width 8|16|32]\n");
    QTest::newRow("the tool's help: every option of diff")
            << QStringList { "--help" }
            << QByteArray("diff A B [--format bin|hex|srec|uf2|elf|ti-txt|vmem] [--uf2-family NAME|0xID]\n"
                          "                        [--fill BYTE] [--ignore-header] [--base ADDRESS] [--json]\n"
                          "                        [--byte-swap 2|4|8] [--vmem-width 8|16|32]\n");
    QTest::newRow("help --help") << QStringList { "help", "--help" } << QByteArray("merge FIRST");
    // Adds two rows for each of the five commands, so that --help and --version are also taken
    // behind a command and without its usual arguments.
    for (const char *command : { "merge", "verify", "crc", "info", "diff" }) {
        QTest::newRow(qPrintable(QString::fromLatin1(command) + " help"))
                << QStringList { command, "--help" } << QByteArray("Usage:");
        QTest::newRow(qPrintable(QString::fromLatin1(command) + " version"))
                << QStringList { command, "--version" } << QByteArray("quorvel-cli " QUORVEL_VERSION "\n");
    }
}

void CliTest::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shown);
    const Run run = runCli(arguments);
    // Help that was asked for counts as success and goes to standard output.
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(shown));
}

void CliTest::mistypedWords_data()
{
    QTest::addColumn<QStringList>("arguments"); // A stands for a raw image
    QTest::addColumn<QString>("said"); // the one line on standard error

    // The common end of the rows for merge. The addition binds tighter than <<, so each row
    // appends it to its text before the text is stored.
    const QString merge = QStringLiteral("; see 'quorvel-cli help merge'");
    QTest::newRow("an option one letter short") << QStringList { "merge", "A", "--padto", "4K", "-o", "out.bin" }
                                                << "merge: unknown option '--padto' (did you mean --pad-to?)" + merge;
    QTest::newRow("an option with one dash") << QStringList { "merge", "A", "-padto", "4K" }
                                             << "merge: unknown option '-padto' (did you mean --pad-to?)" + merge;
    QTest::newRow("two letters swapped") << QStringList { "merge", "A", "--no-haeder" }
                                         << "merge: unknown option '--no-haeder' (did you mean --no-header?)" + merge;
    // A word that is the beginning of an option is enough for a suggestion, though --flash lacks
    // five characters of --flash-size.
    QTest::newRow("the start of an option") << QStringList { "merge", "A", "--flash" }
                                            << "merge: unknown option '--flash' (did you mean --flash-size?)" + merge;
    // When no known name is close there must be no suggestion at all; this row and the one for
    // splice check that the guess is left out.
    QTest::newRow("nothing like it") << QStringList { "merge", "A", "--frobnicate" } << "merge: unknown option '--frobnicate'" + merge;
    QTest::newRow("an unknown letter") << QStringList { "merge", "A", "-x" } << "merge: unknown option '-x'" + merge;
    QTest::newRow("a value missing") << QStringList { "merge", "A", "--output" } << "merge: missing value after '--output'" + merge;
    QTest::newRow("verify") << QStringList { "verify", "A", "--readbak" }
                            << "verify: unknown option '--readbak' (did you mean --readback?); see 'quorvel-cli help verify'";
    QTest::newRow("crc") << QStringList { "crc", "A", "--algoritm", "crc32" }
                         << "crc: unknown option '--algoritm' (did you mean --algorithm?); see 'quorvel-cli help crc'";
    QTest::newRow("info") << QStringList { "info", "A", "--jsn" }
                          << "info: unknown option '--jsn' (did you mean --json?); see 'quorvel-cli help info'";
    QTest::newRow("diff") << QStringList { "diff", "A", "A", "--ignore-headers" }
                          << "diff: unknown option '--ignore-headers' (did you mean --ignore-header?); see 'quorvel-cli help diff'";
    QTest::newRow("a command") << QStringList { "mrege", "A" }
                               << "unknown command 'mrege' (did you mean merge?); see 'quorvel-cli --help'";
    QTest::newRow("a command like none") << QStringList { "splice", "A" } << "unknown command 'splice'; see 'quorvel-cli --help'";
    QTest::newRow("a help topic") << QStringList { "help", "formts" }
                                  << "no command or help topic 'formts' (did you mean formats?); see 'quorvel-cli --help'";
    // Not a misspelling but a wrong order. The message shows where the option belongs instead of
    // calling it unknown.
    QTest::newRow("an option before the command") << QStringList { "-q", "merge", "A", "-o", "out.bin" }
                                                  << "option '-q' before the command: options follow it, as in "
                                                     "'quorvel-cli merge ... -q'; see 'quorvel-cli --help'";
}

// A slip of the keyboard is told in one line, with the name that was likely meant.
void CliTest::mistypedWords()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const QString a = makeImage(QStringLiteral("a.bin"), 1000, 1);
    // Only the word A by itself is replaced, so options and commands that contain the letter are
    // left as the row has them.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), a);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^out.bin$")), path("out.bin"));
    const Run run = runCli(arguments);
    QCOMPARE(run.status, 2);
    // The whole of standard error is compared. A second message or a usage text behind the line
    // would fail the row.
    QCOMPARE(QString::fromUtf8(run.err), "quorvel-cli: " + said + '\n');
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(path("out.bin")));
}

void CliTest::limitsNamed_data()
{
    QTest::addColumn<QStringList>("arguments"); // A and B stand for raw images of 1000 bytes, L for a layout
    QTest::addColumn<QString>("said"); // standard error after "quorvel-cli: merge: "; DIR is the work folder

    const QStringList out { "-o", "out.bin" };
    // 0x80000000 is one more than the highest offset, 0x7FFFFFFF.
    QTest::newRow("an offset past the highest") << QStringList { "A", "B@0x80000000" } + out
                                                << "invalid offset '0x80000000' for DIR/b.bin: the highest offset is 0x7FFFFFFF";
    QTest::newRow("a layout that is not there") << QStringList { "A", "B@app0", "--layout", "missing.csv" } + out
                                                << "missing.csv: no such file";
    // The message lists the regions of the table that limitsNamed() writes to flash.csv, so that
    // file and this text have to change together.
    QTest::newRow("a region the layout has not") << QStringList { "A", "B@app9", "--layout", "L" } + out
                                                 << "DIR/b.bin@app9: --layout has no region 'app9'; its regions: boot, app0, app1";
    QTest::newRow("a region without a layout") << QStringList { "A", "B@app0" } + out
                                               << "DIR/b.bin@app0: a region name needs --layout FILE, the table that names the regions";
    // Both ends of the range are valid numbers; the fault lies in 0x500 being above 0x400. The
    // same message explains the whole form of the option.
    QTest::newRow("a checksum range upside down") << QStringList { "A", "--checksum", "crc32:0x500..0x400@0x600" } + out
                                                  << "invalid --checksum 'crc32:0x500..0x400@0x600' (ALGO:LO..HI@ADDR, or "
                                                     "ALGO:LO..HI@ADDR,be for a big-endian value; LO..HI with LO below HI and "
                                                     "HI at most 0x100000000, each decimal, 0x... or with K or M)";
    // Both sides of an overlap by the addresses they cover, and by the offsets typed.
    QTest::newRow("an overlap") << QStringList { "A", "B@999" } + out
                                << "DIR/b.bin@999 (0x000003E7..0x000007CF) overlaps DIR/a.bin (0x00000000..0x000003E8); "
                                   "--overlap identical or replace merges what both supply";
    // A third image at 0xB00, or 2816, meets the second, which runs from 0x800 to 0x800 + 1000 =
    // 0xBE8. Both sides are named with the offsets as typed and with the range, whose end is the
    // first address no longer covered.
    QTest::newRow("an overlap of two images at typed offsets")
            << QStringList { "A", "B@0x800", "A@0xB00" } + out
            << "DIR/a.bin@0xB00 (0x00000B00..0x00000EE8) overlaps DIR/b.bin@0x800 (0x00000800..0x00000BE8)"
               "; --overlap identical or replace merges what both supply";
    // The offset typed in decimal is repeated in decimal, 4096, while the range behind it is in
    // hex: 0x1000 to 0x1000 + 1000 = 0x13E8.
    QTest::newRow("offsets out of order") << QStringList { "A", "B@0x2000", "B@4096" } + out
                                          << "DIR/b.bin@4096 (0x00001000..0x000013E8) starts before DIR/b.bin@0x2000 "
                                             "(0x00002000..0x000023E8), the image before it; offsets must ascend";
}

void CliTest::limitsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    makeImage(QStringLiteral("a.bin"), 1000, 1);
    makeImage(QStringLiteral("b.bin"), 1000, 2);
    // The two app regions leave their offset blank. The rows need only the names in this table.
    QVERIFY(writeFile(path("flash.csv"), "boot, 0x0, 32K\napp0, , 448K\napp1, , 448K\n"));
    QStringList resolved { "merge" };
    // Decides word by word what is a placeholder. Options, the checksum range and the missing
    // layout pass as they are, since the messages repeat them as typed; in the rest A and B become
    // paths, with whatever offset follows them kept.
    for (const QString &argument : arguments)
        resolved.append(argument == QLatin1String("L") ? path("flash.csv")
                        : argument == QLatin1String("missing.csv") || argument.startsWith(QLatin1String("--"))
                                || argument.contains(QLatin1String(".."))
                                || argument == QLatin1String("-o")
                        ? argument
                        : QString(argument).replace(QRegularExpression(QStringLiteral("^A")), path("a.bin"))
                                  .replace(QRegularExpression(QStringLiteral("^B")), path("b.bin"))
                                  .replace(QRegularExpression(QStringLiteral("^out.bin$")), path("out.bin")));
    const Run run = runCli(resolved);
    QCOMPARE(run.status, 2);
    // DIR is replaced on a copy of the expected text, because the name of the temporary folder is
    // new in each row.
    QCOMPARE(QString::fromUtf8(run.err),
             "quorvel-cli: merge: " + QString(said).replace(QLatin1String("DIR"), work->path()) + '\n');
    QVERIFY(!QFile::exists(path("out.bin")));
}

// Covers the ways in which the tool fills standard output: image data raw and as text, the
// listing, a report and the help. Some are large and some only a few lines, and all must end
// alike.
void CliTest::closedPipe_data()
{
    QTest::addColumn<QStringList>("arguments"); // A stands for a raw image of 1 MiB
    QTest::newRow("a raw image") << QStringList { "merge", "A", "-o", "-", "--no-header" };
    QTest::newRow("Intel HEX") << QStringList { "merge", "A", "-o", "-", "--format", "hex", "--no-header" };
    QTest::newRow("the listing") << QStringList { "merge", "A", "-o", "OUT", "--listing", "-", "--no-header" };
    QTest::newRow("info") << QStringList { "info", "A" };
    QTest::newRow("the help") << QStringList { "--help" };
}

// As cat into a head that took its lines: no word, and the end of a process killed by SIGPIPE.
void CliTest::closedPipe()
{
#ifndef Q_OS_UNIX
    QSKIP("the pipe is made with POSIX calls; on Windows, which has no SIGPIPE, the same runs end "
          "with status 1 and no word");
#else
    QFETCH(QStringList, arguments);
    // 1 MiB is more than a pipe usually holds, though with no reader even the first write fails.
    const QString a = makeImage(QStringLiteral("a.bin"), 1 << 20, 1);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), a);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), path("out.bin"));
    const PipeRun run = runIntoClosedPipe(arguments);
    // The process must end by the signal itself, not by an exit with an error status, so that a
    // shell sees what it sees from other tools in a pipeline.
    QCOMPARE(run.signal, SIGPIPE);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    // Nothing is left behind: no scratch file, no listing written beside the image.
    QStringList left = QDir(work->path()).entryList(QDir::Files | QDir::Hidden);
    // In the listing row the image goes to a real file, which may stay there. In the other rows
    // there is no such entry and the call changes nothing.
    left.removeAll(QStringLiteral("out.bin"));
    QCOMPARE(left, QStringList { "a.bin" });
#endif
}

void CliTest::countsAgree_data()
{
    QTest::addColumn<QStringList>("arguments"); // ONE stands for a file of one byte, R for a readback
    QTest::addColumn<QByteArray>("shown"); // a line of standard output
    // A count of one must read "1 byte" and not "1 bytes". The range ends at the first address
    // after the data, so a single byte at 0 is shown as 0 to 1.
    QTest::newRow("info: a region of one byte") << QStringList { "info", "ONE" } << QByteArray("  0x00000000..0x00000001 (1 byte)\n");
    // --no-header is needed because an image of one byte is far below the 384 bytes that the
    // header block asks for.
    QTest::newRow("merge --check: one image of one byte")
            << QStringList { "merge", "ONE", "--check", "--no-header" } << QByteArray("OK: 1 image, 1 byte; nothing written\n");
    QTest::newRow("verify --readback: one erased byte")
            << QStringList { "verify", "R", "--readback" } << QByteArray("erased: 1 byte after the image\n");
}

void CliTest::countsAgree()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shown);
    QVERIFY(writeFile(path("one.bin"), "Z"));
    // A valid merged image of 1000 bytes with one erased byte, 0xFF, behind it, which makes the
    // count in the message exactly one.
    QVERIFY(writeFile(path("readback.bin"), expectedMergedImage({ pattern(1000, 1) }, { 0 }) + '\xFF'));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^ONE$")), path("one.bin"));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^R$")), path("readback.bin"));
    const Run run = runCli(arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.out.contains(shown), run.out.constData());
}

// Tells apart what may be overwritten without a word, which is erased flash, zeros or an earlier
// header, from data that deserves a warning.
void CliTest::headerGuard_data()
{
    QTest::addColumn<QByteArray>("block"); // bytes 372..383 of a 1000-byte first image
    QTest::addColumn<bool>("warns");

    // A header as the tool writes it: length, crc and the inverted crc, each in four bytes with
    // the low byte first. The length says 4096 though the image has 1000 bytes, so a header must
    // be recognised without its length matching the file.
    char stamped[12];
    qToLittleEndian<quint32>(4096, stamped);
    qToLittleEndian<quint32>(0x12345678, stamped + 4);
    qToLittleEndian<quint32>(~0x12345678u, stamped + 8);
    QTest::newRow("erased") << QByteArray(12, '\xFF') << false;
    QTest::newRow("zero") << QByteArray(12, '\0') << false;
    QTest::newRow("a header stamped before") << QByteArray(stamped, 12) << false;
    QTest::newRow("code") << QByteArray::fromHex("00BF70470148024B1A6810B5") << true;
    // Eleven erased bytes and an 'x' in byte 383: a single byte that is not erased must be enough
    // for the warning.
    QTest::newRow("one stray byte") << QByteArray(11, '\xFF') + 'x' << true;
}

void CliTest::headerGuard()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, warns);
    QByteArray first = pattern(1000, 1);
    // Puts twelve bytes in place of twelve, so the image keeps its 1000 bytes and only the header
    // area differs between the rows.
    first.replace(372, 12, block);
    QVERIFY(writeFile(path(QStringLiteral("first.bin")), first));

    // --quiet is given on purpose: it silences the listing, but the warning must still come.
    const Run run = runCli({ "merge", path("first.bin"), "-o", path("out.bin"), "--quiet" });
    QCOMPARE(run.status, 0);
    // The message shows the bytes in question as capital hex pairs with spaces between them, for
    // example 00 BF 70 47 at the start of the code row.
    const QByteArray warning = "quorvel-cli: warning: " + path("first.bin").toUtf8()
            + ": bytes 372..383 hold data (" + block.toHex(' ').toUpper()
            + "); the header replaces them (--no-header keeps them)\n";
    QCOMPARE(run.err, warns ? warning : QByteArray());
    // The header is stamped with or without a warning; the warning never stops the merge.
    QVERIFY(readFile(path(QStringLiteral("out.bin"))) == expectedMergedImage({ first }, { 0 }));

    // Without the header nothing is stamped and nothing is said.
    const Run plain = runCli({ "merge", path("first.bin"), "-o", path("plain.bin"), "--no-header" });
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.err, QByteArray());
    QVERIFY(readFile(path(QStringLiteral("plain.bin"))) == first);
}

void CliTest::plainConversionMatchesObjcopy()
{
    // No header block to protect: an image may start right after a short first one.
    const Run joined = runCli({ "merge", makeImage("short.bin", 100, 4), makeImage("tail.bin", 50, 3) + "@100",
                                "-o", path("joined.bin"), "--no-header", "-q" });
    // The second image starts at 100, inside what would be the header block. With a header this
    // merge would be refused, so a status of 0 shows that the rule is dropped together with the
    // header.
    QCOMPARE(joined.status, 0);
    QCOMPARE(readFile(path(QStringLiteral("joined.bin"))), pattern(100, 4) + pattern(50, 3));

    // Two runs with a hole between them; as a plain conversion the header block keeps its bytes.
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why);
    // The first run covers 400 bytes and the second starts at 0x200, or 512, so 112 bytes between
    // them have to be filled. The first run reaches past 383, so the header area holds real data
    // that must survive.
    const QByteArray text = intelHexOf({ { 0x08000000, pattern(400, 2) }, { 0x08000200, pattern(16, 5) } });
    QVERIFY(writeFile(path(QStringLiteral("boot.hex")), text));
    const Run objcopy = runProgram(QStringLiteral("objcopy"), { "-I", "ihex", "-O", "binary", "--gap-fill",
                                                               "0xFF", path("boot.hex"), path("objcopy.bin") });
    // Comes after the checks that need no other program, so those have already run when the
    // comparison is skipped.
    if (objcopy.status != 0)
        QSKIP("objcopy is not on this machine");
    QCOMPARE(runCli({ "merge", path("boot.hex"), "-o", path("plain.bin"), "--no-header", "-q" }).status, 0);
    // Both programs start their output at the lowest address used, 0x08000000, so the files have
    // 512 + 16 = 528 bytes and not the distance from address 0.
    QCOMPARE(readFile(path(QStringLiteral("plain.bin"))), readFile(path(QStringLiteral("objcopy.bin"))));
}

void CliTest::imageToATerminal_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("status");
    QTest::newRow("raw is refused") << "bin" << 2;
    // The text goes into a command line that a shell reads, so a format can bring an option of its
    // own along, as here the family that UF2 needs.
    QTest::newRow("UF2 is refused too") << "uf2 --uf2-family RP2040" << 2;
    QTest::newRow("Intel HEX is text") << "hex" << 0;
    QTest::newRow("S-records are text") << "srec" << 0;
}

void CliTest::imageToATerminal()
{
    QFETCH(QString, format);
    QFETCH(int, status);
    if (const char *why = linuxToolsMissingHere())
        QSKIP(why); // and a Windows console would have to be the test's own, which a run has none of
    // script gives the command a terminal for its standard output.
    const QString command = QStringLiteral(QUORVEL_CLI " merge %1 -o - --format %2 --no-header")
                                    .arg(makeImage("a.bin", 1000, 1), format);
    // The option -e passes the status of the tool through script. Both of its streams come back in
    // run.out, which is why the refusal is looked for there and not in run.err.
    const Run run = runProgram(QStringLiteral("script"), { "-qfec", command, "/dev/null" });
    QCOMPARE(run.status, status);
    if (status != 0)
        QVERIFY2(run.out.contains("quorvel-cli: merge: -o -: standard output is a terminal"), run.out.constData());
    else
        QVERIFY2(run.out.startsWith(format == "hex" ? ":020000040000FA" : "S00A0000"), run.out.constData());
}

// Each tail is what a readback of the flash holds behind the 4596 bytes of mergedImage(). Only a
// tail made of nothing but 0xFF counts as erased.
void CliTest::readback_data()
{
    QTest::addColumn<QByteArray>("tail"); // what the flash holds after the image
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("erased flash after the image") << QByteArray(3000, '\xFF') << 0 << QByteArray("erased: 3000 bytes after the image\nOK\n");
    QTest::newRow("nothing after the image") << QByteArray() << 0 << QByteArray("erased: 0 bytes after the image\nOK\n");
    // The stray byte follows 100 erased ones, so its offset is 4596 + 100 = 4696, or 0x1258. The
    // address counts from the start of the file, not from the end of the image.
    QTest::newRow("a byte left over")
            << QByteArray(100, '\xFF') + '\x12' + QByteArray(10, '\xFF') << 1
            << QByteArray("not erased: byte 0x12 at offset 0x00001258 (4696), after the image\nINVALID\n");
}

void CliTest::readback()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, status);
    QFETCH(QByteArray, says);
    const QString image = mergedImage();
    QVERIFY(writeFile(path(QStringLiteral("flash.bin")), readFile(image) + tail));

    const Run run = runCli({ "verify", "--readback", path("flash.bin") });
    QCOMPARE(run.status, status);
    // Compares the end of the output, as the lines before it describe the image itself.
    QVERIFY2(run.out.endsWith(says), run.out.constData());
    // Plain verify takes the whole readback for the image, which no longer matches its length.
    QCOMPARE(runCli({ "verify", path("flash.bin") }).status, tail.isEmpty() ? 0 : 1);

    const Run json = runCli({ "verify", "--readback", "--json", path("flash.bin") });
    QCOMPARE(json.status, status);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    // With --readback the length is the one of the image found in the file, 4596, whatever the
    // tail adds.
    QCOMPARE(object.value("length").toInt(), 0x1000 + 500);
    const QByteArray merged = readFile(image);
    // The expected crc is read from the merged image, where the field starts at byte 376 with the
    // low byte first.
    QCOMPARE(object.value("crcText").toString(),
             QString::asprintf("0x%08X", qFromLittleEndian<quint32>(merged.constData() + 376)));
    QCOMPARE(object.value("valid").toBool(), status == 0);
    QCOMPARE(qint64(object.value("readback").toObject().value("notErasedAt").toDouble(-1)), status == 0 ? -1 : 0x1258);
}

// Compares the fields of the JSON report with values worked out here, then checks that the report
// is refused where something else wants standard output.
void CliTest::mergeJson()
{
    // Erased header areas, so that the only warning is the far region's.
    QByteArray first = pattern(1000, 1);
    first.replace(372, 12, QByteArray(12, '\xFF'));
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), first));
    makeImage("b.bin", 500, 2);
    const Run run = runCli({ "merge", path("a.bin"), path("b.bin") + "@0x1100000", "-o", path("fw.hex"), "--base",
                             "0x08000000", "--json", "-q" });
    QCOMPARE(run.status, 0);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    // 17 << 20 is 0x1100000, the offset given on the command line, so the expected image has 17
    // MiB and 500 bytes, nearly all of it fill.
    const QByteArray image = expectedMergedImage({ first, pattern(500, 2) }, { 0, 17 << 20 });
    const quint32 crc = qFromLittleEndian<quint32>(image.constData() + 376);
    QCOMPARE(report.value("output").toString(), path("fw.hex"));
    QCOMPARE(report.value("format").toString(), QStringLiteral("hex"));
    QCOMPARE(report.value("base").toString(), QStringLiteral("0x08000000"));
    // JSON numbers are read as doubles, which hold these values exactly. A crc above 0x7FFFFFFF
    // would not fit the int that toInt() returns.
    QCOMPARE(qint64(report.value("length").toDouble()), qint64(image.size()));
    QCOMPARE(qint64(report.value("crc").toDouble()), qint64(crc));
    QCOMPARE(report.value("crcText").toString(), QString::asprintf("0x%08X", crc));
    const QJsonArray images = report.value("images").toArray();
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[1].toObject().value("path").toString(), path("b.bin"));
    QCOMPARE(images[1].toObject().value("format").toString(), QStringLiteral("bin"));
    QCOMPARE(qint64(images[1].toObject().value("offset").toDouble()), qint64(17 << 20));
    QCOMPARE(images[1].toObject().value("size").toInt(), 500);
    // The ranges are absolute addresses, unlike the offset above: 0x08000000 + 0x1100000 =
    // 0x09100000, and 500 bytes further 0x091001F4, the first address no longer covered.
    QCOMPARE(images[1].toObject().value("ranges").toArray(),
             QJsonArray({ QJsonArray({ "0x09100000", "0x091001F4" }) }));
    const QJsonArray warnings = report.value("warnings").toArray();
    QCOMPARE(warnings.size(), 1);
    // The same warning has to appear in the report and on standard error, and -q does not suppress
    // it.
    QVERIFY(run.err.contains(warnings[0].toString().toUtf8()));
    QVERIFY(QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));

    // The report itself goes to standard output, so neither the image nor the listing may be sent
    // there as well.
    for (const QStringList &clash : { QStringList { "-o", "-" }, QStringList { "-o", path("x.bin"), "--listing", "-" } }) {
        const Run refused = runCli(QStringList { "merge", path("a.bin"), "--json" } + clash);
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.out, QByteArray());
    }
}

// Supplies main() and the application object that the window test relies on. The .moc file has to
// be included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(CliTest)
#include "tst_cli.moc"
