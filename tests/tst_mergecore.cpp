/*
 * Drives the image merging code through Qt Test, from small text and path helpers up to whole
 * merges on disk. Most tests come as a pair: a slot ending in _data fills a table, and the slot of
 * the same name then runs once per row and fetches its columns by name. Expected values are
 * literals, results of a slow reference implementation, or a second way to compute the same thing,
 * such as one pass over memory against a file read in segments. Tests that need files make their
 * own temporary directory, so they share no data on disk. The thread limit is the exception, a
 * process-wide setting that a scope object puts back after each row.
 */
#include "io/filehelpers.h"
#include "io/parallelwork.h"
#include "merge/addresslisting.h"
#include "merge/checksumcatalogue.h"
#include "merge/checksumrun.h"
#include "merge/crc32.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/imagestream.h"
#include "merge/layoutmerge.h"
#include "merge/mergeplan.h"
#include "checksumreference.h"
#include "testsupport.h"

#include <QtTest>

#include <atomic>
#include <climits>
#include <new>
#include <numeric>
#include <vector>

using namespace TestSupport;

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. The link between a test and its table is the name alone, so renaming one of a pair
// without the other leaves the test without its columns.
class MergeCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void hexText_data();
    void hexText();
    void pathRules_data();
    void pathRules();
    void appendToFileIntoMissingDirectory();
    void removeFileIfPresentSparesDirectories();

    void nestedWork_data();
    void nestedWork();
    void throwingWork_data();
    void throwingWork();

    void crcCheckValues();
    void crcMatchesReference_data();
    void crcMatchesReference();
    void crcAcrossChunkBoundary();
    void fileCrcEdgeCases();
    void crcCombine_data();
    void crcCombine();
    void crcOfAFileInSegments();
    void checksumCheckValue_data();
    void checksumCheckValue();
    void checksumMatchesReference_data();
    void checksumMatchesReference();
    void checksumOfAFileInSegments_data();
    void checksumOfAFileInSegments();

    void headerBlock_data();
    void headerBlock();

    void startOffset_data();
    void startOffset();
    void sizes_data();
    void sizes();
    void byteRanges_data();
    void byteRanges();
    void layout_data();
    void layout();
    void imageThatChangedSize_data();
    void imageThatChangedSize();
    void inputRewrittenDuringTheMerge();
    void stoppedMerge_data();
    void stoppedMerge();
    void listing_data();
    void listing();
};

void MergeCoreTest::hexText_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << 8 << "0x00000000";
    QTest::newRow("255") << quint64(255) << 8 << "0x000000FF";
    QTest::newRow("header offset") << quint64(372) << 8 << "0x00000174";
    QTest::newRow("minus one") << quint64(0xFFFFFFFF) << 8 << "0xFFFFFFFF";
    QTest::newRow("int max") << quint64(INT_MAX) << 8 << "0x7FFFFFFF";
    QTest::newRow("int min") << quint64(0x80000000) << 8 << "0x80000000";
    // The width is a minimum and not a cut: this value needs nine digits and gets all nine,
    // although eight were asked for.
    QTest::newRow("past 32 bits keeps every digit") << quint64(0x100000000) << 8 << "0x100000000";
    QTest::newRow("no width") << quint64(0x10000) << 1 << "0x10000";
    QTest::newRow("zero without width") << quint64(0) << 1 << "0x0";
    QTest::newRow("a byte") << quint64(7) << 2 << "0x07";
}

void MergeCoreTest::hexText()
{
    QFETCH(quint64, value);
    QFETCH(int, width);
    QFETCH(QString, text);
    // The leading :: is needed because the slot has the same name as the free function and hides
    // it inside the class.
    QCOMPARE(::hexText(value, width), text);
}

void MergeCoreTest::pathRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << "C:/img/a.bin" << "C:/img/" << "a.bin";
    QTest::newRow("no slash") << "a.bin" << "" << "a.bin";
    // The prefix keeps its slash, so prefix and name joined give back the path in each row. Here
    // the name is simply empty.
    QTest::newRow("trailing slash") << "/out/" << "/out/" << "";
    QTest::newRow("chinese") << "/固件/镜像.bin" << "/固件/" << "镜像.bin";
    QTest::newRow("empty") << "" << "" << "";
}

void MergeCoreTest::pathRules()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QCOMPARE(directoryPrefix(path), prefix);
    QCOMPARE(fileNameOf(path), name);
}

void MergeCoreTest::appendToFileIntoMissingDirectory()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing/out.bin"));
    // A directory that does not exist is reported as -2 and, as the next check shows, is not
    // created on the way.
    QCOMPARE(appendToFile("abc", 3, missing), -2);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    const QString file = dir.filePath(QStringLiteral("out.bin"));
    QCOMPARE(appendToFile("abc", 3, file), 0);
    // The second call must add to what the first one wrote: three bytes and then two give the five
    // checked below.
    QCOMPARE(appendToFile("de", 2, file), 0);
    QCOMPARE(readFile(file), QByteArray("abcde"));
    QCOMPARE(fileSizeOf(file), 5);
    // A file that does not exist has size 0, so the size alone does not tell it from an empty
    // file.
    QCOMPARE(fileSizeOf(dir.filePath(QStringLiteral("none"))), 0);
}

void MergeCoreTest::removeFileIfPresentSparesDirectories()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("keep.bin"));
    // The directory has a name that looks like a file, so the call has to look at what is on disk
    // rather than at the extension.
    QVERIFY(QDir().mkdir(folder));
    removeFileIfPresent(folder);
    QVERIFY(QFileInfo(folder).isDir());
    // An empty path has nothing to check afterwards; the call just has to return.
    removeFileIfPresent(QString());

    // A relative path is taken relative to the working directory.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QVERIFY(writeFile(QStringLiteral("scratch.bin"), "x"));
    removeFileIfPresent(QStringLiteral("scratch.bin"));
    // The working directory belongs to the whole process, so it is put back before the last check,
    // which uses an absolute path.
    QDir::setCurrent(previous);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("scratch.bin"))));
}

namespace {

// Restores the limit of threads that a test set.
class ThreadLimitScope
{
public:
    // The member below is initialized before this body runs, so it holds the old limit. Reading it
    // in the body after limitThreads would save the new limit and restore nothing.
    explicit ThreadLimitScope(int limit) { limitThreads(limit); }
    ~ThreadLimitScope() { limitThreads(before); }

private:
    const int before = threadLimit();
};

// The most of them that ran at once.
class Overlap
{
public:
    // Stands for one leaf of work. It counts itself in, raises the maximum if needed, stays a
    // while and counts itself out, so running is the number of leaves inside at that moment.
    void run()
    {
        const int now = ++running;
        // A failed exchange loads the current maximum into seen, and the loop ends once that is no
        // lower than now. With most at 2 and now at 3, another thread may store 4 first: seen
        // becomes 4 and the larger value stays.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Long enough that leaves on other threads meet.
        QThread::usleep(100);
        --running;
        ++ran;
    }
    std::atomic<int> running { 0 };
    std::atomic<int> most { 0 };
    std::atomic<int> ran { 0 };
};

} // namespace

void MergeCoreTest::nestedWork_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("watched"); // the outer job has a progress, so its thread only watches
    for (const int limit : { 1, 2, QThread::idealThreadCount() }) {
        for (const bool watched : { true, false })
            QTest::addRow("%d thread(s)%s", limit, watched ? ", watched" : "")
                    << limit << watched;
    }
}

// Jobs in the parts of jobs, three deep, each asking for more threads than the limit: every part
// runs, in order where asked, and never more of them at once than the limit allows.
void MergeCoreTest::nestedWork()
{
    QFETCH(int, limit);
    QFETCH(bool, watched);
    const ThreadLimitScope scope(limit);
    constexpr int Outer = 6;
    constexpr int Inner = 8;
    Overlap leaves;
    std::vector<std::vector<int>> taken(Outer);
    // Failures inside the jobs are counted here and checked after the outer job has returned. A
    // QCOMPARE inside a lambda would leave just that lambda, possibly on another thread, and the
    // test would go on.
    std::atomic<int> failedJobs { 0 };
    const auto count = [&](const StreamStatus &status) {
        failedJobs += status != StreamStatus::Ok;
    };
    const auto outerPart = [&](int i) {
        // A hand-over that came before its part was made would pass on -1, which the final
        // comparison with 0 to 7 catches.
        std::vector<int> made(Inner, -1);
        const auto make = [&](int j) {
            // Each innermost job has a SharedProgress of its own, because a failing job sets the
            // stop flag in it and would otherwise stop its neighbours too.
            SharedProgress innermost;
            count(runInParallel(3, 3, [&](int) { leaves.run(); }, innermost, {}));
            // Each part writes its own element and the vector keeps its size, so the parts need no
            // lock among themselves.
            made[size_t(j)] = j;
        };
        const auto take = [&](int j) {
            // Appending without a lock relies on runInOrder handing over one part at a time. The
            // other outer parts append to other vectors, and taken itself does not change size.
            taken[size_t(i)].push_back(made[size_t(j)]);
            return true;
        };
        count(runInOrder(Inner, Inner, 2, make, take));
        // Adds three more leaves to each outer part: one for the calling side and two beside it.
        count(runBeside([&] { leaves.run(); }, { [&] { leaves.run(); }, [&] { leaves.run(); } }));
    };
    SharedProgress shared;
    const Progress progress = watched ? Progress([](qint64) { return true; }) : Progress();
    // Asks for more threads than are allowed, for example 5 with a limit of 2, so the limit has to
    // hold against the request.
    QCOMPARE(runInParallel(Outer, 2 * limit + 1, outerPart, shared, progress), StreamStatus::Ok);
    QCOMPARE(failedJobs.load(), 0);
    // Each outer part runs 8 innermost jobs of 3 leaves and then 3 leaves side by side, which is
    // 27. Six outer parts make 162, so a part that is lost or run twice shows up here.
    QCOMPARE(leaves.ran.load(), Outer * (Inner * 3 + 3));
    QVERIFY2(leaves.most <= limit, qPrintable(QString::number(leaves.most)));
    std::vector<int> inOrder(Inner);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    for (const std::vector<int> &one : taken)
        QVERIFY(one == inOrder);
}

void MergeCoreTest::throwingWork_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("job");
    // The position in this list is the job number that the switch in throwingWork selects by, so
    // both must keep the same order.
    const char *jobs[] = { "a part", "a watched part", "a part made for an ordered hand-over",
                           "an ordered hand-over", "a task beside", "the task here" };
    for (const int limit : { 1, QThread::idealThreadCount() }) {
        for (int job = 0; job < 6; ++job)
            QTest::addRow("%s, %d thread(s)", jobs[job], limit) << limit << job;
    }
}

// A part that runs out of memory fails its job, which ends once the other threads have: no
// hang, no terminate.
void MergeCoreTest::throwingWork()
{
    QFETCH(int, limit);
    QFETCH(int, job);
    const ThreadLimitScope scope(limit);
    // Throws at index 3 and returns for the others, so the failure comes while parts before and
    // after it may be running or still waiting.
    const auto fourth = [](int i) {
        if (i == 3)
            throw std::bad_alloc();
    };
    const auto nothing = [](int) {};
    const auto always = [](int) { return true; };
    SharedProgress shared;
    StreamStatus status;
    switch (job) {
    case 0:
        status = runInParallel(20, 4, fourth, shared, {});
        break;
    case 1:
        status = runInParallel(20, 4, fourth, shared, [](qint64) { return true; });
        break;
    case 2:
        status = runInOrder(40, 4, 2, fourth, always);
        break;
    case 3:
        // Here the making succeeds and the hand-over throws, so the job has to end while parts
        // already made are still waiting to be taken.
        status = runInOrder(40, 4, 2, nothing, [&](int i) {
            fourth(i);
            return true;
        });
        break;
    case 4:
        status = runBeside([] {}, { [] {}, [] { throw std::bad_alloc(); } });
        break;
    case 5:
        status = runBeside([] { throw std::bad_alloc(); }, { [] {} });
        break;
    }
    QCOMPARE(status, StreamStatus::OutOfResources);
    // The status carries an errno value as well, and a std::bad_alloc from any of these places has
    // to arrive as ENOMEM.
    QCOMPARE(status.error, ENOMEM);
    // Jobs 0 and 1 are the two that were given shared, and their failure sets its stop flag. The
    // other four do not get the object, so the flag keeps its initial false.
    QCOMPARE(shared.stop.load(), job < 2);
}

void MergeCoreTest::crcCheckValues()
{
    QCOMPARE(Crc32Table[1], 0x77073096u);
    QCOMPARE(Crc32Table[255], 0x2D02EF8Du);
    // Both implementations go through the same checks. The list holds function pointers, so the
    // two must keep the same signature.
    for (auto update : { crc32Update, crc32UpdateBytewise }) {
        // The common CRC-32 gives 0xCBF43926 for this text. The value differs because the register
        // starts at the 0 passed in and is not inverted at the start or the end; callers that want
        // the common form have to do that themselves.
        QCOMPARE(update(0, "123456789", 9), 0x2DFD2D88u);
        QCOMPARE(update(0, "abc", 3), 0xCA6598D0u);
        QCOMPARE(update(0, "", 0), 0u);
    }
}

void MergeCoreTest::crcMatchesReference_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("misalignment");
    QTest::addColumn<quint32>("start");
    // Many lengths lie on a power of two or one byte to either side, where code that works in
    // blocks switches to its tail. The last one, 1 MiB, keeps such code in its main loop for long.
    for (int length : { 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 255, 256, 257, 383,
                        1 << 20 }) {
        for (int misalignment : { 0, 1, 3 }) {
            const QByteArray tag = QByteArray::number(length) + " at +" + QByteArray::number(misalignment);
            QTest::newRow(tag.constData()) << length << misalignment << 0u;
        }
    }
    QTest::newRow("register all ones") << 1000 << 0 << 0xFFFFFFFFu;
    QTest::newRow("register arbitrary") << 77 << 2 << 0x12345678u;
}

void MergeCoreTest::crcMatchesReference()
{
    QFETCH(int, length);
    QFETCH(int, misalignment);
    QFETCH(quint32, start);
    // The buffer is longer by the offset, so that length bytes remain after it: 17 at +3 takes 20
    // bytes.
    const QByteArray bytes = pattern(length + misalignment, 7);
    const QByteArray data = bytes.mid(misalignment);
    const quint32 expected = referenceCrc(data, start);
    // Reads from inside bytes and not from data, because mid copies the bytes to a new buffer and
    // the odd start address would be lost.
    QCOMPARE(crc32Update(start, bytes.constData() + misalignment, length), expected);
    QCOMPARE(crc32UpdateBytewise(start, bytes.constData() + misalignment, length), expected);
}

void MergeCoreTest::crcAcrossChunkBoundary()
{
    // One byte more than a chunk, so reading the file by chunks needs a second read that brings a
    // single byte.
    const QByteArray bytes = pattern(ChunkSize + 1, 9);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.bin"));
    QVERIFY(writeFile(file, bytes));
    const quint32 onePass = crc32UpdateBytewise(0, bytes.constData(), bytes.size());
    QCOMPARE(fileCrc32(file), onePass);
    // The result of the first piece is the start value of the second. This chaining is what lets a
    // file be read piece by piece.
    const quint32 split = crc32Update(crc32Update(0, bytes.constData(), 12345),
                                      bytes.constData() + 12345, bytes.size() - 12345);
    QCOMPARE(split, onePass);
}

void MergeCoreTest::fileCrcEdgeCases()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    QVERIFY(writeFile(empty, QByteArray()));
    // No path, no file and an empty file all give 0, so a caller cannot tell a failed read from
    // this value.
    QCOMPARE(fileCrc32(QString()), 0u);
    QCOMPARE(fileCrc32(dir.filePath(QStringLiteral("missing.bin"))), 0u);
    QCOMPARE(fileCrc32(empty), 0u);
}

void MergeCoreTest::crcCombine_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("split");
    QTest::newRow("empty second part") << 1000 << 1000;
    QTest::newRow("empty first part") << 1000 << 0;
    QTest::newRow("one byte after") << 1000 << 999;
    QTest::newRow("odd lengths") << 77777 << 12345;
    // The second part is 199997 bytes long, so its length does not fit in 16 bits.
    QTest::newRow("second part over 64 KiB") << 200000 << 3;
}

void MergeCoreTest::crcCombine()
{
    QFETCH(int, length);
    QFETCH(int, split);
    const QByteArray bytes = pattern(length, 5);
    const quint32 first = referenceCrc(bytes.left(split));
    const quint32 second = referenceCrc(bytes.mid(split));
    // Joining takes the length of the second part alone: the first value is moved on by that many
    // bytes, and how long the first part was does not matter.
    QCOMPARE(crc32Combine(first, second, length - split), referenceCrc(bytes));
}

// Only a file of several tens of MiB is split across threads; the edit must still see each
// piece at its offset in the file, and the header block only once.
void MergeCoreTest::crcOfAFileInSegments()
{
    // The extra 777 bytes keep the size from being a round number, so the segments cannot all be
    // whole and equal MiB blocks.
    QByteArray bytes = pattern((qint64(96) << 20) + 777, 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("segments.bin"));
    QVERIFY(writeFile(file, bytes));
    quint32 plain = 0;
    QCOMPARE(checksumFile(file, bytes.size(), {}, &plain), StreamStatus::Ok);
    QCOMPARE(plain, crc32Update(0, bytes.constData(), bytes.size()));

    quint32 cleared = 0;
    // The edit applies to the bytes as they are read, not to the file. The same file on disk
    // therefore serves the plain and the cleared checks.
    QCOMPARE(checksumFile(file, bytes.size(), clearingHeader(), &cleared), StreamStatus::Ok);
    // From here on the copy in memory has a cleared header block, which the check of the file's
    // start further down also counts on.
    clearHeaderBlock(bytes.data(), bytes.size());
    QCOMPARE(cleared, crc32Update(0, bytes.constData(), bytes.size()));

    quint32 ignored = 0;
    // The size passed must be exactly that of the file: one byte more or one byte less both fail,
    // so a file that changed since it was measured is noticed.
    QCOMPARE(checksumFile(file, bytes.size() + 1, {}, &ignored), StreamStatus::ShortRead);
    QCOMPARE(checksumFile(file, bytes.size() - 1, {}, &ignored), StreamStatus::ShortRead);

    // The start of a longer file: what a scratch file holds before it grows past it.
    const qint64 start = bytes.size() - 4096;
    quint32 part = 0;
    // Unlike checksumFile, this call accepts a file that goes on past the given length. A file
    // that is too short still fails, as the last check shows.
    QCOMPARE(checksumFileStart(file, start, clearingHeader(), &part), StreamStatus::Ok);
    QCOMPARE(part, crc32Update(0, bytes.constData(), start));
    QCOMPARE(checksumFileStart(file, bytes.size() + 1, {}, &ignored), StreamStatus::ShortRead);
}

namespace {

void addCatalogueRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    // The name finds the algorithm under test and the index finds the expected parameters, so a
    // row ties the two lists together without relying on a common order.
    for (int i = 0; i < catalogueRows().size(); ++i)
        QTest::newRow(catalogueRows()[i].name) << QString::fromLatin1(catalogueRows()[i].name) << i;
}

// The check vector: "123456789", or for a word-wise algorithm the 16 bytes 00..0F.
QByteArray checkVector(const ChecksumParameters &parameters)
{
    // Nine bytes do not fill whole words of two or four bytes, while sixteen do.
    if (parameters.wordSize == 1)
        return QByteArrayLiteral("123456789");
    QByteArray bytes;
    for (char byte = 0; byte < 16; ++byte)
        bytes.append(byte);
    return bytes;
}

// The value over one block in a single add, with a new run each time so that nothing carries over
// between calls.
quint32 runOver(const ChecksumAlgorithm &algorithm, const QByteArray &bytes)
{
    ChecksumRun run(algorithm);
    run.add(bytes.constData(), bytes.size());
    return run.value();
}

} // namespace

void MergeCoreTest::checksumCheckValue_data()
{
    addCatalogueRows();
}

void MergeCoreTest::checksumCheckValue()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    const CatalogueRow &expected = catalogueRows()[row];
    const ChecksumAlgorithm *algorithm = checksumNamed(name);
    QVERIFY(algorithm);
    QCOMPARE(algorithm->width, expected.parameters.width);
    QCOMPARE(algorithm->wordSize, expected.parameters.wordSize);
    QCOMPARE(algorithm->check, expected.check);
    // Polynomial, start value, reflection and final XOR are compared for CRCs alone; for the other
    // kinds the width, word size and check value have to do.
    if (algorithm->kind == ChecksumKind::Crc) {
        QCOMPARE(algorithm->poly, expected.parameters.poly);
        QCOMPARE(algorithm->init, expected.parameters.init);
        QCOMPARE(algorithm->reflected, expected.parameters.reflected);
        QCOMPARE(algorithm->xorout, expected.parameters.xorout);
    }
    const QByteArray vector = checkVector(expected.parameters);
    // The reference is held to the literal first. The test on random data has no literals and
    // rests on this.
    QCOMPARE(referenceChecksum(vector, expected.parameters), expected.check);
    QCOMPARE(runOver(*algorithm, vector), expected.check);
    // Every algorithm of the catalogue has its row here.
    QCOMPARE(checksumCatalogue().size(), catalogueRows().size());
}

void MergeCoreTest::checksumMatchesReference_data()
{
    addCatalogueRows();
}

// A 1 MiB random buffer in uneven pieces, joined from two parts, and with four bytes changed.
void MergeCoreTest::checksumMatchesReference()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    const ChecksumParameters &parameters = catalogueRows()[row].parameters;
    const ChecksumAlgorithm &algorithm = *checksumNamed(name);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    // The seed depends on the row alone, so a failing row fails again with the same bytes. The
    // count is in 32-bit words, hence the division by 4.
    QRandomGenerator(row + 1).fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                        bytes.size() / 4);
    const quint32 expected = referenceChecksum(bytes, parameters);

    ChecksumRun run(algorithm);
    qint64 done = 0;
    // The pieces end at offsets 1, 4, 4097, 4103 and 69640. Several of these lie inside a word, so
    // a word-wise run has to carry the unfinished word over to the next add.
    for (const qint64 piece : { 1, 3, 4093, 6, 65537 }) {
        run.add(bytes.constData() + done, piece);
        done += piece;
    }
    run.add(bytes.constData() + done, bytes.size() - done);
    QCOMPARE(run.value(), expected);

    // A multiple of 4, and so is the rest of 1008576 bytes, so neither part ends inside a 32-bit
    // word.
    const int split = 40000;
    QCOMPARE(algorithm.combine(runOver(algorithm, bytes.left(split)),
                               runOver(algorithm, bytes.mid(split)), bytes.size() - split),
             expected);
    // The value of no bytes at all must be neutral as the first part: joining it with the whole
    // buffer gives the value of the buffer.
    QCOMPARE(algorithm.combine(runOver(algorithm, QByteArray()), expected, bytes.size()), expected);

    // The first bytes, a place off the word boundary and the last four. Offset 1001 makes the
    // change reach over two 32-bit words, and the last place has no bytes after it.
    for (const int at : { 0, 1001, bytes.size() - 4 }) {
        QByteArray changed = bytes;
        const QByteArray replaced("\x12\x34\x56\x78", 4);
        changed.replace(at, 4, replaced);
        // patch works from the old value, the old and new bytes and the number of bytes behind
        // them, without the rest of the data. For offset 1001 that number is 1048576 - 1001 - 4 =
        // 1047571.
        QCOMPARE(algorithm.patch(expected, bytes.mid(at, 4), replaced, bytes.size() - at - 4),
                 referenceChecksum(changed, parameters));
    }
}

void MergeCoreTest::checksumOfAFileInSegments_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("crc32c") << "crc32c";
    QTest::newRow("crc32-stm32") << "crc32-stm32";
    QTest::newRow("crc16-modbus") << "crc16-modbus";
    QTest::newRow("sum32") << "sum32";
}

// The segments a large file is split into are joined by each algorithm's own combine.
void MergeCoreTest::checksumOfAFileInSegments()
{
    QFETCH(QString, name);
    const ChecksumAlgorithm &algorithm = *checksumNamed(name);
    // At 100 MiB the file is large enough to be split, so combine takes part in the result; the
    // expected value below comes from one unbroken run.
    const QByteArray bytes = pattern(qint64(100) << 20, 4);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("segments.bin"));
    QVERIFY(writeFile(file, bytes));
    quint32 value = 0;
    QCOMPARE(checksumFile(file, bytes.size(), {}, &value, algorithm), StreamStatus::Ok);
    QCOMPARE(value, runOver(algorithm, bytes));
}

void MergeCoreTest::headerBlock_data()
{
    QTest::addColumn<int>("length");
    // The block covers offsets 372 to 383. A length of 372 ends right before it, 373 holds one
    // byte of it, 380 holds its first eight, 383 misses the last and 384 holds it whole.
    for (int length : { 100, 372, 373, 380, 383, 384, 500 })
        QTest::newRow(QByteArray::number(length).constData()) << length;
}

void MergeCoreTest::headerBlock()
{
    QFETCH(int, length);
    const QByteArray original = pattern(length, 4);

    QByteArray cleared = original;
    clearHeaderBlock(cleared.data(), length);
    QByteArray stamped = original;
    stampHeaderBlock(stamped.data(), length, 0x11223344u, 0xA1B2C3D4u);
    // Both numbers are stored with the low byte first, so 0x11223344 becomes 44 33 22 11. Four
    // more bytes follow and fill the block up to 12.
    const QByteArray fields = QByteArray::fromHex("44332211D4C3B2A12B3C4D5E");

    for (int i = 0; i < length; ++i) {
        // The buffer may end inside the block, and then just the part that fits is written. With a
        // length of 380 the two numbers are there and the last four bytes are not.
        const bool inBlock = i >= 372 && i < 384;
        QCOMPARE(cleared[i], inBlock ? '\xFF' : original[i]);
        QCOMPARE(stamped[i], inBlock ? fields[i - 372] : original[i]);
    }
    QCOMPARE(headerBlockBytes(0x11223344u, 0xA1B2C3D4u), fields);
}

void MergeCoreTest::startOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1 for refused text
    QTest::newRow("decimal") << "512" << qint64(512);
    QTest::newRow("spaces and plus") << "  +512 " << qint64(512);
    QTest::newRow("hex") << "0x40000" << qint64(0x40000);
    QTest::newRow("upper hex prefix") << "0XfF" << qint64(255);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("int max") << "2147483647" << qint64(INT_MAX);
    QTest::newRow("hex int max") << "0x7FFFFFFF" << qint64(INT_MAX);
    QTest::newRow("above int max") << "2147483648" << qint64(-1);
    QTest::newRow("hex above int max") << "0x80000000" << qint64(-1);
    QTest::newRow("negative") << "-1" << qint64(-1);
    QTest::newRow("hex negative") << "0x-1" << qint64(-1);
    QTest::newRow("bare prefix") << "0x" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    // Without the prefix the text is read as decimal, where F is no digit. Hex is not guessed from
    // the letters.
    QTest::newRow("hex without prefix") << "1F" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("inner space") << "5 12" << qint64(-1);
}

void MergeCoreTest::startOffset()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    // A refusal becomes -1, which no accepted row has as its value.
    QCOMPARE(parseStartOffset(text).value_or(-1), value);
}

void MergeCoreTest::sizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size"); // -1: refused
    QTest::addColumn<qint64>("address"); // -1: refused
    QTest::newRow("decimal") << "1000" << qint64(1000) << qint64(1000);
    QTest::newRow("hexadecimal") << "0x100000" << qint64(0x100000) << qint64(0x100000);
    // Units count in steps of 1024, so 64K is 65536. They belong to sizes; the same text is
    // refused as an address.
    QTest::newRow("kibibytes") << "64K" << qint64(65536) << qint64(-1);
    QTest::newRow("mebibytes, lower case") << "4m" << qint64(4194304) << qint64(-1);
    QTest::newRow("top of 32 bits") << "0xFFFFFFFF" << qint64(0xFFFFFFFF) << qint64(0xFFFFFFFF);
    QTest::newRow("past 32 bits") << "0x100000000" << qint64(-1) << qint64(-1);
    // The limit applies to the product and not to the digits: 4096 * 1048576 is 0x100000000, one
    // more than 32 bits hold.
    QTest::newRow("4096 M") << "4096M" << qint64(-1) << qint64(-1);
    QTest::newRow("a unit on hex") << "0x10K" << qint64(-1) << qint64(-1);
    QTest::newRow("negative") << "-1K" << qint64(-1) << qint64(-1);
    QTest::newRow("unit alone") << "K" << qint64(-1) << qint64(-1);
}

void MergeCoreTest::sizes()
{
    QFETCH(QString, text);
    QFETCH(qint64, size);
    QFETCH(qint64, address);
    QCOMPARE(parseSize(text).value_or(-1), size);
    QCOMPARE(parseAddress(text).value_or(-1), address);
}

void MergeCoreTest::byteRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("begin"); // -1: refused
    QTest::addColumn<qint64>("end");
    QTest::newRow("hex") << "0x1000..0x2000" << qint64(0x1000) << qint64(0x2000);
    QTest::newRow("units and spaces") << " 4K .. 1M" << qint64(4096) << qint64(1048576);
    QTest::newRow("to the end of 32 bits") << "0..0xFFFFFFFF" << qint64(0) << qint64(0xFFFFFFFF);
    // The end is the first byte after the range, so it may be 0x100000000, a value that
    // parseAddress refuses. Otherwise the last byte of the address space could not be in any
    // range.
    QTest::newRow("to the top of the address space") << "0xFFFFFF00..0x100000000" << qint64(0xFFFFFF00) << qint64(0x100000000);
    QTest::newRow("past the top") << "0..0x100000001" << qint64(-1) << qint64(-1);
    // With an exclusive end this range holds no bytes, and an empty range is refused rather than
    // returned.
    QTest::newRow("empty") << "0x10..0x10" << qint64(-1) << qint64(-1);
    QTest::newRow("backwards") << "0x20..0x10" << qint64(-1) << qint64(-1);
    QTest::newRow("no dots") << "0x10-0x20" << qint64(-1) << qint64(-1);
    QTest::newRow("one side") << "0x10.." << qint64(-1) << qint64(-1);
}

void MergeCoreTest::byteRanges()
{
    QFETCH(QString, text);
    QFETCH(qint64, begin);
    QFETCH(qint64, end);
    const std::optional<ByteRange> range = parseByteRange(text, AddressSpaceEnd);
    QCOMPARE(range.value_or(ByteRange { -1, -1 }).begin, begin);
    QCOMPARE(range.value_or(ByteRange { -1, -1 }).end, end);
    if (!range)
        return;
    // A range overlaps itself and a range one byte into it, never the range right after it.
    QVERIFY(range->overlaps(*range));
    // For 0x1000..0x2000 the shift is 0xFFF, and the two still share byte 0x1FFF. One step further
    // the copy begins at 0x2000, which the first range does not contain.
    QVERIFY(range->overlaps(range->shifted(range->size() - 1)));
    QVERIFY(!range->overlaps(range->shifted(range->size())));
}

void MergeCoreTest::layout_data()
{
    // The images lie flat in one list, as start, size, start, size, so its length must be even.
    QTest::addColumn<QVector<qint64>>("startsAndSizes");
    QTest::addColumn<qint64>("padTo");
    QTest::addColumn<int>("problem");
    QTest::addColumn<qint64>("length");
    const auto v = [](std::initializer_list<qint64> list) { return QVector<qint64>(list); };
    QTest::newRow("adjacent") << v({ 0, 400, 400, 200 }) << qint64(0) << int(LayoutProblem::None) << qint64(600);
    QTest::newRow("right after a first image below 384") << v({ 0, 300, 300, 200 }) << qint64(0) << int(LayoutProblem::HeaderBlock) << qint64(500);
    // The second image ends at 250, well before offset 372, and is refused all the same: a later
    // image has to start at 384 or above.
    QTest::newRow("below 384, clear of the block") << v({ 0, 100, 200, 50 }) << qint64(0) << int(LayoutProblem::HeaderBlock) << qint64(250);
    QTest::newRow("at 384 after a short first image") << v({ 0, 100, 384, 50 }) << qint64(0) << int(LayoutProblem::None) << qint64(434);
    QTest::newRow("gap") << v({ 0, 300, 512, 200 }) << qint64(0) << int(LayoutProblem::None) << qint64(712);
    // This layout also breaks the rule about 384, but the overlap is the problem reported.
    // Changing the order of the checks would change the answer.
    QTest::newRow("overlap") << v({ 0, 300, 299, 200 }) << qint64(0) << int(LayoutProblem::Overlap) << qint64(499);
    // The length is the furthest end of any image, here 100 + 10, and not the end of the last one
    // in the list, which is 60.
    QTest::newRow("out of order") << v({ 0, 10, 100, 10, 50, 10 }) << qint64(0) << int(LayoutProblem::OutOfOrder) << qint64(110);
    QTest::newRow("padded lone image") << v({ 0, 300 }) << qint64(1000) << int(LayoutProblem::None) << qint64(1000);
    QTest::newRow("image of 2 GiB") << v({ 0, qint64(1) << 31 }) << qint64(0) << int(LayoutProblem::TooLarge) << (qint64(1) << 31);
    // The limit is on the length of the result: a single byte at INT_MAX makes it 2147483648,
    // while the next row ends exactly at INT_MAX and passes.
    QTest::newRow("result above int max") << v({ 0, 10, INT_MAX, 1 }) << qint64(0) << int(LayoutProblem::TooLarge) << (qint64(INT_MAX) + 1);
    QTest::newRow("result int max") << v({ 0, 10, INT_MAX - 1, 1 }) << qint64(0) << int(LayoutProblem::None) << qint64(INT_MAX);
}

void MergeCoreTest::layout()
{
    QFETCH(QVector<qint64>, startsAndSizes);
    QFETCH(qint64, padTo);
    QFETCH(int, problem);
    QFETCH(qint64, length);
    MergeLayout plan;
    plan.padTo = padTo;
    for (int i = 0; i < startsAndSizes.size(); i += 2)
        plan.images.append({ QString(), startsAndSizes[i], startsAndSizes[i + 1] });
    QCOMPARE(int(checkLayout(plan).problem), problem);
    // The length is checked for refused layouts too, so mergedLength has to work without a
    // successful checkLayout before it.
    QCOMPARE(mergedLength(plan), length);
}

void MergeCoreTest::imageThatChangedSize_data()
{
    QTest::addColumn<qint64>("actualSize"); // the layout was planned for 1000 bytes
    QTest::newRow("grew") << qint64(1200);
    QTest::newRow("shrank") << qint64(800);
}

void MergeCoreTest::imageThatChangedSize()
{
    QFETCH(qint64, actualSize);
    QTemporaryDir dir;
    const QString first = writeImage(dir.filePath(QStringLiteral("a.bin")), 1000, 1);
    const QString second = writeImage(dir.filePath(QStringLiteral("b.bin")), actualSize, 2);
    const QString output = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(writeFile(output, "previous image"));
    MergeLayout plan;
    // The plan says 1000 bytes for the second image whatever its real size, as if the file had
    // changed after it was measured.
    plan.images = { { first, 0, 1000 }, { second, 1000, 1000 } };

    const MergeOutcome outcome = mergeImages(plan, { output });
    // A file that grew is reported with the same status as one that shrank. The failed image is
    // given by its index from 0, so 1 is the second.
    QCOMPARE(outcome.status, StreamStatus::ShortRead);
    QCOMPARE(outcome.failedImage, 1);
    QCOMPARE(readFile(output), QByteArray("previous image"));
    // The three are the two inputs and the output. Hidden files are counted as well, so a scratch
    // file left behind by the failed merge would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void MergeCoreTest::inputRewrittenDuringTheMerge()
{
    // The checksum is taken from the inputs while the kernel copies them: an input rewritten in
    // between, even with its size kept, must fail the merge rather than stamp a wrong CRC.
    QTemporaryDir dir;
    const QString first = writeImage(dir.filePath(QStringLiteral("a.bin")), 1000, 1);
    const QString second = writeImage(dir.filePath(QStringLiteral("b.bin")), 1000, 2);
    const QString output = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(writeFile(output, "previous image"));
    MergeLayout plan;
    plan.images = { { first, 0, 1000 }, { second, 1000, 1000 } };
    bool rewritten = false;
    // Runs inside the merge, at its first progress report. It moves the modification time of the
    // second input a minute ahead and leaves its bytes and size alone, so the time is all there is
    // to notice.
    const auto rewrite = [&](qint64) {
        if (!rewritten) {
            QFile file(second);
            // The flag is set once the new time is in place. If opening or setting fails, the next
            // report tries again, and the check after the merge tells a change that did not happen
            // from one that went unnoticed.
            rewritten = file.open(QIODevice::ReadWrite)
                    && file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        }
        // Going on with true keeps a cancelled merge from being mistaken for the failure expected
        // here.
        return true;
    };

    const MergeOutcome outcome = mergeImages(plan, { output }, rewrite);
    QVERIFY(rewritten);
    QCOMPARE(outcome.status, StreamStatus::ShortRead);
    QCOMPARE(outcome.failedImage, 1);
    QCOMPARE(readFile(output), QByteArray("previous image"));
}

void MergeCoreTest::stoppedMerge_data()
{
    // The callback asks to stop at the times-th report of at least stopAt bytes.
    QTest::addColumn<qint64>("stopAt");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("format");
    QTest::newRow("raw, in the first image") << qint64(1) << 1 << int(ImageFormat::Binary);
    // 3000 is the full length of the result, as the second image starts at 2000. The first report
    // of it is let through and the second one asks to stop, when no image byte is left to write.
    QTest::newRow("raw, once every byte is written") << qint64(3000) << 2 << int(ImageFormat::Binary);
    QTest::newRow("Intel HEX, once every byte is written") << qint64(3000) << 2 << int(ImageFormat::IntelHex);
}

// Until the replacement counts, a stop leaves the output as it was, even after the last piece.
void MergeCoreTest::stoppedMerge()
{
    QFETCH(qint64, stopAt);
    QFETCH(int, times);
    QFETCH(int, format);
    QTemporaryDir dir;
    const QString first = writeImage(dir.filePath(QStringLiteral("a.bin")), 1000, 1);
    const QString second = writeImage(dir.filePath(QStringLiteral("b.bin")), 1000, 2);
    const QString output = dir.filePath(QStringLiteral("out"));
    QVERIFY(writeFile(output, "previous image"));
    MergeLayout plan;
    plan.images = { { first, 0, 1000 }, { second, 2000, 1000 } };

    int seen = 0;
    // The counter moves just for reports that have reached stopAt, because || skips the right side
    // before that. With 3000 and 2, the first such report makes seen 1 and goes on, and the next
    // makes it 2 and returns false.
    const auto stop = [&](qint64 done) { return done < stopAt || ++seen < times; };
    const MergeOutcome outcome = mergeImages(plan, { output, ImageFormat(format) }, stop);
    QCOMPARE(outcome.status, StreamStatus::Cancelled);
    QCOMPARE(readFile(output), QByteArray("previous image"));
    // Again the two inputs and the output, so a stopped merge has to remove its scratch files,
    // including after all bytes are written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void MergeCoreTest::listing_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("text");
    // A lone image ends its line with a newline. With several, the last line ends in a full stop
    // and has no newline, as the next rows show. Both numbers are hex: the start, then the size,
    // 300 being 0x12C.
    QTest::newRow("one") << 1 << "{0x00000000, 0x0000012C},///a.bin\n";
    QTest::newRow("two") << 2
                         << "{0x00000000, 0x0000012C},///a.bin\n{0x00000200, 0x000000C8},///b.bin.";
    QTest::newRow("three") << 3
                           << "{0x00000000, 0x0000012C},///a.bin\n{0x00000200, 0x000000C8},///b.bin\n"
                              "{0x00001000, 0x00000010},///c.bin.";
}

void MergeCoreTest::listing()
{
    QFETCH(int, images);
    QFETCH(QString, text);
    const QVector<ImagePlacement> all { { "/a.bin", 0, 300 }, { "/b.bin", 512, 200 },
                                        { "/c.bin", 4096, 16 } };
    QCOMPARE(addressListing(all.mid(0, images)), text);
    // The listing goes into the directory of the output. Its name is fixed and takes nothing from
    // the output's name, so two outputs in one directory share a listing path.
    QCOMPARE(listingPathFor(QStringLiteral("C:/out/fw.bin")), QStringLiteral("C:/out/Vantrel_Flash-Addr.txt"));
}

// Supplies a main with a QCoreApplication, so the tests run without a display. The moc output has
// to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(MergeCoreTest)
#include "tst_mergecore.moc"
