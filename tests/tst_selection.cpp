/*
 * Drives the window's two Select buttons, its save dialog and drops from a file manager, then
 * compares the fields, the dialogs that opened and the keys in bin_path.ini. A test queues its
 * answers in a DialogDriver before it clicks, and reads the results back through field() and a
 * QSettings of its own. The ini file lies beside the test program and outlives a window, so init()
 * and cleanup() remove it around each test function and data row. The images are small generated
 * files in one temporary directory shared by the whole run.
 */
#include "window/mainwindow.h"
#include "window/selection/rememberedfile.h"
#include "dialogdriver.h"
#include "lockedfolder.h"
#include "testsupport.h"
#include "windowactions.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace TestSupport;

class SelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartWritesAllThreeKeys();
    void secondChoiceLeavesOffsetAlone();
    void cancelChangesNothing();
    void chineseDirectorySurvivesSaveAndLoad();
    void freshWindowStartsEachDialogWhereItWasLeft();
    void iniBesideAWritableExecutable();
    void drops_data();
    void drops();

private:
    QString iniPath() const;
    QString field(MainWindow &window, const char *name) const;

    // Made once for the object, not once for a test: files written by one test are still there for
    // the next, so a test writes the ones it needs itself.
    QTemporaryDir dir;
};

// The tests expect the window's file here, so the directory of the test program has to be
// writable; otherwise the window would use the fallback that iniBesideAWritableExecutable()
// checks.
QString SelectionTest::iniPath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini");
}

// findChild() gives null for a name that is no QLineEdit, so name must be one of the form's line
// edits.
QString SelectionTest::field(MainWindow &window, const char *name) const
{
    return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

// Also clears what an interrupted run left behind: a MainWindow loads the remembered directories
// as it is built, so an old file would change where its dialogs open.
void SelectionTest::init()
{
    QFile::remove(iniPath());
}

void SelectionTest::cleanup()
{
    QFile::remove(iniPath());
}

void SelectionTest::firstStartWritesAllThreeKeys()
{
    const QString image = dir.filePath(QStringLiteral("app.bin"));
    QVERIFY(writeFile(image, pattern(512, 1)));

    MainWindow window;
    DialogDriver driver;
    driver.answerFile(image);
    clickButton(window, "pushButton");

    QCOMPARE(field(window, "lineEdit"), image);
    QCOMPARE(field(window, "lineEdit_1_size"), QStringLiteral("512"));
    // The first image's size also becomes the offset: 512 bytes put the second image right behind
    // the first.
    QCOMPARE(field(window, "lineEdit_4"), QStringLiteral("512"));
    QVERIFY(QFile::exists(iniPath()));
    QSettings ini(iniPath(), QSettings::IniFormat);
    // Lists are compared entry by entry, so an extra key fails too. The names are checked because
    // value() gives an empty string for a missing key as well, and two of the three values are
    // empty here.
    QCOMPARE(ini.allKeys(),
             QStringList({ "set/FirstPath", "set/Path", "set/SecondPath" }));
    QCOMPARE(ini.value("set/FirstPath").toString(), dir.path() + QLatin1Char('/'));
    QCOMPARE(ini.value("set/SecondPath").toString(), QString());
    QCOMPARE(ini.value("set/Path").toString(), QString());
    QCOMPARE(driver.problems(), QStringList());
}

void SelectionTest::secondChoiceLeavesOffsetAlone()
{
    const QString first = dir.filePath(QStringLiteral("first.bin"));
    const QString second = dir.filePath(QStringLiteral("second.bin"));
    QVERIFY(writeFile(first, pattern(512, 1)));
    QVERIFY(writeFile(second, pattern(200, 2)));

    MainWindow window;
    DialogDriver driver;
    driver.answerFile(first);
    clickButton(window, "pushButton");
    // Set after the first choice, which fills this field with 512; a second choice that wrote the
    // field again would show up as a changed text.
    auto *offset = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    offset->setText(QStringLiteral("0x1000"));
    driver.answerFile(second);
    clickButton(window, "pushButton_2");

    QCOMPARE(field(window, "lineEdit_2"), second);
    QCOMPARE(field(window, "lineEdit_2_size"), QStringLiteral("200"));
    QCOMPARE(field(window, "lineEdit_1_size"), QStringLiteral("512"));
    QCOMPARE(offset->text(), QStringLiteral("0x1000"));
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value("set/SecondPath").toString(),
             dir.path() + QLatin1Char('/'));
}

void SelectionTest::cancelChangesNothing()
{
    MainWindow window;
    DialogDriver driver;
    // An empty answer cancels the dialog; one is queued for each of the two buttons.
    driver.answerFile(QString());
    driver.answerFile(QString());
    clickButton(window, "pushButton");
    clickButton(window, "pushButton_2");

    QCOMPARE(driver.fileDialogs().size(), 2);
    for (const char *name : { "lineEdit", "lineEdit_2", "lineEdit_1_size", "lineEdit_2_size",
                              "lineEdit_4" })
        QCOMPARE(field(window, name), QString());
    // Neither building the window nor a cancelled dialog may create the file.
    QVERIFY(!QFile::exists(iniPath()));
}

void SelectionTest::chineseDirectorySurvivesSaveAndLoad()
{
    const QString folder = dir.filePath(QStringLiteral("固件镜像"));
    QVERIFY(QDir().mkpath(folder));
    const QString image = folder + QStringLiteral("/应用.bin");
    QVERIFY(writeFile(image, pattern(64, 3)));
    {
        // The block ends this window's life before the next one is built, so the directory can
        // reach the second window only through the ini file.
        MainWindow window;
        DialogDriver driver;
        driver.answerFile(image);
        clickButton(window, "pushButton");
    }
    // Looks at the raw bytes: the name has to stand in the file as readable UTF-8, which reading
    // it back through QSettings could not tell from an escaped form.
    QVERIFY(readFile(iniPath()).contains(QStringLiteral("固件镜像").toUtf8()));

    // A new window starts its first dialog in the remembered directory.
    MainWindow window;
    DialogDriver driver;
    driver.answerFile(QString());
    clickButton(window, "pushButton");
    // A dialog is recorded as title|directory|name, so section 1 is the directory. It comes
    // without the slash that the ini value ends in.
    QCOMPARE(driver.fileDialogs().value(0).section(QLatin1Char('|'), 1, 1), folder);
}

void SelectionTest::freshWindowStartsEachDialogWhereItWasLeft()
{
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("one")) && QDir(dir.path()).mkpath(QStringLiteral("two"))
            && QDir(dir.path()).mkpath(QStringLiteral("out")));
    {
        // The block matters: QSettings writes its changes out at the latest when it is destroyed,
        // and the window reads the file in its constructor.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue("set/FirstPath", dir.filePath(QStringLiteral("one/")));
        ini.setValue("set/SecondPath", dir.filePath(QStringLiteral("two/")));
        ini.setValue("set/Path", dir.filePath(QStringLiteral("out/")));
    }
    const QString image = dir.filePath(QStringLiteral("one/a.bin"));
    QVERIFY(writeFile(image, pattern(1000, 1)));
    // With temp in the start directory, scratch files go there and not to the user's cache. It is
    // made before the window, whose constructor notes the current directory.
    QVERIFY(QDir(QDir::currentPath()).mkpath(QStringLiteral("temp")));

    MainWindow window;
    DialogDriver driver;
    // The second button goes first, so a directory taken from the wrong key shows up in the
    // recorded order: two, one, out. Its cancelled dialog leaves just one image chosen, which is
    // enough for the merge to open its save dialog.
    driver.answerFile(QString());
    clickButton(window, "pushButton_2");
    driver.answerFile(image);
    clickButton(window, "pushButton");
    driver.answerFile(QString());
    clickButton(window, "pushButton_Merge");
    // rmdir() removes only an empty directory, so files already kept in temp survive.
    QDir(QDir::currentPath()).rmdir(QStringLiteral("temp"));

    QCOMPARE(driver.fileDialogs(),
             QStringList({ "Select bin files|" + dir.filePath(QStringLiteral("two")) + "|",
                           "Select bin files|" + dir.filePath(QStringLiteral("one")) + "|",
                           "Save bin files|" + dir.filePath(QStringLiteral("out")) + "|Vantrel_Flash.bin" }));
    // The Select dialogs open on every image the window reads, then list raw images and each
    // format; the save dialog opens on raw images, then each format written, then all files.
    const QString everyImage = "All images (*.bin *.hex *.ihex *.ihx *.srec *.s19 *.s28 *.s37 *.mot "
                               "*.uf2 *.elf *.axf *.out *.abs *.txt *.vmem)";
    const QString inputs = everyImage + ";file(*.bin);Intel HEX (*.hex *.ihex *.ihx);S-records (*.srec "
                           "*.s19 *.s28 *.s37 *.mot);UF2 files (*.uf2);ELF (*.elf *.axf *.out *.abs);"
                           "TI-TXT files (*.txt);Verilog VMEM (*.vmem);All files (*)";
    // ELF files are read but not written, so this list has no entry for them, and none that
    // combines the formats.
    const QString outputs = "file(*.bin);Intel HEX (*.hex *.ihex *.ihx);S-records (*.srec *.s19 "
                            "*.s28 *.s37 *.mot);UF2 files (*.uf2);TI-TXT files (*.txt);"
                            "Verilog VMEM (*.vmem);All files (*)";
    QCOMPARE(driver.fileDialogFilters(), QStringList({ inputs, inputs, outputs }));
    QCOMPARE(driver.fileDialogSelectedFilters(), QStringList({ everyImage, everyImage, "file(*.bin)" }));
}

void SelectionTest::iniBesideAWritableExecutable()
{
    QCOMPARE(rememberedDirsFile(dir.path()), dir.filePath(QStringLiteral("bin_path.ini")));

    // Has to precede the writableLocation() calls, since AppConfigLocation ends in the
    // application's name. The name stays set for the tests that follow.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
#ifdef Q_OS_UNIX
    // Installed under /usr/bin the directory is not writable; /proc/self is not, even for root.
    const QTemporaryDir configHome;
    const EnvironmentVariable xdgConfig("XDG_CONFIG_HOME", configHome.path());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Confirms that the location moved into the temporary directory before anything is written, so
    // the user's own configuration stays untouched.
    QVERIFY(config.startsWith(configHome.path() + QLatin1Char('/')));
    const QString installed = QStringLiteral("/proc/self");
#else
    // Installed under Program Files the folder takes no new file from a user. Windows' folder
    // for the configuration cannot be moved for a test; Qt's test mode keeps it apart instead.
    const QString installed = dir.filePath(QStringLiteral("Program Files"));
    QVERIFY(QDir().mkdir(installed));
    // A null result means that the folder now refuses new files; otherwise it is the reason for
    // skipping the test.
    if (const char *why = refuseNewFiles(installed))
        QSKIP(why);
    const SeparateUserFolders userFolders;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QVERIFY(config.contains(QLatin1String("/qttest/")));
#endif
    const QString fallback = rememberedDirsFile(installed);
    QCOMPARE(fallback, config + QStringLiteral("/bin_path.ini"));
    QVERIFY(fallback.endsWith(QStringLiteral("/Quorvel/bin_path.ini")));
    {
        // The directory may not exist up to here, so the write and the read below show that the
        // path can be used and is not just well formed.
        QSettings ini(fallback, QSettings::IniFormat);
        ini.setValue("set/FirstPath", dir.path() + QLatin1Char('/'));
    }
    QCOMPARE(QSettings(fallback, QSettings::IniFormat).value("set/FirstPath").toString(),
             dir.path() + QLatin1Char('/'));
}

void SelectionTest::drops_data()
{
    // Each row drops files on the widget named target, and selects tells whether that must choose
    // an image. Several files at once, a URL that is not local and a target other than the two
    // path fields must all be refused.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files"); // "" stands for a URL that is not a local file
    QTest::addColumn<bool>("selects");
    QTest::newRow("first field") << "lineEdit" << QStringList { "a.bin" } << true;
    QTest::newRow("second field") << "lineEdit_2" << QStringList { "b.bin" } << true;
    QTest::newRow("two files") << "lineEdit" << QStringList { "a.bin", "b.bin" } << false;
    QTest::newRow("not a local file") << "lineEdit_2" << QStringList { "" } << false;
    QTest::newRow("the offset field") << "lineEdit_4" << QStringList { "a.bin" } << false;
    QTest::newRow("the log") << "textEdit" << QStringList { "a.bin" } << false;
}

void SelectionTest::drops()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(bool, selects);
    // Both files exist in every row, so a refusal cannot come from a missing file.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.bin")), pattern(700, 1)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.bin")), pattern(300, 2)));
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(file.isEmpty() ? QUrl(QStringLiteral("https://example.com/a.bin"))
                                   : QUrl::fromLocalFile(dir.filePath(file)));

    MainWindow window;
    window.show();
    QWidget *widget = window.findChild<QWidget *>(target);
    // A scroll area such as QTextEdit receives its drops through the viewport, not on the widget
    // itself.
    if (auto *log = qobject_cast<QTextEdit *>(widget))
        widget = log->viewport();
    // A file manager offers the addresses as text too, which a plain field would type in.
    dropUrls(widget, urls);

    const bool first = target == "lineEdit";
    // The order is lineEdit, lineEdit_2, their two sizes, lineEdit_4. A refused drop leaves all
    // five empty. A drop on the first field fills its path, its size and the offset, 700 twice;
    // one on the second fills its path and its size, 300, and leaves the offset empty.
    QStringList expected { "", "", "", "", "" };
    if (selects && first)
        expected = QStringList { dir.filePath(QStringLiteral("a.bin")), "", "700", "", "700" };
    if (selects && !first)
        expected = QStringList { "", dir.filePath(QStringLiteral("b.bin")), "", "300", "" };
    QCOMPARE((QStringList { field(window, "lineEdit"), field(window, "lineEdit_2"),
                            field(window, "lineEdit_1_size"), field(window, "lineEdit_2_size"),
                            field(window, "lineEdit_4") }),
             expected);
    // The log must stay empty in every row: neither the dropped addresses nor a message may land
    // there.
    QCOMPARE(window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(), QString());
    // The file appears exactly when a drop selects an image, as with the Select buttons.
    QCOMPARE(QFile::exists(iniPath()), selects);
    if (selects)
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat)
                         .value(first ? "set/FirstPath" : "set/SecondPath").toString(),
                 dir.path() + QLatin1Char('/'));
}

QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
