/*
 * Drives the main window as a user would, choosing image files, typing an offset, pressing the
 * merge button and answering the dialogs, then checks the files, messages, log text and progress
 * stages that come out. init() gives a test a fresh temporary directory, makes it the current one
 * and builds the window there; cleanup() undoes this and fails the test if a queued dialog answer
 * was left over. A typical test calls select(), may overwrite the proposed offset, calls
 * mergeInto() and compares the output with expectedImage(), computed from the input bytes. The
 * settings file bin_path.ini lies beside the test program, outside that directory, so it is
 * removed before and after a test to keep remembered paths from leaking into the next one.
 */
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "merge/imagestream.h"
#include "merge/layoutmerge.h"
#include "window/mainwindow.h"
#include "decodedbytes.h"
#include "dialogdriver.h"
#include "elfbuilder.h"
#include "lockedfolder.h"
#include "recordtext.h"
#include "specialfiles.h"
#include "testsupport.h"
#include "uf2blocks.h"
#include "windowactions.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QStandardPaths>
#include <QProcess>
#include <QSettings>
#include <QTextEdit>
#include <QtTest>

using namespace TestSupport;

namespace {

// These are compared as whole strings, prefix and punctuation included, so a change of wording in
// the window has to be made here too.
const QString Complete = QStringLiteral("Message: The bin file merge is complete!");
const QString Failed = QStringLiteral("Message: The bin file merge failed!");
const QString ReadFail = QStringLiteral("Error: Read fail,please check the path!");

// Gives the address part of a listing or log line; callers append the file's path to it directly,
// with nothing in between.
QString line(qint64 start, qint64 size)
{
    return addressLineOf(start, size);
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot whose name ends in
// _data fills the table for the slot of the same name, and init() and cleanup() run around each
// row, so rows share no window, directory or settings.
class MergeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void stampedImageKeepsItsInvariant();

    void refusedBeforeTheDialog_data();
    void refusedBeforeTheDialog();
    void outputIsAnInput_data();
    void outputIsAnInput();
    void unreadableEntryStopsTheMerge_data();
    void unreadableEntryStopsTheMerge();
    void writeFailureKeepsTheOldOutput();
    void outputReplaced_data();
    void outputReplaced();
    void inputThatIsNoFile_data();
    void inputThatIsNoFile();
    void outputThatIsNoFile_data();
    void outputThatIsNoFile();
    void outputHeldByAnotherProgram_data();
    void outputHeldByAnotherProgram();
    void listingUsesTheBytesMerged();

    void scratchFilesAndTheirNames();
    void outputNamedAsAScratchFile_data();
    void outputNamedAsAScratchFile();
    void longMergeShowsProgress_data();
    void longMergeShowsProgress();

    void scratchDirectoryInTheCache_data();
    void scratchDirectoryInTheCache();
    void scratchDirectoryInUse();
    void cancelledDialogWritesNothing();
    void twoMergesGiveIdenticalFiles();
    void chinesePathsInTheListing();
    void outputDirectoryIsRemembered();

    void readsEveryFormat_data();
    void readsEveryFormat();
    void bareNameTakesTheFilterSuffix_data();
    void bareNameTakesTheFilterSuffix();
    void txtFollowsTheFilter_data();
    void txtFollowsTheFilter();
    void uf2OutputTakesTheInputsFamily();
    void uf2OutputNeedsAFamily();
    void addressesPastTheOutputFormat_data();
    void addressesPastTheOutputFormat();
    void malformedImageChangesNothing();
    void farRegionLoggedBeforeSaving();
    void joinedHexLoggedBeforeSaving();
    void sameHexTwice();
    void readingALargeHexShowsProgress_data();
    void readingALargeHexShowsProgress();

private:
    // Relative names are resolved in the test's own directory, so nothing a test names this way
    // can touch files outside it.
    QString path(const QString &name) const { return work->filePath(name); }
    QString field(const char *name) const;
    // A null second path means that no second image is chosen.
    void select(const QString &first, const QString &second = QString());
    void mergeInto(const QString &output);
    // The file at output must already hold the text "previous image"; the helper reads it back to
    // prove that it was not touched.
    void expectRefusedBeforeSaving(const QString &message, const QString &output);
    QStringList scratchEntries() const;
    QStringList entriesOf(const QString &dir) const;

    // Declared first and so destroyed last: the window and the driver are gone before the
    // directory is deleted.
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DialogDriver> driver;
    // The working directory from before init(), which cleanup() has to restore because it belongs
    // to the whole process.
    QString previousDir;
};

void MergeWindowTest::init()
{
    // A run that was stopped halfway can leave this file behind, and its remembered directory
    // would change what the save dialog proposes.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));
    work = std::make_unique<QTemporaryDir>();
    // Merges put their scratch files in temp/ under the current directory if they can;
    // scratchDirectoryInTheCache covers the case where they cannot.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("temp")));
    previousDir = QDir::currentPath();
    // The switch comes before the window is built, so the window sees the test directory as the
    // current one from its start.
    QDir::setCurrent(work->path());
    window = std::make_unique<MainWindow>();
    driver = std::make_unique<DialogDriver>();
}

void MergeWindowTest::cleanup()
{
    // Both checks need the driver, so they come before it is reset. An answer still queued means
    // that a dialog the test expected did not open, which is how passing a file name to
    // mergeInto() also proves that the save dialog appeared.
    QCOMPARE(driver->problems().join(QLatin1Char('|')), QString());
    QCOMPARE(driver->pendingAnswers(), 0);
    driver.reset();
    window.reset();
    // The current directory is switched back before work is deleted, since Windows does not remove
    // a directory that a process is using as its current one.
    QDir::setCurrent(previousDir);
    work.reset();
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));
}

// Reads a line edit by its object name. The name must be one the window has: findChild returns
// null for an unknown name and the result is used at once.
QString MergeWindowTest::field(const char *name) const
{
    return window->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

void MergeWindowTest::select(const QString &first, const QString &second)
{
    selectImages(*window, *driver, first, second);
}

// Queues the answer for the save dialog, then clicks the merge button. By the next line of the
// calling test the merge has ended, so results can be checked straight away.
void MergeWindowTest::mergeInto(const QString &output)
{
    // The test is for null, not for empty. A null name queues nothing and is for merges that must
    // stop before the save dialog; an empty name is still queued and stands for a cancelled
    // dialog.
    if (!output.isNull())
        driver->answerFile(output);
    clickButton(*window, "pushButton_Merge");
}

// Start merging is refused with message before the save dialog opens, and nothing on disk
// changes: output still holds "previous image", no scratch file and no listing.
void MergeWindowTest::expectRefusedBeforeSaving(const QString &message, const QString &output)
{
    // Choosing the images has already opened file dialogs, so the number is taken here and
    // compared afterwards instead of being expected to be zero.
    const int dialogsBefore = driver->fileDialogs().size();
    mergeInto(QString());

    // The driver collects messages from its creation on, so this comparison also fails if choosing
    // the images raised one.
    QCOMPARE(driver->messages(), QStringList { message });
    QCOMPARE(driver->fileDialogs().size(), dialogsBefore);
    QCOMPARE(readFile(output), QByteArray("previous image"));
    QCOMPARE(scratchEntries(), QStringList());
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

// Hidden entries are included so that a leftover dot file cannot go unnoticed. The order is by
// name with capitals before small letters, so "Vantrel_Flash-Addr.txt" precedes "fw.bin" in the
// expected lists.
QStringList MergeWindowTest::entriesOf(const QString &dir) const
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList MergeWindowTest::scratchEntries() const
{
    return entriesOf(path(QStringLiteral("temp")));
}

// Rows pair a first size, a second size and the typed offset with the start that must follow. The
// sizes lie around the header block, bytes 372 to 383: before it, ending inside it, ending with it
// and beyond it.
void MergeWindowTest::layout_data()
{
    QTest::addColumn<qint64>("firstSize");
    QTest::addColumn<qint64>("secondSize"); // -1: no second image
    QTest::addColumn<QString>("offset");
    QTest::addColumn<qint64>("start");

    // The first image ends at byte 299 and the second starts at 512, so the header block falls in
    // the gap between them, and the result is 512 + 200 = 712 bytes long.
    QTest::newRow("first below 372, gap") << qint64(300) << qint64(200) << "512" << qint64(512);
    // The first image's last six bytes, 372 to 377, give way to the header. 384 is the lowest
    // start that clears the block.
    QTest::newRow("first inside the block, gap above") << qint64(378) << qint64(100) << "384" << qint64(384);
    QTest::newRow("first exactly 384") << qint64(384) << qint64(50) << "384" << qint64(384);
    QTest::newRow("first above 384, offset equal") << qint64(1000) << qint64(300) << "1000" << qint64(1000);
    QTest::newRow("offset above") << qint64(1000) << qint64(300) << "4096" << qint64(4096);
    // A leading space and a 0x prefix are both accepted; 0x1000 is 4096.
    QTest::newRow("hexadecimal offset") << qint64(1000) << qint64(300) << " 0x1000" << qint64(4096);
    QTest::newRow("no second, no gap") << qint64(500) << qint64(-1) << "500" << qint64(500);
    // Without a second image the offset is a length to pad to: 500 bytes of image are filled up to
    // 2048.
    QTest::newRow("no second, gap") << qint64(500) << qint64(-1) << "2048" << qint64(2048);
    // An empty offset is fine while there is no second image; with one it is refused, as
    // refusedBeforeTheDialog_data shows.
    QTest::newRow("no second, empty offset") << qint64(500) << qint64(-1) << "" << qint64(500);
    // Too short for the header block: it keeps its length, and the log says so.
    QTest::newRow("no second, first below 372") << qint64(300) << qint64(-1) << "" << qint64(300);
    QTest::newRow("no second, first inside the block") << qint64(378) << qint64(-1) << "" << qint64(378);
    // Padding to 384 leaves room for the whole header, so this row expects neither the warning
    // about data under it (300 is below 372) nor the one about a short image.
    QTest::newRow("no second, padded to the block's end") << qint64(300) << qint64(-1) << "384" << qint64(384);
    // The typed text has to equal ChunkSize + 1000, which ties this row to a ChunkSize of
    // 32000000; if the constant changes, the text must change with it.
    QTest::newRow("first above one chunk") << ChunkSize + 1000 << qint64(100) << "32001000"
                                           << ChunkSize + 1000;
}

// Merges one row and checks everything a merge leaves: the image's size and bytes, the listing,
// the log, the files in the output directory, the emptied scratch directory and the progress
// stages.
void MergeWindowTest::layout()
{
    QFETCH(qint64, firstSize);
    QFETCH(qint64, secondSize);
    QFETCH(QString, offset);
    QFETCH(qint64, start);

    const QByteArray first = pattern(firstSize, 1);
    const QByteArray second = secondSize < 0 ? QByteArray() : pattern(secondSize, 2);
    const QString firstPath = path(QStringLiteral("first.bin"));
    // With no second image the path stays null, which select() takes as nothing to choose.
    const QString secondPath = secondSize < 0 ? QString() : path(QStringLiteral("second.bin"));
    QVERIFY(writeFile(firstPath, first));
    if (secondSize >= 0)
        QVERIFY(writeFile(secondPath, second));
    // The output gets a directory of its own, so that the listing of that directory below shows
    // exactly what the merge wrote, without the inputs or temp/.
    QDir().mkdir(path(QStringLiteral("out")));
    const QString output = path(QStringLiteral("out/fw.bin"));

    select(firstPath, secondPath);
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(offset);
    mergeInto(output);

    QCOMPARE(driver->messages(), QStringList { Complete });
    const QByteArray image = readFile(output);
    // A second image ends the file at start + secondSize. Without one the longer of the first
    // image and the offset decides: 500 bytes with offset 2048 give 2048, and 300 bytes with an
    // empty offset stay 300.
    QCOMPARE(image.size(), int(secondSize < 0 ? qMax(firstSize, start) : start + secondSize));
    QVERIFY(image == expectedImage(first, second, secondSize < 0 ? qMax(firstSize, start) : start));

    QString listing = line(0, firstSize) + firstPath + QLatin1Char('\n');
    // The pattern's bytes under the header block are data, which the log says before saving.
    QString log;
    // The quoted bytes stop where the first image does. For 378 bytes, min(378, 384) - 372 = 6 of
    // them are shown, for 1000 bytes all 12, while the range named in the text stays 372..383.
    if (firstSize > 372)
        log = QStringLiteral("warning: ") + firstPath + QStringLiteral(": bytes 372..383 hold data (")
                + QString::fromLatin1(first.mid(372, int(qMin<qint64>(firstSize, 384) - 372)).toHex(' ').toUpper())
                + QStringLiteral("); the header replaces them\n");
    // Both warnings can appear for one image: 378 bytes without a second image has data under the
    // header and is also shorter than 384. The data warning then comes first.
    if (image.size() < 384)
        log += QStringLiteral("warning: the image is %1 bytes, too short for the header block (bytes 372 to 383): it gets only the part below its end\n")
                       .arg(image.size());
    log += line(0, firstSize) + firstPath;
    // The listing ends the second image's line with a full stop; the log has the same line without
    // it.
    if (secondSize >= 0) {
        listing += line(start, secondSize) + secondPath + QLatin1Char('.');
        log += QLatin1Char('\n') + line(start, secondSize) + secondPath;
    }
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("out/Vantrel_Flash-Addr.txt")))), listingFile(listing));
    QCOMPARE(window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(), log);
    QCOMPARE(entriesOf(path(QStringLiteral("out"))),
             QStringList({ "Vantrel_Flash-Addr.txt", "fw.bin" }));
    QCOMPARE(scratchEntries(), QStringList());
    // Only a merge that moves more than 64 MiB shows its progress. Its later stages may pass
    // too quickly to be seen: the working copy becomes the scratch file, and the output is a
    // rename here.
    const qint64 moved = firstSize + 2 * image.size();
    // The total counts the working copy of the first image once and the merged image twice, for
    // merging it and for writing it out. In the row above one chunk that is 32001000 + 2 *
    // 32001100 = 96003200 bytes, past the limit of 67108864; the other rows move a few kilobytes.
    const QStringList stages = driver->progressStages();
    if (moved > (64 << 20))
        QCOMPARE(stages.value(0), QStringLiteral("Merging...|Copying the first bin file"));
    else
        QCOMPARE(stages, QStringList());
}

// Checks the header without expectedImage(): the length at 372, the CRC at 376 and its complement
// at 380, all little-endian. Here the image is 0x2000 + 999 = 9191 bytes long, and the length
// counts all of them, header and gap included.
void MergeWindowTest::stampedImageKeepsItsInvariant()
{
    const QString first = writeImage(path(QStringLiteral("a.bin")), 4000, 5);
    const QString second = writeImage(path(QStringLiteral("b.bin")), 999, 6);
    select(first, second);
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("0x2000"));
    mergeInto(path(QStringLiteral("fw.bin")));

    QByteArray image = readFile(path(QStringLiteral("fw.bin")));
    const quint32 length = qFromLittleEndian<quint32>(image.constData() + 372);
    const quint32 crc = qFromLittleEndian<quint32>(image.constData() + 376);
    const quint32 inverted = qFromLittleEndian<quint32>(image.constData() + 380);
    // The CRC is taken over the whole image with the 12 header bytes set to 0xFF, so the three
    // values have to be read out before they are blanked and the CRC is computed again.
    image.replace(372, 12, QByteArray(12, '\xFF'));
    QCOMPARE(length, quint32(image.size()));
    QCOMPARE(referenceCrc(image), crc);
    QCOMPARE(inverted, ~crc);
}

// Offsets that cannot be parsed, that overlap, or that lead past the largest int. The message must
// name the right one of these causes, not merely refuse.
void MergeWindowTest::refusedBeforeTheDialog_data()
{
    QTest::addColumn<qint64>("firstSize");
    QTest::addColumn<bool>("withSecond");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("Message: The starting location of the second bin file is invalid!");
    const QString overlap = QStringLiteral("Message: The second bin file overlaps the first bin file!");
    const QString tooLarge = QStringLiteral("Message: The bin file is too large!");
    QTest::newRow("letters") << qint64(300) << true << "abc" << invalid;
    QTest::newRow("negative") << qint64(300) << true << "-1" << invalid;
    // 2147483648 is 2^31, one more than an int holds, so it counts as no valid number and not as
    // an image that is too large.
    QTest::newRow("above int max") << qint64(300) << true << "2147483648" << invalid;
    QTest::newRow("empty with second") << qint64(300) << true << "" << invalid;
    QTest::newRow("invalid without second") << qint64(300) << false << "0xZZ" << invalid;
    // The first image fills bytes 0 to 299, so a start of 299 overlaps it by a single byte. 0x100
    // in the next row is 256 and shows that hexadecimal offsets go through the same check.
    QTest::newRow("overlap") << qint64(300) << true << "299" << overlap;
    QTest::newRow("hex overlap") << qint64(300) << true << "0x100" << overlap;
    // The offset itself fits an int, but 2147483600 + 100 bytes of second image end at 2147483700,
    // past 2147483647.
    QTest::newRow("result above int max") << qint64(300) << true << "2147483600" << tooLarge;
    QTest::newRow("first of 2 GiB") << (qint64(1) << 31) << false << "0" << tooLarge;
    // The proposed offset is the negative low 32 bits of the size; the size is what is wrong.
    QTest::newRow("first of 2 GiB, proposed offset") << (qint64(1) << 31) << true << QString() << tooLarge;
    // A second image has to start at 384 or above, even behind a shorter first one, because the
    // header block must stay free. 300 follows the first image directly and would run into the
    // block.
    QTest::newRow("right after a first image below 384") << qint64(300) << true << "300" << overlap;
    // The second image would fill bytes 200 to 299 and not touch the header block at 372, but the
    // rule goes by its start alone, so this counts as an overlap too.
    QTest::newRow("below 384, clear of the block") << qint64(100) << true << "200" << overlap;
}

void MergeWindowTest::refusedBeforeTheDialog()
{
    QFETCH(qint64, firstSize);
    QFETCH(bool, withSecond);
    QFETCH(QString, offset);
    QFETCH(QString, message);

    const QString first = path(QStringLiteral("first.bin"));
    QFile sparse(first);
    // resize() sets the length without writing the contents, so the rows of 2 GiB cost next to no
    // time, and on file systems with sparse files next to no disk space.
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(firstSize));
    sparse.close();
    const QString second = withSecond ? path(QStringLiteral("second.bin")) : QString();
    if (withSecond)
        QVERIFY(writeFile(second, pattern(100, 2)));
    // This is the name the save dialog proposes by default, so a merge that wrote there without
    // asking would be caught.
    const QString output = path(QStringLiteral("Vantrel_Flash.bin"));
    QVERIFY(writeFile(output, "previous image"));

    select(first, second);
    // A null offset leaves the field as the window filled it when the images were chosen; an empty
    // one clears it.
    if (!offset.isNull())
        window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(offset);
    expectRefusedBeforeSaving(message, output);
}

// The link row has a name and path of its own, so comparing path strings would not find it; the
// check has to see which file the path leads to.
void MergeWindowTest::outputIsAnInput_data()
{
    QTest::addColumn<QString>("outputName");
    QTest::newRow("first image") << "first.bin";
    QTest::newRow("second image") << "second.bin";
    QTest::newRow("link to the second image") << "link.bin";
}

// The name is known once the save dialog has been answered, so this refusal comes after the
// dialog, unlike those in refusedBeforeTheDialog. Writing would destroy an input, so both inputs
// are compared by hash.
void MergeWindowTest::outputIsAnInput()
{
    QFETCH(QString, outputName);
    const QString first = writeImage(path(QStringLiteral("first.bin")), 500, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 200, 2);
    if (outputName == "link.bin") {
        // kindMissingHere returns null if this machine can make such a file, and otherwise the
        // reason, which becomes the text of the skip.
        if (const char *why = kindMissingHere(QStringLiteral("symlink")))
            QSKIP(why);
        QVERIFY(QFile::link(second, path(QStringLiteral("link.bin"))));
    }
    const QByteArray firstHash = hashOf(first);
    const QByteArray secondHash = hashOf(second);

    select(first, second);
    mergeInto(path(outputName));

    QCOMPARE(driver->messages(),
             QStringList { "Message: The output file cannot be one of the selected bin files!" });
    QCOMPARE(hashOf(first), firstHash);
    QCOMPARE(hashOf(second), secondHash);
    QCOMPARE(scratchEntries(), QStringList());
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

void MergeWindowTest::unreadableEntryStopsTheMerge_data()
{
    QTest::addColumn<bool>("emptyFirst");
    QTest::addColumn<bool>("withSecond");
    QTest::newRow("second image removed") << false << true;
    QTest::newRow("empty first image") << true << true;
    // Unreadable, not short: the log has no word on the header block.
    QTest::newRow("empty first image alone") << true << false;
}

// An input that vanishes after it was chosen and an empty first image must both end in the same
// read error, with the old output, the scratch directory and the listing untouched.
void MergeWindowTest::unreadableEntryStopsTheMerge()
{
    QFETCH(bool, emptyFirst);
    QFETCH(bool, withSecond);
    const QString first = path(QStringLiteral("first.bin"));
    const QString second = withSecond ? path(QStringLiteral("second.bin")) : QString();
    QVERIFY(writeFile(first, emptyFirst ? QByteArray() : pattern(500, 1)));
    QVERIFY(!withSecond || writeFile(second, pattern(200, 2)));
    const QString output = path(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(output, "previous image"));

    select(first, second);
    // 1000 clears the header block, so the offset check passes and the empty first image is what
    // stops the merge. Without a second image the field needs no value.
    if (emptyFirst && withSecond)
        window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("1000"));
    else if (!emptyFirst)
        QVERIFY(QFile::remove(second));
    // A removed image is found when the merge reads its inputs, before the save dialog; an empty
    // first image only when its working copy is missing, after it.
    mergeInto(emptyFirst ? output : QString());

    QCOMPARE(driver->messages(), QStringList { ReadFail });
    // An empty image must not be reported as one too short for the header block as well; the read
    // error is the whole story.
    QVERIFY(!window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText().contains(QStringLiteral("too short")));
    QCOMPARE(readFile(output), QByteArray("previous image"));
    QCOMPARE(scratchEntries(), QStringList());
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

// Makes the write fail halfway and checks that the old output survives. This works because the
// merged image is built in a scratch file and takes the output's place when it is complete.
void MergeWindowTest::writeFailureKeepsTheOldOutput()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 3000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 3000, 2);
    const QString output = path(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(output, "previous image"));
    const QByteArray firstHash = hashOf(first);

    select(first, second);
#ifdef Q_OS_UNIX
    {
        // The working copy fits, the merged image does not.
        FileSizeLimit limit(4096);
        // The working copy is 3000 bytes, below the limit of 4096; the merged image would be 3000
        // + 3000 = 6000. The limit ends with this block, so the checks that follow run without it.
        mergeInto(output);
    }
#else
    QSKIP("Windows has no file-size limit for a process, which would fail the merge's write");
#endif

    QCOMPARE(driver->messages(), QStringList { Failed });
    QCOMPARE(readFile(output), QByteArray("previous image"));
    QCOMPARE(hashOf(first), firstHash);
    QCOMPARE(scratchEntries(), QStringList());
    // The full list of entries shows that a failed merge leaves no listing and no partial file
    // beside the output either.
    QCOMPARE(entriesOf(work->path()),
             QStringList({ "first.bin", "fw.bin", "second.bin", "temp" }));
}

// The three things that may stand at the output path; whatever it was, the merge has to keep it
// the same kind of thing.
void MergeWindowTest::outputReplaced_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the output before the merge
    QTest::newRow("nothing") << "missing";
    QTest::newRow("a private regular file") << "regular";
    QTest::newRow("a link to a regular file") << "symlink";
}

// A missing output becomes a regular file, a private file stays private, and a link stays a link
// while the file it points to receives the bytes.
void MergeWindowTest::outputReplaced()
{
    QFETCH(QString, kind);
    if (const char *why = kindMissingHere(kind))
        QSKIP(why);
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 300, 2);
    const QString output = path(QStringLiteral("fw.bin"));
    const QString linked = path(QStringLiteral("target.bin"));
    if (kind == "regular") {
        QVERIFY(writeFile(output, "previous image"));
        // The scratch file that replaces this one must take over its permissions. The check after
        // the merge masks them with 0x77, Qt's bits for group (0x70) and others (0x07), and
        // expects none to be set.
        QVERIFY(QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    if (kind == "symlink")
        QVERIFY(writeFile(linked, "previous image") && QFile::link(linked, output));

    select(first, second);
    mergeInto(output);

    QCOMPARE(driver->messages(), QStringList { Complete });
    QCOMPARE(kindOf(output), kind == "missing" ? QStringLiteral("regular") : kind);
    // Behind a link the new bytes must be in the target; a rename over the link itself would leave
    // target.bin with its old contents.
    const QString bytesAt = kind == "symlink" ? linked : output;
    QVERIFY(readFile(bytesAt) == expectedImage(pattern(1000, 1), pattern(300, 2), 1000));
    // Still private: nobody but its owner may read it. Windows gives Qt no such bits to keep, only
    // the read-only attribute.
#ifdef Q_OS_UNIX
    if (kind == "regular")
        QCOMPARE(int(QFileInfo(output).permissions() & 0x77), 0);
#endif
    QCOMPARE(scratchEntries(), QStringList());
}

// Every kind is tried in both positions, since the first and the second image have to be refused
// alike.
void MergeWindowTest::inputThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asSecond");
    for (const char *kind : { "fifo", "socket", "chardev" }) {
        QTest::newRow(qPrintable(QStringLiteral("first, ") + kind)) << kind << false;
        QTest::newRow(qPrintable(QStringLiteral("second, ") + kind)) << kind << true;
    }
}

// A FIFO, a socket or a device chosen as an image must be refused before the save dialog. Opening
// a FIFO without a writer normally blocks, so a merge that simply opened its input would hang
// here.
void MergeWindowTest::inputThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, asSecond);
    if (const char *why = kindMissingHere(kind))
        QSKIP(why);
    // The server lives to the end of the test, so a socket made with it is still there while the
    // merge looks at it.
    QLocalServer server;
    const QString special = makeSpecialFile(kind, path(QStringLiteral("special.bin")), server);
    QVERIFY(!special.isEmpty());
    const QString image = writeImage(path(QStringLiteral("image.bin")), 1000, 1);
    const QString output = path(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(output, "previous image"));

    select(asSecond ? image : special, asSecond ? special : image);
    // A file that is not regular has no useful size to propose an offset from. 1000 suits both
    // arrangements, so the read error is the one thing left to report.
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("1000"));
    expectRefusedBeforeSaving(ReadFail, output);
}

void MergeWindowTest::outputThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("character device") << "chardev" << Complete;
    QTest::newRow("FIFO with a reader") << "fifo" << Complete;
    QTest::newRow("a device that takes nothing") << "/dev/full" << Failed;
}

// Devices and FIFOs must be written in place: renaming a scratch file over them would put a
// regular file where the device was. That the output's kind is unchanged afterwards is therefore
// part of the check.
void MergeWindowTest::outputThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    if (const char *why = kindMissingHere(kind))
        QSKIP(why);
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 300, 2);
    QString output = path(QStringLiteral("device"));
#ifdef Q_OS_UNIX
    // The node is made inside the test's directory, so the listing, which is written beside the
    // output, lands there too. Making it usually needs root rights, hence the skip.
    if (kind == "chardev" && !makeNullDevice(output))
        QSKIP("this machine does not allow mknod");
    if (kind == "fifo")
        QVERIFY(makeFifo(output));
#endif
    // A kind that starts with a slash is itself the path of the device. /dev/full reports a full
    // disk on every write, so that row has to fail.
    if (kind.startsWith(QLatin1Char('/')))
        output = kind;
    QProcess reader;
    if (kind == "fifo") {
        // The reader is started before the merge, because opening a FIFO for writing waits until
        // someone has it open for reading.
        reader.start(QStringLiteral("cat"), { output });
        QVERIFY(reader.waitForStarted());
    }

    select(first, second);
    mergeInto(output); // the replace question is answered Yes

    QCOMPARE(driver->messages(), QStringList { message });
    QCOMPARE(kindOf(output), kind == "fifo" ? QStringLiteral("fifo") : QStringLiteral("chardev"));
    QCOMPARE(scratchEntries(), QStringList());
    if (kind == "fifo") {
        // cat ends when the merge closes its end of the FIFO, so its end shows that the output was
        // closed, and its standard output is the complete image.
        QVERIFY(hasEnded(reader));
        QVERIFY(reader.readAllStandardOutput() == expectedImage(pattern(1000, 1), pattern(300, 2), 1000));
    }
    // The listing is a regular file even when the image goes to a device or a FIFO; after a failed
    // write there is none to look for.
    if (message == Complete)
        QCOMPARE(kindOf(path(QStringLiteral("Vantrel_Flash-Addr.txt"))), QStringLiteral("regular"));
}

// The second row matters for the tidying up: Windows refuses to delete a read-only file, and the
// scratch file may have taken that attribute over.
void MergeWindowTest::outputHeldByAnotherProgram_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("held open") << false;
    QTest::newRow("held open and read-only") << true;
}

// Windows replaces no file that another program holds open: the merge fails, the output stays
// as it was, and no scratch file is left, even one that took the output's read-only attribute.
void MergeWindowTest::outputHeldByAnotherProgram()
{
    QFETCH(bool, readOnly);
#ifndef Q_OS_WIN
    Q_UNUSED(readOnly);
    QSKIP("a POSIX rename replaces a file that others hold open");
#else
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString output = path(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(output, "previous image"));
    if (readOnly)
        QVERIFY(QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QFile holder(output); // Qt opens a file on Windows without letting others remove it
    QVERIFY(holder.open(QIODevice::ReadOnly));
    select(first);
    mergeInto(output);
    holder.close();
    // Write permission is given back once the merge is over, so that the temporary directory can
    // be deleted in cleanup().
    QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QCOMPARE(driver->messages(), QStringList { Failed });
    QCOMPARE(readFile(output), QByteArray("previous image"));
    QCOMPARE(scratchEntries(), QStringList());
    QCOMPARE(entriesOf(work->path()), QStringList({ "first.bin", "fw.bin", "temp" }));
#endif
}

// Between choosing and merging the second image grows from 200 to 350 bytes. Image, listing and
// size fields must all show the 350 bytes that were merged, while the offset keeps its 400.
void MergeWindowTest::listingUsesTheBytesMerged()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 400, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 200, 2);
    select(first, second);
    // The second image is rebuilt after it was chosen.
    const QByteArray rebuilt = pattern(350, 3);
    QVERIFY(writeFile(second, rebuilt));
    mergeInto(path(QStringLiteral("fw.bin")));

    QCOMPARE(driver->messages(), QStringList { Complete });
    QCOMPARE(readFile(path(QStringLiteral("fw.bin"))), expectedImage(pattern(400, 1), rebuilt, 400));
    // The expected text uses the size read at merge time, so its second line covers 350 bytes from
    // 400 on.
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("Vantrel_Flash-Addr.txt")))),
             line(0, 400) + first + ListingLineEnd + line(400, 350) + second + QLatin1Char('.'));
    QCOMPARE(field("lineEdit_2_size"), QStringLiteral("350"));
    QCOMPARE(field("lineEdit_1_size"), QStringLiteral("400"));
    QCOMPARE(field("lineEdit_4"), QStringLiteral("400"));
}

// Looks into temp/ while the save dialog is open and again after the merge. The working copy is
// there before a name has been chosen, and everything is gone at the end, even a file the merge
// did not make.
void MergeWindowTest::scratchFilesAndTheirNames()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 300, 2);
    // Left by an interrupted merge: it must not end up in front of the image.
    QVERIFY(writeFile(path(QStringLiteral("temp/temp.bin")), "left over"));
    QStringList whileSaving;
    // The callback assigns instead of appending, so whatever the Select dialogs store is
    // overwritten by the save dialog, the last one to open.
    driver->onFileDialog = [&] { whileSaving = scratchEntries(); };
    select(first, second);
    mergeInto(path(QStringLiteral("fw.bin")));

    // The lock keeps a second window out of these files for the whole merge.
    QCOMPARE(whileSaving, QStringList({ "quorvel.lock", "temp.bin", "tempfirst.bin" }));
    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(path(QStringLiteral("fw.bin"))) == expectedImage(pattern(1000, 1), pattern(300, 2), 1000));
    QCOMPARE(scratchEntries(), QStringList());
}

// These are the two names the merge uses for its own files in temp/, so the output path collides
// with a scratch file.
void MergeWindowTest::outputNamedAsAScratchFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the concatenation") << "temp.bin";
    QTest::newRow("the working copy") << "tempfirst.bin";
}

// Clearing the scratch files away at the end must not take the output with them.
void MergeWindowTest::outputNamedAsAScratchFile()
{
    QFETCH(QString, name);
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 300, 2);
    select(first, second);
    mergeInto(path(QStringLiteral("temp/") + name));

    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(path(QStringLiteral("temp/") + name))
            == expectedImage(pattern(1000, 1), pattern(300, 2), 1000));
    // What remains is the chosen output and the listing beside it; the lock and the other scratch
    // file are gone.
    QCOMPARE(scratchEntries(), QStringList({ "Vantrel_Flash-Addr.txt", name }));
}

// The writing stage can be cancelled in the rows that go through a link, because without one that
// stage is a rename and too short to catch.
void MergeWindowTest::longMergeShowsProgress_data()
{
    QTest::addColumn<QString>("cancelAt"); // the stage whose Cancel is clicked; "" for none
    QTest::addColumn<bool>("escape"); // Escape instead of the button
    // Through a link the output is copied piece by piece; else the scratch file is renamed.
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("run to the end") << "" << false << false;
    QTest::newRow("run to the end, output copied") << "" << false << true;
    QTest::newRow("cancel the working copy") << "Copying the first bin file" << false << false;
    QTest::newRow("cancel the concatenation") << "Merging the bin files" << false << false;
    QTest::newRow("cancel the output copy") << "Writing the output file" << false << true;
    QTest::newRow("Escape during the output copy") << "Writing the output file" << true << true;
}

// Runs a merge large enough for the progress dialog, either to its end or to a cancel at one
// stage. After a cancel, files and settings must be as they were, and a second merge from the same
// window must work.
void MergeWindowTest::longMergeShowsProgress()
{
    QFETCH(QString, cancelAt);
    QFETCH(bool, escape);
    QFETCH(bool, throughLink);
    if (throughLink && kindMissingHere(QStringLiteral("symlink")))
        QSKIP(kindMissingHere(QStringLiteral("symlink")));
    // Large enough for the dialog: 100 MiB copied, 120 MiB merged, 120 MiB written.
    const QString first = path(QStringLiteral("first.bin"));
    const QString second = path(QStringLiteral("second.bin"));
    for (const auto &[file, mebibytes] : { std::pair { first, 100 }, std::pair { second, 20 } }) {
        QFile image(file);
        QVERIFY(image.open(QIODevice::WriteOnly));
        // Each mebibyte gets a seed of its own, 100 to 199 in the first file and 20 to 39 in the
        // second, so a block that is lost, doubled or swapped changes the hash of the result.
        for (int i = 0; i < mebibytes; ++i)
            QVERIFY(image.write(pattern(1 << 20, quint8(i + mebibytes))) == 1 << 20);
    }
    const QString output = path(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(output, "previous image"));
    const QString chosen = throughLink ? path(QStringLiteral("link.bin")) : output;
    if (throughLink)
        QVERIFY(QFile::link(output, chosen));
    select(first, second);
    // Read after select(), which may itself store a directory. A cancelled merge has to leave the
    // settings exactly like this, with no output directory remembered.
    const QByteArray ini = readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));
    const QStringList before = entriesOf(work->path());

    driver->cancelProgressAt(cancelAt, escape);
    // Cancelled during the working copy, the merge never gets to the save dialog.
    mergeInto(cancelAt.startsWith("Copying") ? QString() : chosen);

    // The stages in the order they must appear, each written as the dialog's title, a bar and its
    // label.
    const QStringList stages { "Merging...|Copying the first bin file", "Merging...|Merging the bin files",
                               "Merging...|Writing the output file" };
    if (cancelAt.isEmpty()) {
        QCOMPARE(driver->messages(), QStringList { Complete });
        // The third stage is expected when the output is copied through a link. For a rename it
        // may pass unseen, so the comparison stops after two.
        QCOMPARE(driver->progressStages().mid(0, throughLink ? 3 : 2), stages.mid(0, throughLink ? 3 : 2));
        QCOMPARE(kindOf(chosen), throughLink ? QStringLiteral("symlink") : QStringLiteral("regular"));
        // The reference is made by calling mergeImages directly with the layout the window should
        // have planned: the first image at 0 with 100 MiB, the second right behind it with 20 MiB.
        // Comparing hashes spares holding two images of 120 MiB in memory.
        MergeLayout plan;
        plan.images = { { first, 0, 100 << 20 }, { second, 100 << 20, 20 << 20 } };
        QCOMPARE(mergeImages(plan, { path(QStringLiteral("reference.bin")) }).status, StreamStatus::Ok);
        QCOMPARE(hashOf(output), hashOf(path(QStringLiteral("reference.bin"))));
        return;
    }
    QCOMPARE(driver->messages(), QStringList());
    // The dialog must have shown the stages up to and including the cancelled one and nothing
    // after it. For "Merging the bin files", at index 1, mid(0, 2) leaves the first two.
    QCOMPARE(driver->progressStages(), stages.mid(0, stages.indexOf("Merging...|" + cancelAt) + 1));
    QCOMPARE(readFile(output), QByteArray("previous image"));
    // Compares the whole directory with its state before the merge, so neither a listing nor a
    // partial output can have been added.
    QCOMPARE(entriesOf(work->path()), before);
    QCOMPARE(scratchEntries(), QStringList());
    QCOMPARE(readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini")), ini);

    // The window is ready for the next merge.
    mergeInto(chosen);
    // The second run completes, so the cancel took effect once, and the first run gave up its lock
    // and scratch files.
    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(output) != QByteArray("previous image"));
}

// In the second row temp/ exists but refuses new files, so looking whether the directory exists is
// not enough to choose it.
void MergeWindowTest::scratchDirectoryInTheCache_data()
{
    QTest::addColumn<bool>("missing"); // else temp/ is there but takes no new file
    QTest::newRow("no temp/") << true;
    QTest::newRow("a temp/ that takes no new file") << false;
}

// Started from a desktop menu, in a directory without temp/, or with one the user cannot write
// to: the user's cache takes the scratch files.
void MergeWindowTest::scratchDirectoryInTheCache()
{
    QFETCH(bool, missing);
#ifdef Q_OS_UNIX
    // The directory is declared before the variable that points to it, so the variable is restored
    // first and the directory is deleted afterwards.
    const QTemporaryDir cacheHome;
    const EnvironmentVariable xdgCache("XDG_CACHE_HOME", cacheHome.path());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/temp");
    // Checked before anything is merged, so that the test cannot work in the real cache of the
    // user who runs it.
    QVERIFY(cache.startsWith(cacheHome.path() + QLatin1Char('/')));
#else
    const SeparateUserFolders userFolders;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/temp");
    QVERIFY(cache.contains(QLatin1String("/qttest/")));
#endif
    if (missing) {
        // temp/ was there when init() built the window and goes away after that, so the choice of
        // the scratch directory must not be made when the window starts.
        QVERIFY(QDir(path(QStringLiteral("temp"))).removeRecursively());
    } else if (const char *why = refuseNewFiles(path(QStringLiteral("temp")))) {
        QSKIP(why);
    }
    const QString first = writeImage(path(QStringLiteral("first.bin")), 500, 1);
    const QString output = path(QStringLiteral("fw.bin"));
    QStringList whileSaving;
    driver->onFileDialog = [&] { whileSaving = entriesOf(cache); };
    select(first);
    mergeInto(output);

    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(output) == expectedImage(pattern(500, 1), QByteArray(), 500));
    // With one image there is nothing to concatenate, so just the lock and the working copy exist
    // while the save dialog is open.
    QCOMPARE(whileSaving, QStringList({ "quorvel.lock", "tempfirst.bin" }));
    QCOMPARE(entriesOf(cache), QStringList());
    // A missing temp/ must not be created on the way; an existing one stays where it is.
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("temp"))), !missing);
}

void MergeWindowTest::scratchDirectoryInUse()
{
    // Another window's merge holds the lock: refused before the save dialog, nothing touched.
    QLockFile other(path(QStringLiteral("temp/quorvel.lock")));
    // The timeout of 0 means the lock is taken at once or not at all. It is held until the test
    // returns, so the merge meets it for its whole run.
    QVERIFY(other.tryLock(0));
    const QString first = writeImage(path(QStringLiteral("first.bin")), 500, 1);
    QVERIFY(writeFile(path(QStringLiteral("fw.bin")), "previous image"));
    select(first);
    mergeInto(QString());

    // The message says in Chinese that opening the file failed.
    QCOMPARE(driver->messages(), QStringList { "Message: 打开文件失败" });
    QCOMPARE(driver->fileDialogs().size(), 1); // the Select dialog only
    QCOMPARE(readFile(path(QStringLiteral("fw.bin"))), QByteArray("previous image"));
    // The other window's lock file must survive: the refused merge may clear away its own files
    // but not a lock it does not hold.
    QCOMPARE(scratchEntries(), QStringList { "quorvel.lock" });
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
}

// The working copy already exists when the dialog is cancelled, so this path has to remove it and
// must leave neither a message nor a listing.
void MergeWindowTest::cancelledDialogWritesNothing()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 500, 1);
    select(first);
    mergeInto(QStringLiteral(""));

    QCOMPARE(driver->messages(), QStringList());
    QCOMPARE(scratchEntries(), QStringList());
    QCOMPARE(entriesOf(work->path()), QStringList({ "first.bin", "temp" }));
}

// Repeating a merge replaces output and listing with the same bytes, so nothing in them depends on
// the time or on what stood there before.
void MergeWindowTest::twoMergesGiveIdenticalFiles()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 1000, 1);
    const QString second = writeImage(path(QStringLiteral("second.bin")), 200, 2);
    select(first, second);
    const QString output = path(QStringLiteral("fw.bin"));
    const QString listing = path(QStringLiteral("Vantrel_Flash-Addr.txt"));

    mergeInto(output);
    const QByteArray image = readFile(output);
    const QByteArray text = readFile(listing);
    mergeInto(output); // the replace question is answered Yes

    QCOMPARE(driver->messages(), QStringList({ Complete, Complete }));
    QCOMPARE(readFile(output), image);
    QCOMPARE(readFile(listing), text);
    // Each merge logs the header warning and two address lines.
    QCOMPARE(window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->document()->blockCount(), 6);
}

// Chosen in the real dialogs, the Chinese names are the files read and written, and the listing
// holds them in UTF-8.
void MergeWindowTest::chinesePathsInTheListing()
{
    QVERIFY(QDir().mkdir(path(QStringLiteral("固件"))));
    const QString first = writeImage(path(QStringLiteral("固件/固件.bin")), 400, 1);
    const QString second = writeImage(path(QStringLiteral("固件/应用.bin")), 100, 2);
    select(first, second);
    // The path field must show the name unharmed before the merge uses it; a wrong conversion
    // would already be visible here.
    QCOMPARE(field("lineEdit"), first);
    mergeInto(path(QStringLiteral("固件/合并.bin")));

    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(path(QStringLiteral("固件/合并.bin"))) == expectedImage(pattern(400, 1), pattern(100, 2), 400));
    const QString expected =
            line(0, 400) + first + ListingLineEnd + line(400, 100) + second + QLatin1Char('.');
    // Compared as bytes, not as decoded text, so another encoding or a byte order mark at the
    // start would fail.
    QCOMPARE(readFile(path(QStringLiteral("固件/Vantrel_Flash-Addr.txt"))), expected.toUtf8());
    // Sorted by code point: 合 is U+5408, 固 is U+56FA and 应 is U+5E94, and all of them come after
    // the Latin letters.
    QCOMPARE(entriesOf(path(QStringLiteral("固件"))),
             QStringList({ "Vantrel_Flash-Addr.txt", "合并.bin", "固件.bin", "应用.bin" }));
}

void MergeWindowTest::outputDirectoryIsRemembered()
{
    const QString first = writeImage(path(QStringLiteral("first.bin")), 500, 1);
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    select(first);
    mergeInto(path(QStringLiteral("out/image.bin")));

    const QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"),
                        QSettings::IniFormat);
    // The directory is stored with a slash at its end, although the dialog below reports it
    // without one.
    QCOMPARE(ini.value(QStringLiteral("set/Path")).toString(), path(QStringLiteral("out/")));

    // The next save dialog proposes the remembered directory.
    mergeInto(QStringLiteral(""));
    // The driver records a file dialog as title, directory and proposed file name, joined by bars.
    QCOMPARE(driver->fileDialogs().last(),
             QStringLiteral("Save bin files|") + path(QStringLiteral("out")) + QStringLiteral("|Vantrel_Flash.bin"));
}

// Combines input formats with output formats. The offset column is what the window must propose:
// the distance between the lowest addresses if both images carry them, otherwise the first image's
// size.
void MergeWindowTest::readsEveryFormat_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QByteArray>("firstFile");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QByteArray>("secondFile");
    QTest::addColumn<QByteArray>("firstBytes"); // decoded, lowest to highest address
    QTest::addColumn<QByteArray>("secondBytes");
    QTest::addColumn<QString>("offset"); // proposed in the offset field
    QTest::addColumn<QString>("typed"); // the name typed into the save dialog
    QTest::addColumn<QString>("written");
    QTest::addColumn<quint32>("base"); // the address of a hex or S-record output's first byte
    QTest::addColumn<QByteArray>("startRecord"); // the record before the end, for the start address

    // A bootloader ELF whose .data is stored after its code, and an application hex above it.
    ElfSpec boot;
    // The entry point has to turn up again in the output, as the start address record of the hex
    // or S-record file.
    boot.entry = 0x08000101;
    // The .data segment is stored at 0x080003E8, which is 0x08000000 + 1000, right behind the
    // code, and runs at 0x20000000. The storage address is the one that counts, so the decoded
    // image is 1000 + 24 = 1024 bytes without a hole.
    boot.segments = { { 0x08000000, 0x08000000, pattern(1000, 1) },
                      { 0x080003E8, 0x20000000, pattern(24, 2), 256 } };
    boot.sections = { { 0, 0, 1000 }, { 1, 0, 24 } };
    const QByteArray bootBytes = pattern(1000, 1) + pattern(24, 2);
    const QByteArray app = intelHexOf({ { 0x08000800, pattern(600, 3) } });
    // The application starts at 0x08000800 and the bootloader at 0x08000000, so the proposed
    // offset is 0x800 = 2048, and bytes 1024 to 2047 of the result are fill.
    QTest::newRow("ELF and hex selected, saved as hex")
            << false << "boot.elf" << elfOf(boot) << "app.hex" << app << bootBytes << pattern(600, 3)
            << "2048" << "flash.hex" << "flash.hex" << 0x08000000u << intelRecord(5, 0, QByteArray::fromHex("08000101"));
    QTest::newRow("ELF and hex dropped, saved as S-records")
            << true << "boot.elf" << elfOf(boot) << "app.hex" << app << bootBytes << pattern(600, 3)
            << "2048" << "flash.srec" << "flash.srec" << 0x08000000u << sRecord('7', 4, 0x08000101, QByteArray());
    // A .s19 output takes S1 records and an S9 termination, which holds the base.
    QTest::newRow("S-records at 0x1000 saved as .s19")
            << false << "boot.srec" << sRecordsOf({ { 0x1000, pattern(400, 7) } }) << "app.bin" << pattern(200, 8)
            << pattern(400, 7) << pattern(200, 8) << "400" << "flash.s19" << "flash.s19" << 0x1000u
            << QByteArray();
    // Only one image carries addresses: the first one's size is proposed, as for raw images.
    const QByteArray hexWithHole = intelHexOf({ { 0x1000, pattern(300, 4) }, { 0x1200, pattern(100, 5) } });
    // The first region ends at 0x1000 + 300 = 0x112C and the next begins at 0x1200, which leaves
    // 212 bytes of fill. 300 + 212 + 100 = 612 is the size and so the proposed offset.
    const QByteArray holed = pattern(300, 4) + QByteArray(212, '\xFF') + pattern(100, 5);
    // TI-TXT is told by its content, VMEM by its name; a VMEM output counts its words from the base.
    QByteArray vmemBytes = "@1200\n";
    // One byte to a word, so word address 1200 (hexadecimal) is also byte address 0x1200. The
    // TI-TXT image starts at 0x1000, which makes the proposed offset 0x200 = 512.
    for (const char byte : pattern(100, 10))
        vmemBytes += hexOf(QByteArray(1, byte)) + ' ';
    QTest::newRow("TI-TXT and VMEM selected, saved as VMEM")
            << false << "boot.txt" << tiTxtOf({ { 0x1000, pattern(300, 9) } }) << "app.vmem" << vmemBytes
            << pattern(300, 9) << pattern(100, 10) << "512" << "flash.vmem" << "flash.vmem" << 0u << QByteArray();
    QTest::newRow("hex with a hole and a raw image, a bare name")
            << false << "boot.txt" << hexWithHole << "app.bin" << pattern(300, 6) << holed << pattern(300, 6)
            << "612" << "flash" << "flash.bin" << 0u << QByteArray();
}

// Checks the sizes and the offset right after the images are chosen, then the output. A raw output
// is compared directly; other formats are decoded again, so the test does not depend on how the
// data is split into records.
void MergeWindowTest::readsEveryFormat()
{
    QFETCH(bool, dropped);
    QFETCH(QString, firstName);
    QFETCH(QByteArray, firstFile);
    QFETCH(QString, secondName);
    QFETCH(QByteArray, secondFile);
    QFETCH(QByteArray, firstBytes);
    QFETCH(QByteArray, secondBytes);
    QFETCH(QString, offset);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(quint32, base);
    QFETCH(QByteArray, startRecord);
    QVERIFY(writeFile(path(firstName), firstFile));
    QVERIFY(writeFile(path(secondName), secondFile));

    if (dropped) {
        window->show();
        // The second image is dropped before the first, so the right offset has to be proposed
        // whichever of the two arrives last.
        dropUrls(window->findChild<QLineEdit *>(QStringLiteral("lineEdit_2")), { QUrl::fromLocalFile(path(secondName)) });
        dropUrls(window->findChild<QLineEdit *>(QStringLiteral("lineEdit")), { QUrl::fromLocalFile(path(firstName)) });
    } else {
        select(path(firstName), path(secondName));
    }
    QCOMPARE(field("lineEdit_1_size"), QString::number(firstBytes.size()));
    QCOMPARE(field("lineEdit_2_size"), QString::number(secondBytes.size()));
    QCOMPARE(field("lineEdit_4"), offset);
    mergeInto(path(typed));

    QCOMPARE(driver->messages(), QStringList { Complete });
    const QByteArray expected = expectedImage(firstBytes, secondBytes, offset.toLongLong());
    const ImageFormat format = formatOfPath(written);
    if (format == ImageFormat::Binary) {
        QCOMPARE(readFile(path(written)).size(), expected.size());
        QVERIFY(readFile(path(written)) == expected);
    } else {
        const DecodedImage decoded = decodeImageFile(format, path(written));
        QCOMPARE(readProblemText(decoded.problem), QString());
        // The lowest address is checked apart from the bytes, because decodedBytes holds no
        // addresses and an output shifted as a whole would otherwise pass.
        QCOMPARE(decoded.image->lowest(), quint64(base));
        QVERIFY(decodedBytes(*decoded.image) == expected);
        // Intel HEX puts its end record after the start address, while an S7 record is both start
        // address and end. In the rows with no start record the suffix is empty and this check
        // asks for nothing.
        QVERIFY(readFile(path(written)).endsWith(startRecord + (format == ImageFormat::IntelHex ? ":00000001FF\n" : "")));
        // S1 records carry 16-bit addresses and S3 records 32-bit ones, so a .s19 file must hold
        // the first kind and none of the second.
        if (written.endsWith(QLatin1String(".s19")))
            QVERIFY(readFile(path(written)).contains("\nS1") && !readFile(path(written)).contains("\nS3")
                    && readFile(path(written)).endsWith(sRecord('9', 2, base, QByteArray())));
    }
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("Vantrel_Flash-Addr.txt")))),
             line(0, firstBytes.size()) + path(firstName) + ListingLineEnd
                     + line(offset.toLongLong(), secondBytes.size()) + path(secondName) + QLatin1Char('.'));
    QCOMPARE(scratchEntries(), QStringList());
}

// The dot in "build.out" belongs to the folder. Looking for an extension in the whole path would
// take it for the file's and leave "flash" without a suffix.
void MergeWindowTest::bareNameTakesTheFilterSuffix_data()
{
    QTest::addColumn<QString>("folder"); // where the name is typed, under the test's directory
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing"); // the written name is there already
    QTest::newRow("raw") << "" << "file(*.bin)" << "flash.bin" << false;
    QTest::newRow("Intel HEX, replacing") << "" << "Intel HEX (*.hex *.ihex *.ihx)" << "flash.hex" << true;
    QTest::newRow("S-records, in a folder with a dot")
            << "build.out" << "S-records (*.srec *.s19 *.s28 *.s37 *.mot)" << "build.out/flash.srec"
            << false;
}

// A name typed without an extension takes the chosen filter's, and the format follows it.
void MergeWindowTest::bareNameTakesTheFilterSuffix()
{
    QFETCH(QString, folder);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    QVERIFY(QDir(work->path()).mkpath(folder.isEmpty() ? QStringLiteral(".") : folder));
    if (existing)
        QVERIFY(writeFile(path(written), "previous image"));
    const QByteArray image = pattern(500, 1);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), image));
    select(path(QStringLiteral("a.bin")));
    // Set after select(), so that just the save dialog gets the filter. The cast needs the active
    // modal window to be Qt's own file dialog.
    driver->onFileDialog = [filter] {
        qobject_cast<QFileDialog *>(QApplication::activeModalWidget())->selectNameFilter(filter);
    };
    mergeInto(path(folder.isEmpty() ? QStringLiteral("flash") : folder + QStringLiteral("/flash")));

    QCOMPARE(driver->messages(), QStringList { Complete });
    // The name with its suffix is the one the dialog asks about replacing.
    QCOMPARE(driver->questions().size(), existing ? 1 : 0);
    if (existing)
        QVERIFY2(driver->questions().first().contains(QFileInfo(written).fileName()),
                 qPrintable(driver->questions().first()));
    const ImageFormat format = formatOfPath(written);
    const QByteArray expected = expectedImage(image, QByteArray(), 0);
    if (format == ImageFormat::Binary) {
        QVERIFY(readFile(path(written)) == expected);
    } else {
        const DecodedImage decoded = decodeImageFile(format, path(written));
        QCOMPARE(readProblemText(decoded.problem), QString());
        QVERIFY(decodedBytes(*decoded.image) == expected);
    }
}

void MergeWindowTest::txtFollowsTheFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    QTest::newRow("TI-TXT") << "TI-TXT files (*.txt)" << "flash.txt" << "flash.txt" << int(ImageFormat::TiTxt);
    QTest::newRow("TI-TXT, a bare name") << "TI-TXT files (*.txt)" << "flash" << "flash.txt" << int(ImageFormat::TiTxt);
    QTest::newRow("raw") << "file(*.bin)" << "flash.txt" << "flash.txt" << int(ImageFormat::Binary);
    QTest::newRow("all files") << "All files (*)" << "flash.txt" << "flash.txt" << int(ImageFormat::Binary);
    QTest::newRow("VMEM, whatever the filter") << "file(*.bin)" << "flash.vmem" << "flash.vmem" << int(ImageFormat::Vmem);
}

// A .txt names no format: the filter it was saved under decides, and only TI-TXT's makes it one.
void MergeWindowTest::txtFollowsTheFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(int, format);
    const QByteArray image = pattern(500, 1);
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), image));
    select(path(QStringLiteral("a.bin")));
    driver->onFileDialog = [filter] {
        qobject_cast<QFileDialog *>(QApplication::activeModalWidget())->selectNameFilter(filter);
    };
    mergeInto(path(typed));

    QCOMPARE(driver->messages(), QStringList { Complete });
    const QByteArray expected = expectedImage(image, QByteArray(), 0);
    // The text is compared byte for byte. A raw input has no address, so the TI-TXT and VMEM
    // outputs start at 0, and the VMEM words are one byte wide.
    const QByteArray text = format == int(ImageFormat::TiTxt) ? tiTxtOf({ { 0, expected } })
            : format == int(ImageFormat::Vmem)                 ? vmemOf({ { 0, expected } }, 1)
                                                               : expected;
    QCOMPARE(readFile(path(written)), text);
}

void MergeWindowTest::uf2OutputTakesTheInputsFamily()
{
    // A SAMD21 image of two blocks at 0x2000 and a raw image after it: the UF2 output takes
    // the input's family, and its blocks hold the merged image from 0x2000 on.
    const QByteArray boot = pattern(512, 1);
    // Each block carries 256 bytes, so the second one continues at 0x2000 + 256 = 0x2100; the
    // numbers 0 and 1 of 2 make the pair a complete file.
    QVERIFY(writeFile(path(QStringLiteral("boot.uf2")),
                      uf2Block(0x2000, boot.left(256), 0, 2, 0x68ed2b88)
                              + uf2Block(0x2100, boot.mid(256), 1, 2, 0x68ed2b88)));
    const QByteArray app = pattern(300, 2);
    QVERIFY(writeFile(path(QStringLiteral("app.bin")), app));
    select(path(QStringLiteral("boot.uf2")), path(QStringLiteral("app.bin")));
    QCOMPARE(field("lineEdit_1_size"), QStringLiteral("512"));
    // 1024 replaces the proposed offset and leaves a gap from 512 to 1023, which the output has to
    // fill.
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("1024"));
    mergeInto(path(QStringLiteral("flash.uf2")));

    QCOMPARE(driver->messages(), QStringList { Complete });
    const QByteArray expected = expectedImage(boot, app, 1024);
    const QVector<Uf2Fields> blocks = uf2BlocksOf(readFile(path(QStringLiteral("flash.uf2"))));
    // The merged image is 1024 + 300 = 1324 bytes, which is five full blocks of 256 and 44 bytes
    // more, so six blocks.
    QCOMPARE(blocks.size(), 6);
    for (int i = 0; i < blocks.size(); ++i) {
        QVERIFY(blocks[i].framed);
        QCOMPARE(blocks[i].family, 0x68ed2b88u);
        QCOMPARE(blocks[i].address, quint32(0x2000 + 256 * i));
        QCOMPARE(blocks[i].number, quint32(i));
        QCOMPARE(blocks[i].total, 6u);
        // The last block holds the remaining 44 bytes followed by 212 of 0xFF. Appending 256 bytes
        // of fill and cutting to 256 gives the right payload for full blocks and for the short one
        // alike.
        QVERIFY(blocks[i].payload
                == (expected.mid(256 * i, 256) + QByteArray(256, '\xFF')).left(256));
    }
}

// The limit is set by the output's name: .s19 allows 16-bit addresses and .s28 allows 24-bit ones.
// Both the image's last byte and its start address have to fit.
void MergeWindowTest::addressesPastTheOutputFormat_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    const QByteArray end = ":00000001FF\n";
    // 0x0001FF00 + 256 - 1 = 0x0001FFFF is the last address in use, and the message names this
    // one, not the address after it.
    const QByteArray highImage = intelHexOf({ { 0x0001FF00, pattern(256, 1) } });
    const QByteArray lowImage = intelHexOf({ { 0x1000, pattern(512, 2) } });
    // The data at 0x1000 to 0x11FF fits 16 bits; the start address 0x00020001, put in before the
    // end record, is what does not.
    const QByteArray startAbove = QByteArray(lowImage).replace(
            end, intelRecord(5, 0, QByteArray::fromHex("00020001")) + end);
    QTest::newRow("image past S1's 16 bits")
            << highImage << "out.s19"
            << "Error: The merged image would end at address 0x0001FFFF, past the 16-bit "
               "addresses of the output's format.";
    QTest::newRow("start address past S1's 16 bits")
            << startAbove << "out.s19"
            << "Error: The start address 0x00020001 of the first image does not fit the 16-bit "
               "addresses of the output's format.";
    QTest::newRow("image past S2's 24 bits")
            << intelHexOf({ { 0x00FFFF00, pattern(512, 3) } }) << "out.s28"
            << "Error: The merged image would end at address 0x010000FF, past the 24-bit "
               "addresses of the output's format.";
}

// The planner's check of the output, right after the save dialog: nothing is written.
void MergeWindowTest::addressesPastTheOutputFormat()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QVERIFY(writeFile(path(QStringLiteral("fw.hex")), hex));
    select(path(QStringLiteral("fw.hex")));
    mergeInto(path(output));

    QCOMPARE(driver->messages(), QStringList { message });
    QVERIFY(!QFile::exists(path(output)));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
    QCOMPARE(scratchEntries(), QStringList());
    // The same image into a raw output has no addresses to fit.
    mergeInto(path(QStringLiteral("fw.bin")));
    // Messages add up over both merges, so the list holds the refusal first and then the success.
    // The refusal also left the window ready to merge again.
    QCOMPARE(driver->messages(), QStringList({ message, Complete }));
}

// A raw image has no UF2 family, and the merge reports that instead of inventing one. The output's
// format is known after the save dialog, so the refusal comes then, with no file written.
void MergeWindowTest::uf2OutputNeedsAFamily()
{
    QVERIFY(writeFile(path(QStringLiteral("a.bin")), pattern(1000, 1)));
    select(path(QStringLiteral("a.bin")));
    mergeInto(path(QStringLiteral("flash.uf2")));

    QCOMPARE(driver->messages(), QStringList { QStringLiteral("Error: A UF2 output needs the family "
                                                              "of a UF2 input, and no input image "
                                                              "carries one.") });
    QVERIFY(!QFile::exists(path(QStringLiteral("flash.uf2"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("Vantrel_Flash-Addr.txt"))));
    QCOMPARE(scratchEntries(), QStringList());
}

void MergeWindowTest::malformedImageChangesNothing()
{
    const QString first = writeImage(path(QStringLiteral("a.bin")), 1000, 1);
    const QByteArray good = intelHexOf({ { 0x100, pattern(300, 2) } });
    QVERIFY(writeFile(path(QStringLiteral("bad.hex")), "garbage\n"));
    QVERIFY(writeFile(path(QStringLiteral("good.hex")), good));
    // Here the file is bad already when it is chosen: the error appears at once, the second
    // image's fields stay empty and the offset keeps the 1000 proposed for the first image.
    select(first, path(QStringLiteral("bad.hex")));
    const QString error = QStringLiteral("Error: ") + path(QStringLiteral("bad.hex"))
            + QStringLiteral(": line 1: no ':' at the start of the record");
    QCOMPARE(driver->messages(), QStringList { error });
    QCOMPARE(field("lineEdit_2"), QString());
    QCOMPARE(field("lineEdit_2_size"), QString());
    QCOMPARE(field("lineEdit_4"), QStringLiteral("1000"));

    // A file spoilt after it was chosen is refused when the merge reads it, before the dialog.
    driver = std::make_unique<DialogDriver>();
    // The new driver starts with an empty list of messages. expectRefusedBeforeSaving() compares
    // the whole list, so the error from the first half would make it fail.
    select(first, path(QStringLiteral("good.hex")));
    QCOMPARE(field("lineEdit_2_size"), QStringLiteral("300"));
    QVERIFY(writeFile(path(QStringLiteral("good.hex")), "X" + good.mid(1)));
    QVERIFY(writeFile(path(QStringLiteral("out.bin")), "previous image"));
    expectRefusedBeforeSaving(QStringLiteral("Error: ") + path(QStringLiteral("good.hex"))
                                      + QStringLiteral(": line 1: no ':' at the start of the record"),
                              path(QStringLiteral("out.bin")));
}

void MergeWindowTest::farRegionLoggedBeforeSaving()
{
    // A configuration word 17 MiB above the code, and an erased header area.
    QByteArray code = pattern(4096, 1);
    // With 0xFF under the header block no data is lost to the header, so the gap warning is the
    // whole log.
    code.replace(372, 12, QByteArray(12, '\xFF'));
    QVERIFY(writeFile(path(QStringLiteral("boot.hex")),
                      intelHexOf({ { 0x08000000, code }, { 0x09100000, QByteArray("\x01\x02\x03\x04", 4) } })));
    select(path(QStringLiteral("boot.hex")));
    QString logAtDialog;
    driver->onFileDialog = [&] {
        logAtDialog = window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
    };
    mergeInto(QLatin1String("")); // the save dialog is cancelled

    // The address lines are not in the log yet at this point; they follow when the merge goes on
    // after the dialog.
    QCOMPARE(logAtDialog, QStringLiteral("warning: ") + path(QStringLiteral("boot.hex"))
                                  + QStringLiteral(": 17.0 MiB of fill between 0x08001000 and 0x09100000"));
    QCOMPARE(driver->messages(), QStringList());
    QCOMPARE(scratchEntries(), QStringList());
}

void MergeWindowTest::joinedHexLoggedBeforeSaving()
{
    // Two hex files joined with cat: the second part's records follow the first one's end.
    QByteArray code = pattern(1000, 3);
    code.replace(372, 12, QByteArray(12, '\xFF'));
    const QByteArray tail = pattern(16, 4);
    const QByteArray first = intelHexOf({ { 0, code } });
    // The end record of the first part now stands in the middle of the file. A reader that stopped
    // there would lose the 16 bytes at 0x1000.
    QVERIFY(writeFile(path(QStringLiteral("joined.hex")), first + intelHexOf({ { 0x1000, tail } })));
    select(path(QStringLiteral("joined.hex")));
    QString logAtDialog;
    driver->onFileDialog = [&] {
        logAtDialog = window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
    };
    mergeInto(path(QStringLiteral("out.bin")));

    QCOMPARE(logAtDialog, QStringLiteral("warning: %1: line %2: records follow the end record "
                                         "(files joined?); they are read as well")
                                  .arg(path(QStringLiteral("joined.hex")))
                                  .arg(first.count('\n') + 1));
    QCOMPARE(driver->messages(), QStringList { Complete });
    // The code is filled with 0xFF from 1000 to 4096 bytes, and the tail follows at 0x1000, which
    // makes 4112 bytes in all.
    const QByteArray whole = code.leftJustified(0x1000, '\xFF') + tail;
    QVERIFY(readFile(path(QStringLiteral("out.bin"))) == expectedImage(whole, QByteArray(), whole.size()));
}

void MergeWindowTest::sameHexTwice()
{
    // The one file chosen for both images is decoded for each of them.
    const QByteArray data = pattern(1000, 5);
    QVERIFY(writeFile(path(QStringLiteral("fw.hex")), intelHexOf({ { 0x100, data } })));
    select(path(QStringLiteral("fw.hex")), path(QStringLiteral("fw.hex")));
    // Both copies carry the same addresses, so a distance has to be typed. 1024 leaves 24 bytes of
    // fill behind the first 1000.
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("1024"));
    mergeInto(path(QStringLiteral("out.bin")));

    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(path(QStringLiteral("out.bin"))) == expectedImage(data, data, 1024));
}

// A cancel while reading comes before the working copy is made, so it is the earliest one the user
// can give.
void MergeWindowTest::readingALargeHexShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("run to the end") << false;
    QTest::newRow("cancel while reading") << true;
}

// Reading has a progress stage of its own, shown before the stages in longMergeShowsProgress. A
// cancel there must leave the old output and no scratch file.
void MergeWindowTest::readingALargeHexShowsProgress()
{
    QFETCH(bool, cancel);
    // 64 MiB of data are 180 MiB of text: reading it alone earns the dialog, even when it is
    // read on many cores at once.
    const QByteArray app = pattern(64 << 20, 3);
    QVERIFY(writeFile(path(QStringLiteral("app.hex")), intelHexOf({ { 0x10000, app } })));
    const QString first = writeImage(path(QStringLiteral("boot.bin")), 0x10000, 1);
    select(first, path(QStringLiteral("app.hex")));
    // boot.bin is raw and 0x10000 bytes long, so its size, 65536, is what is proposed for the
    // second image.
    QCOMPARE(field("lineEdit_4"), QStringLiteral("65536"));
    QVERIFY(writeFile(path(QStringLiteral("fw.bin")), "previous image"));
    if (cancel)
        driver->cancelProgressAt(QStringLiteral("Reading the image files"));
    // A cancel while reading stops the merge before the save dialog opens, so no answer may be
    // queued; cleanup() would count it as left over.
    mergeInto(cancel ? QString() : path(QStringLiteral("fw.bin")));

    QVERIFY(!driver->progressStages().isEmpty());
    // Just the first stage is compared, since how many of the later ones stay long enough to be
    // seen depends on the machine's speed.
    QCOMPARE(driver->progressStages().first(), QStringLiteral("Merging...|Reading the image files"));
    if (cancel) {
        QCOMPARE(driver->messages(), QStringList());
        QCOMPARE(readFile(path(QStringLiteral("fw.bin"))), QByteArray("previous image"));
        QCOMPARE(scratchEntries(), QStringList());
        return;
    }
    QCOMPARE(driver->messages(), QStringList { Complete });
    QVERIFY(readFile(path(QStringLiteral("fw.bin"))) == expectedImage(pattern(0x10000, 1), app, 0x10000));
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included here, after the definition.
QTEST_MAIN(MergeWindowTest)
#include "tst_mergewindow.moc"
