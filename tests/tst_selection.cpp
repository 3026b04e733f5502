#include "dialogdriver.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "windowactions.h"

#include <QLineEdit>
#include <QSettings>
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

private:
    QString iniPath() const;
    QString field(MainWindow &window, const char *name) const;

    QTemporaryDir dir;
};

QString SelectionTest::iniPath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini");
}

QString SelectionTest::field(MainWindow &window, const char *name) const
{
    return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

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
    QCOMPARE(field(window, "lineEdit_4"), QStringLiteral("512"));
    QVERIFY(QFile::exists(iniPath()));
    QSettings ini(iniPath(), QSettings::IniFormat);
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
    driver.answerFile(QString());
    driver.answerFile(QString());
    clickButton(window, "pushButton");
    clickButton(window, "pushButton_2");

    QCOMPARE(driver.fileDialogs().size(), 2);
    for (const char *name : { "lineEdit", "lineEdit_2", "lineEdit_1_size", "lineEdit_2_size",
                              "lineEdit_4" })
        QCOMPARE(field(window, name), QString());
    QVERIFY(!QFile::exists(iniPath()));
}

void SelectionTest::chineseDirectorySurvivesSaveAndLoad()
{
    const QString folder = dir.filePath(QStringLiteral("固件镜像"));
    QVERIFY(QDir().mkpath(folder));
    const QString image = folder + QStringLiteral("/应用.bin");
    QVERIFY(writeFile(image, pattern(64, 3)));
    {
        MainWindow window;
        DialogDriver driver;
        driver.answerFile(image);
        clickButton(window, "pushButton");
    }
    QVERIFY(readFile(iniPath()).contains(QStringLiteral("固件镜像").toUtf8()));

    // A new window starts its first dialog in the remembered directory.
    MainWindow window;
    DialogDriver driver;
    driver.answerFile(QString());
    clickButton(window, "pushButton");
    QCOMPARE(driver.fileDialogs().value(0).section(QLatin1Char('|'), 1, 1), folder);
}

QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
