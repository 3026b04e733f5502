/*
 * Tests the helpers that hide differences between Windows and POSIX systems: path conversion, file
 * identity, renaming over a target and probing a folder for write access. The two path conversions
 * work on text alone and are checked on every system; the others act on real files in a temporary
 * folder that init() makes anew for each row. Where a rule belongs to Windows only, the rows or
 * the test body are compiled for it, and a test that has no POSIX counterpart skips itself.
 */
#include "io/filehelpers.h"
#include "io/platform.h"
#include "lockedfolder.h"
#include "testsupport.h"

#include <QtTest>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#include <io.h>
#include <fcntl.h>

#include <thread>
#else
#include <unistd.h>
#endif

using namespace TestSupport;

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void extendedLengthPath_data();
    void extendedLengthPath();
    void windowsDeviceName_data();
    void windowsDeviceName();
    void sameFileIdentity_data();
    void sameFileIdentity();
    void regularFileDescriptor();
    void renameReplacesTheTarget();
    void renameOfAMissingFileSaysWhy();
    void renameWaitsForAFileHeldOpen_data();
    void renameWaitsForAFileHeldOpen();
    void filesCanBeCreatedIn_data();
    void filesCanBeCreatedIn();

private:
    // The name has to be relative: QTemporaryDir::filePath() returns an empty string for an
    // absolute one.
    QString path(const QString &name) const { return work->filePath(name); }

    // Owns the folder of the current row; destroying the object also removes the folder from disk.
    std::unique_ptr<QTemporaryDir> work;
};

// Qt Test calls this before each row, not just once for each test function, so files left by one
// row cannot affect the next. Assigning the new folder deletes the one before it.
void PlatformTest::init()
{
    work = std::make_unique<QTemporaryDir>();
}

// The conversion itself, on every system: Wine has no 260-character limit to show it by.
void PlatformTest::extendedLengthPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extended");
    // 2 + 40 * 9 = 362 characters, well past the 260 that Windows allows a plain path.
    const QString deep = QStringLiteral("C:") + QStringLiteral("\\firmware").repeated(40);
    QTest::newRow("drive") << "C:\\fw\\app.bin" << "\\\\?\\C:\\fw\\app.bin";
    QTest::newRow("lower-case drive") << "d:\\app.bin" << "\\\\?\\d:\\app.bin";
    QTest::newRow("drive root") << "C:\\" << "\\\\?\\C:\\";
    QTest::newRow("beyond 260 characters") << deep << "\\\\?\\" + deep;
    // For a share the two leading backslashes give way to the prefix and "UNC\", rather than
    // standing after it.
    QTest::newRow("server share") << "\\\\server\\share\\fw\\app.bin" << "\\\\?\\UNC\\server\\share\\fw\\app.bin";
    // A path that has the prefix already is returned as it is, so converting twice does no harm.
    QTest::newRow("already extended") << "\\\\?\\C:\\fw\\app.bin" << "\\\\?\\C:\\fw\\app.bin";
    QTest::newRow("already extended share") << "\\\\?\\UNC\\server\\share\\a" << "\\\\?\\UNC\\server\\share\\a";
    // A relative path has to stay without the prefix, because Windows does not resolve relative
    // parts behind "\\?\". "C:app.bin" counts as relative too: it starts from the current folder
    // of that drive.
    QTest::newRow("relative") << "fw\\app.bin" << "fw\\app.bin";
    QTest::newRow("relative to a drive's folder") << "C:app.bin" << "C:app.bin";
    // Forward slashes are not converted, so a caller that wants the long form must pass native
    // separators.
    QTest::newRow("forward slashes") << "C:/fw/app.bin" << "C:/fw/app.bin";
    QTest::newRow("POSIX") << "/srv/fw/app.bin" << "/srv/fw/app.bin";
    QTest::newRow("empty") << "" << "";
}

void PlatformTest::extendedLengthPath()
{
    QFETCH(QString, path);
    QFETCH(QString, extended);
    // The "::" is needed: inside the class the plain name means this test slot, which hides the
    // function under test.
    QCOMPARE(::extendedLengthPath(path), extended);
}

// Windows' rule for the names it keeps for devices in every folder, on every system.
void PlatformTest::windowsDeviceName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("device");
    QTest::newRow("NUL") << "NUL" << "\\\\.\\NUL";
    // The device comes back in upper case however it was typed, and an extension or a blank after
    // the name does not stop it from being one.
    QTest::newRow("lower case") << "nul" << "\\\\.\\NUL";
    QTest::newRow("with an extension") << "nul.bin" << "\\\\.\\NUL";
    QTest::newRow("in a folder") << "C:\\fw\\COM3" << "\\\\.\\COM3";
    QTest::newRow("after a forward slash") << "out/lpt1.hex" << "\\\\.\\LPT1";
    QTest::newRow("trailing blank") << "CON " << "\\\\.\\CON";
    QTest::newRow("printer") << "prn.txt" << "\\\\.\\PRN";
    QTest::newRow("aux") << "Aux" << "\\\\.\\AUX";
    // The digit counts: COM3 is a device, while COM0 and COM10 are ordinary names.
    QTest::newRow("no COM0") << "COM0" << "";
    QTest::newRow("COM10 is a file") << "COM10" << "";
    QTest::newRow("longer name") << "nullable.bin" << "";
    // Only the last part of the path is looked at, so a folder of that name does not make the file
    // in it a device.
    QTest::newRow("a folder named NUL") << "NUL\\app.bin" << "";
    QTest::newRow("empty") << "" << "";
}

void PlatformTest::windowsDeviceName()
{
    QFETCH(QString, path);
    QFETCH(QString, device);
    // windowsDevicePath() applies the rule on every system. reservedDevicePath() gives the same
    // answer on Windows and an empty string elsewhere, where such a name is an ordinary file.
    QCOMPARE(windowsDevicePath(path), device);
#ifdef Q_OS_WIN
    QCOMPARE(reservedDevicePath(path), device);
#else
    QCOMPARE(reservedDevicePath(path), QString());
#endif
}

void PlatformTest::sameFileIdentity_data()
{
    QTest::addColumn<QString>("first"); // relative to the test's folder, its current one
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("one spelling") << "x.bin" << "x.bin" << true;
    QTest::newRow("./ before the name") << "./x.bin" << "x.bin" << true;
    QTest::newRow("through ..") << "sub/../x.bin" << "x.bin" << true;
    // ABSOLUTE is a placeholder. Each row gets its own folder from init(), so the test puts the
    // real path in when it runs.
    QTest::newRow("absolute and relative") << "ABSOLUTE/x.bin" << "x.bin" << true;
    QTest::newRow("two files of the same bytes") << "x.bin" << "y.bin" << false;
    // A file that is missing is the same as nothing, not even as itself under the same name: the
    // answer is about files that exist, not about spelling.
    QTest::newRow("a missing file") << "x.bin" << "missing.bin" << false;
    QTest::newRow("both missing") << "missing.bin" << "missing.bin" << false;
#ifdef Q_OS_WIN
    // Windows names files without regard to case, and takes either slash.
    QTest::newRow("case") << "X.BIN" << "x.bin" << true;
    QTest::newRow("backslashes") << "sub\\..\\x.bin" << "x.bin" << true;
    QTest::newRow(".\\ before the name") << ".\\x.bin" << "x.bin" << true;
    QTest::newRow("short 8.3 name") << "SHORT" << "a long firmware name.bin" << true;
#endif
}

void PlatformTest::sameFileIdentity()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QVERIFY(writeFile(path(QStringLiteral("x.bin")), "image"));
    QVERIFY(writeFile(path(QStringLiteral("y.bin")), "image"));
    QVERIFY(writeFile(path(QStringLiteral("a long firmware name.bin")), "image"));
    // The folder has to exist for "sub/../x.bin" to lead anywhere on a POSIX system.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("sub")));
    first.replace(QLatin1String("ABSOLUTE"), work->path());
#ifdef Q_OS_WIN
    if (first == QLatin1String("SHORT")) {
        wchar_t shortName[MAX_PATH];
        const std::wstring longName = QDir::toNativeSeparators(path(second)).toStdWString();
        // Returns the length without the terminating zero, or 0 on failure. A volume that keeps no
        // short names gives the long name back, which the endsWith() check below recognises.
        const DWORD length = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
        first = QString::fromWCharArray(shortName, int(length));
        if (length == 0 || first.endsWith(second))
            QSKIP("this volume keeps no short 8.3 names");
    }
#endif
    // The current folder belongs to the whole process. It is put back before the comparison,
    // because a failing QCOMPARE returns at once and would leave later tests in a folder that is
    // about to be deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work->path()));
    const bool found = isSameFile(first, second);
    QDir::setCurrent(previous);
    QCOMPARE(found, same);
}

void PlatformTest::regularFileDescriptor()
{
    QFile file(path(QStringLiteral("x.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(isRegularFile(file.handle()));
    int ends[2];
#ifdef Q_OS_WIN
    QCOMPARE(_pipe(ends, 256, _O_BINARY), 0);
#else
    QCOMPARE(::pipe(ends), 0);
#endif
    // The answer is stored first and checked only after both ends are closed, so a failure does
    // not leave descriptors open.
    const bool pipeIsRegular = isRegularFile(ends[0]) || isRegularFile(ends[1]);
    closeOnce(ends[0]);
    closeOnce(ends[1]);
    QVERIFY(!pipeIsRegular);
}

void PlatformTest::renameReplacesTheTarget()
{
    QVERIFY(writeFile(path(QStringLiteral("new.bin")), "new image"));
    QVERIFY(writeFile(path(QStringLiteral("old.bin")), "old image"));
    QVERIFY(renameOver(path(QStringLiteral("new.bin")), path(QStringLiteral("old.bin"))));
    QCOMPARE(readFile(path(QStringLiteral("old.bin"))), QByteArray("new image"));
    QVERIFY(!QFile::exists(path(QStringLiteral("new.bin"))));
    // A name that is not there yet is made.
    QVERIFY(writeFile(path(QStringLiteral("new.bin")), "newer"));
    // The target has Chinese characters in its name, which shows that names outside ASCII survive
    // the way to the system call.
    QVERIFY(renameOver(path(QStringLiteral("new.bin")), path(QStringLiteral("固件.bin"))));
    QCOMPARE(readFile(path(QStringLiteral("固件.bin"))), QByteArray("newer"));
}

// The reason comes from the system, in its own words, and reads on after a colon.
void PlatformTest::renameOfAMissingFileSaysWhy()
{
    // Cleared so that a value other than 0 afterwards can only come from the calls below.
    errno = 0;
    QVERIFY(!renameOver(path(QStringLiteral("missing.bin")), path(QStringLiteral("x.bin"))));
    const QString why = errorText(errno);
    QVERIFY2(errno != 0 && !why.isEmpty() && !why.endsWith(QLatin1Char('.')), qPrintable(why));
    // These openings would mean that the system had no words of its own for the error.
    QVERIFY2(!why.startsWith(QLatin1String("system error")) && !why.startsWith(QLatin1String("Unknown")),
             qPrintable(why));
}

void PlatformTest::renameWaitsForAFileHeldOpen_data()
{
    QTest::addColumn<int>("heldFor"); // milliseconds; -1: all the time
    // 300 ms lies well inside the time the rename keeps trying, which the other row requires to be
    // at least 1000 ms.
    QTest::newRow("let go soon") << 300;
    QTest::newRow("never let go") << -1;
}

// A program that holds the target open without letting it be replaced (a virus scanner, an
// editor) holds the rename up; it is tried again for a while, then named as in use.
void PlatformTest::renameWaitsForAFileHeldOpen()
{
    QFETCH(int, heldFor);
#ifndef Q_OS_WIN
    Q_UNUSED(heldFor);
    QSKIP("a POSIX rename replaces a file that others hold open");
#else
    QVERIFY(writeFile(path(QStringLiteral("new.bin")), "new image"));
    QVERIFY(writeFile(path(QStringLiteral("old.bin")), "old image"));
    const std::wstring held = QDir::toNativeSeparators(path(QStringLiteral("old.bin"))).toStdWString();
    // Sharing for reading only, without FILE_SHARE_DELETE, is what makes Windows refuse to replace
    // the file while this handle is open.
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    std::thread release;
    if (heldFor >= 0)
        release = std::thread([&] {
            Sleep(DWORD(heldFor));
            CloseHandle(holder);
        });
    QElapsedTimer waited;
    waited.start();
    const bool renamed = renameOver(path(QStringLiteral("new.bin")), path(QStringLiteral("old.bin")));
    // Saved at once, since joining the thread or closing the handle may change errno.
    const int error = errno;
    // The thread has to be joined before any check that can return: destroying a joinable
    // std::thread ends the program. Without a thread the handle is still open and is closed here,
    // so that the folder can be removed.
    if (release.joinable())
        release.join();
    else
        CloseHandle(holder);
    if (heldFor >= 0) {
        QVERIFY2(renamed, qPrintable(errorText(error)));
        QCOMPARE(readFile(path(QStringLiteral("old.bin"))), QByteArray("new image"));
        return;
    }
    QVERIFY(!renamed);
    QVERIFY(waited.elapsed() >= 1000);
    QCOMPARE(readFile(path(QStringLiteral("old.bin"))), QByteArray("old image"));
    // In the system's words for a file in use; Wine's differ from Windows' ("Sharing violation").
    wchar_t *words = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in "words", hence
    // the cast; LocalFree() must release it. A language of 0 leaves the choice to the system, as
    // the words differ between systems.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                                | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, ERROR_SHARING_VIOLATION, 0,
                                        reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    QString inUse = QString::fromWCharArray(words, int(length)).trimmed();
    LocalFree(words);
    // The system's sentence ends in a full stop while errorText() gives none, so it is taken off
    // before the two are compared.
    if (inUse.endsWith(QLatin1Char('.')))
        inUse.chop(1);
    QVERIFY(!inUse.isEmpty());
    QCOMPARE(errorText(error), inUse);
#endif
}

void PlatformTest::filesCanBeCreatedIn_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder
    QTest::addColumn<bool>("creatable");
    QTest::newRow("a folder") << "sub" << true;
    QTest::newRow("a Chinese folder") << "固件" << true;
    QTest::newRow("a missing folder") << "missing" << false;
    QTest::newRow("a file") << "x.bin" << false;
    QTest::newRow("a folder that refuses new files") << "locked" << false;
}

void PlatformTest::filesCanBeCreatedIn()
{
    QFETCH(QString, folder);
    QFETCH(bool, creatable);
    QVERIFY(writeFile(path(QStringLiteral("x.bin")), "image"));
    for (const char *name : { "sub", "固件", "locked" })
        QVERIFY(QDir(work->path()).mkdir(QString::fromUtf8(name)));
    if (folder == "locked") {
        // A null result means that the folder now refuses new files; otherwise the text says why
        // that could not be arranged here, and the row is skipped instead of failing.
        if (const char *why = refuseNewFiles(path(folder)))
            QSKIP(why);
    }
    QCOMPARE(canCreateFilesIn(path(folder)), creatable);
    // The probe leaves nothing behind.
    if (creatable)
        QCOMPARE(QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
}

QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
