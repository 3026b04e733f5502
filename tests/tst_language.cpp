#include "window/mainwindow.h"
#include "window/stages/mergeprogress.h"
#include "window/windowlanguage.h"
#include "dialogdriver.h"
#include "testsupport.h"
#include "windowactions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

using namespace TestSupport;

namespace {

// One text the window showed, and where.
struct Shown
{
    QString where;
    QString text;
};

const char *const FormWidgets[] = { "label",   "pushButton", "pushButton_2",     "label_2",
                                    "label_3", "label_4",    "pushButton_Merge", "label_5",
                                    "label_6" };

QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return qobject_cast<const QAbstractButton *>(widget)->text();
}

bool hasHan(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
}

// The part of a file filter that the dialogs match names with, "(*.hex *.ihex *.ihx)".
QString patternsOf(const QString &filter)
{
    return filter.mid(filter.indexOf(QLatin1Char('(')));
}

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shownTexts_data();
    void shownTexts();
    void desktopLocale();
    void withoutQtsCatalogue();

private:
    QString path(const QString &name) const { return work->filePath(name); }
    QVector<Shown> walkThroughTheWindow();
    bool makeUnreadableInput();
    bool makeUnwritableOutput();
    QString unwritableOutput() const;
    QVector<Shown> englishTexts() const;
    QString readerReason() const
    {
        return path(QStringLiteral("bad.hex"))
                + QStringLiteral(": line 1: no ':' at the start of the record");
    }
    void checkShown(const QVector<Shown> &shown, bool translated);

    std::unique_ptr<QTemporaryDir> work;
    QString previousDir;
};

void LanguageTest::init()
{
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("temp")));
    previousDir = QDir::currentPath();
    QDir::setCurrent(work->path());
}

void LanguageTest::cleanup()
{
    QDir::setCurrent(previousDir);
    work.reset();
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/bin_path.ini"));
}

// An input that is no regular file, which the merge refuses to read: a FIFO. Windows has none;
// there it is a folder.
bool LanguageTest::makeUnreadableInput()
{
#ifdef Q_OS_UNIX
    return makeFifo(path(QStringLiteral("fifo.bin")));
#else
    return QDir().mkdir(path(QStringLiteral("fifo.bin")));
#endif
}

// An output that the save dialog asks to replace and the merge cannot write: /dev/full. Windows
// has no such device; there it is a file that another program holds open, which Windows does not
// let a rename replace.
bool LanguageTest::makeUnwritableOutput()
{
#ifdef Q_OS_UNIX
    return true;
#else
    return writeFile(unwritableOutput(), "previous image");
#endif
}

QString LanguageTest::unwritableOutput() const
{
#ifdef Q_OS_UNIX
    return QStringLiteral("/dev/full");
#else
    return path(QStringLiteral("full"));
#endif
}

// Builds the window and leads it through every kind of text it shows: the form, the Select and
// save dialogs with their filters, each notice and Error box, the toolkit's replace question,
// the log's warnings and the progress dialog's stages.
QVector<Shown> LanguageTest::walkThroughTheWindow()
{
    // The first image holds code where the header goes: a logged warning.
    if (!writeFile(path(QStringLiteral("first.bin")), pattern(400, 1))
        || !writeFile(path(QStringLiteral("second.bin")), pattern(16, 2))
        || !writeFile(path(QStringLiteral("short.bin")), pattern(300, 3))
        || !writeFile(path(QStringLiteral("bad.hex")), "garbage\n")
        || !writeFile(path(QStringLiteral("out.bin")), "previous image")
        || !makeUnreadableInput() || !makeUnwritableOutput())
        return {};
    QFile sparse(path(QStringLiteral("huge.bin")));
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(1) << 31))
        return {};
    sparse.close();

    QVector<Shown> shown;
    MainWindow window;
    DialogDriver driver;
    shown.append({ QStringLiteral("window title"), window.windowTitle() });
    for (const char *name : FormWidgets)
        shown.append({ QString::fromLatin1(name),
                       textOf(window.findChild<QWidget *>(QString::fromLatin1(name))) });
    QStringList dialogButtons;
    driver.onFileDialog = [&] {
        const auto *box = QApplication::activeModalWidget()->findChild<QDialogButtonBox *>();
        for (const QAbstractButton *button : box->buttons())
            dialogButtons.append(button->text());
    };
    auto *offset = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    const auto dropOn = [&](const char *field, const QString &name) {
        dropUrls(window.findChild<QLineEdit *>(QString::fromLatin1(field)),
                 { QUrl::fromLocalFile(path(name)) });
    };

    clickButton(window, "pushButton_Merge"); // nothing selected
    driver.answerFile(path(QStringLiteral("bad.hex"))); // the reader's reason, in the language
    clickButton(window, "pushButton");
    // An image alone, too short for the header block: a warning before the save dialog,
    // which is cancelled.
    dropOn("lineEdit", QStringLiteral("short.bin"));
    driver.answerFile(QString());
    clickButton(window, "pushButton_Merge");
    dropOn("lineEdit", QStringLiteral("first.bin"));
    dropOn("lineEdit_2", QStringLiteral("second.bin"));
    offset->setText(QStringLiteral("nonsense"));
    clickButton(window, "pushButton_Merge");
    offset->setText(QStringLiteral("0"));
    clickButton(window, "pushButton_Merge");
    // 17 MiB of fill after a 400-byte image is a far region: a second warning.
    offset->setText(QStringLiteral("0x1100000"));
    driver.answerFile(path(QStringLiteral("first.bin")));
    clickButton(window, "pushButton_Merge");
    driver.answerFile(path(QStringLiteral("out.uf2"))); // no UF2 input gives its family
    clickButton(window, "pushButton_Merge");
    driver.answerFile(path(QStringLiteral("out.s19"))); // 16-bit addresses hold no 0x01100000
    clickButton(window, "pushButton_Merge");
    driver.answerFile(path(QStringLiteral("out.bin")));
    clickButton(window, "pushButton_Merge");
#ifndef Q_OS_UNIX
    QFile holder(unwritableOutput()); // opened as Qt opens files on Windows: none may remove it
    if (!holder.open(QIODevice::ReadOnly))
        return {};
#endif
    driver.answerFile(unwritableOutput());
    clickButton(window, "pushButton_Merge");
    dropOn("lineEdit_2", QStringLiteral("fifo.bin"));
    clickButton(window, "pushButton_Merge");
    dropOn("lineEdit_2", QStringLiteral("huge.bin"));
    clickButton(window, "pushButton_Merge");

    for (const QString &message : driver.messages()) {
        const int colon = message.indexOf(QStringLiteral(": "));
        shown.append({ QStringLiteral("notice title"), message.left(colon) });
        shown.append({ QStringLiteral("notice"), message.mid(colon + 2) });
    }
    for (const QString &dialog : driver.fileDialogs())
        shown.append({ QStringLiteral("file dialog"), dialog.section(QLatin1Char('|'), 0, 0) });
    for (const QString &filter : driver.fileDialogFilters().join(QLatin1Char(';')).split(';'))
        shown.append({ QStringLiteral("filter"), filter });
    for (const QString &button : dialogButtons)
        shown.append({ QStringLiteral("file dialog button"), button });
    for (const QString &question : driver.questions())
        shown.append({ QStringLiteral("question"), question });
    const QString log = window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('{'))) // the address lines hold no words
            shown.append({ QStringLiteral("log"), line });
    }

    MergeProgress progress(&window);
    progress.planDecoding(MergeProgress::Threshold);
    progress.plan(MergeProgress::Threshold, MergeProgress::Threshold);
    for (const auto stage : { MergeProgress::Decoding, MergeProgress::Copying,
                              MergeProgress::Merging, MergeProgress::Writing }) {
        progress.stage(stage);
        const auto *dialog = window.findChild<QProgressDialog *>();
        if (stage == MergeProgress::Decoding) {
            shown.append({ QStringLiteral("progress title"), dialog->windowTitle() });
            shown.append({ QStringLiteral("progress button"),
                           dialog->findChild<QPushButton *>()->text() });
        }
        shown.append({ QStringLiteral("progress"), dialog->labelText() });
    }
    progress.finish();
    if (!driver.problems().isEmpty())
        shown.append({ QStringLiteral("driver trouble"), driver.problems().join('|') });
    return shown;
}

// What the walk shows in English, as the window has always said it.
QVector<Shown> LanguageTest::englishTexts() const
{
    const QString header =
            QStringLiteral("warning: %1: bytes 372..383 hold data (%2); the header replaces them")
                    .arg(path(QStringLiteral("first.bin")),
                         QString::fromLatin1(pattern(400, 1).mid(372, 12).toHex(' ').toUpper()));
    const QString fill = QStringLiteral("warning: %1: 17.0 MiB of fill between 0x00000190 and "
                                        "0x01100000")
                                 .arg(path(QStringLiteral("second.bin")));
    const QString saveDialog = QStringLiteral("Save bin files");
    const QStringList filters { "file(*.bin)", "Intel HEX (*.hex *.ihex *.ihx)",
                                "S-records (*.srec *.s19 *.s28 *.s37 *.mot)", "UF2 files (*.uf2)",
                                "TI-TXT files (*.txt)", "Verilog VMEM (*.vmem)", "All files (*)" };
    QVector<Shown> english {
        { "window title", "Quorvel" },
        { "label", "Select the first bin file" },
        { "pushButton", "Select" },
        { "pushButton_2", "Select" },
        { "label_2", "Select the second bin file" },
        { "label_3", "The first bin file size:" },
        { "label_4", "Please enter the starting location of the second bin file" },
        { "pushButton_Merge", "Start merging" },
        { "label_5", "The second bin file size:" },
        { "label_6", "The second bin add:" },
        { "notice title", "Message" },
        { "notice", "The bin file is not selected!" },
        { "notice title", "Error" },
        { "notice", readerReason() },
        { "notice title", "Message" },
        { "notice", "The starting location of the second bin file is invalid!" },
        { "notice title", "Message" },
        { "notice", "The second bin file overlaps the first bin file!" },
        { "notice title", "Message" },
        { "notice", "The output file cannot be one of the selected bin files!" },
        { "notice title", "Error" },
        { "notice",
          "A UF2 output needs the family of a UF2 input, and no input image carries one." },
        { "notice title", "Error" },
        { "notice",
          "The merged image would end at address 0x0110000F, past the 16-bit addresses of the "
          "output's format." },
        { "notice title", "Message" },
        { "notice", "The bin file merge is complete!" },
        { "notice title", "Message" },
        { "notice", "The bin file merge failed!" },
        { "notice title", "Error" },
        { "notice", "Read fail,please check the path!" },
        { "notice title", "Message" },
        { "notice", "The bin file is too large!" },
        { "file dialog", "Select bin files" },
        { "file dialog", saveDialog },
        { "file dialog", saveDialog },
        { "file dialog", saveDialog },
        { "file dialog", saveDialog },
        { "file dialog", saveDialog },
        { "file dialog", saveDialog },
    };
    const QStringList selectFilters { "All images (*.bin *.hex *.ihex *.ihx *.srec *.s19 *.s28 *.s37 "
                                      "*.mot *.uf2 *.elf *.axf *.out *.abs *.txt *.vmem)",
                                      filters[0], filters[1], filters[2], filters[3],
                                      "ELF (*.elf *.axf *.out *.abs)", filters[4], filters[5],
                                      filters[6] };
    for (const QStringList &dialogFilters :
         { selectFilters, filters, filters, filters, filters, filters, filters })
        for (const QString &filter : dialogFilters)
            english.append({ "filter", filter });
    english.append({ "file dialog button", QStringLiteral("&Open") });
    english.append({ "file dialog button", QStringLiteral("Cancel") });
    for (int saved = 0; saved < 6; ++saved) {
        english.append({ "file dialog button", QStringLiteral("&Save") });
        english.append({ "file dialog button", QStringLiteral("Cancel") });
    }
    for (const char *name : { "first.bin", "out.bin", "full" })
        english.append({ "question",
                         QString::fromLatin1(name) + " already exists.\nDo you want to replace it?" });
    english.append({ "log",
                     QStringLiteral("warning: the image is 300 bytes, too short for the header "
                                    "block (bytes 372 to 383): it gets only the part below its "
                                    "end") });
    for (int merged = 0; merged < 5; ++merged) { // each later merge that reaches the save dialog
        english.append({ "log", header });
        english.append({ "log", fill });
    }
    english.append({ "progress title", QStringLiteral("Merging...") });
    english.append({ "progress button", QStringLiteral("Cancel") });
    for (const char *stage : { "Reading the image files", "Copying the first bin file",
                               "Merging the bin files", "Writing the output file" })
        english.append({ "progress", QString::fromLatin1(stage) });
    return english;
}

// Translated: every text differs from its English source and is Chinese, but for the title
// "Quorvel"; the reader's reason keeps the file's path before it. Filters keep their patterns,
// since the save dialog reads the suffix from them.
void LanguageTest::checkShown(const QVector<Shown> &shown, bool translated)
{
    const QVector<Shown> english = englishTexts();
    for (int i = 0; i < std::min(shown.size(), english.size()); ++i) {
        QCOMPARE(shown[i].where, english[i].where);
        if (!translated) {
            QCOMPARE(shown[i].text, english[i].text);
            continue;
        }
        if (english[i].text == QLatin1String("Quorvel")) {
            QCOMPARE(shown[i].text, english[i].text);
            continue;
        }
        if (english[i].text == readerReason()) {
            QCOMPARE(shown[i].text, path(QStringLiteral("bad.hex"))
                             + QStringLiteral(": 第 1 行：记录开头没有“:”"));
            continue;
        }
        QVERIFY2(shown[i].text != english[i].text && hasHan(shown[i].text),
                 qPrintable(shown[i].where + QStringLiteral(": ") + shown[i].text));
        if (shown[i].where == QLatin1String("filter"))
            QCOMPARE(patternsOf(shown[i].text), patternsOf(english[i].text));
    }
    QCOMPARE(shown.size(), english.size());
}

void LanguageTest::shownTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("translated");
    QTest::newRow("zh_CN") << "zh_CN" << true;
    QTest::newRow("zh_SG") << "zh_SG" << true;
    QTest::newRow("zh, Simplified") << "zh" << true;
    QTest::newRow("zh_TW, Traditional") << "zh_TW" << false;
    QTest::newRow("zh_HK, Traditional") << "zh_HK" << false;
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("de_DE") << "de_DE" << false;
    QTest::newRow("C") << "C" << false;
}

void LanguageTest::shownTexts()
{
    QFETCH(QString, locale);
    QFETCH(bool, translated);
    const QString qtCatalogue = WindowLanguage::qtCatalogueFolder() + QStringLiteral("/qtbase_zh_CN.qm");
    QVERIFY2(QFile::exists(qtCatalogue), "scripts/install-deps.sh installs qttranslations5-l10n");
    const WindowLanguage language { QLocale(locale) };
    checkShown(walkThroughTheWindow(), translated);
}

// ctest runs this suite once more for each of several locale settings, and says through
// QUORVEL_TEST_LANGUAGE ("en" or "zh") what the window must then speak.
void LanguageTest::desktopLocale()
{
    const QByteArray expected = qgetenv("QUORVEL_TEST_LANGUAGE");
    if (expected.isEmpty())
        QSKIP("ctest sets the locale and QUORVEL_TEST_LANGUAGE");
#ifdef Q_OS_WIN
    // Windows reads no LANG: its desktop language is the user's setting. Wine takes that from the
    // Unix locale that LANG and the like name, but only from one installed on the machine.
    if (expected == "zh" && !QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("zh")))
        QSKIP("Wine made no Chinese desktop of this locale setting: that Unix locale is not installed");
#endif
    const WindowLanguage language { QLocale::system() };
    checkShown(walkThroughTheWindow(), expected == "zh");
}

void LanguageTest::withoutQtsCatalogue()
{
    const QTemporaryDir noCatalogues;
    const WindowLanguage language(QLocale(QStringLiteral("zh_CN")), noCatalogues.path());
    MainWindow window;
    QCOMPARE(textOf(window.findChild<QPushButton *>(QStringLiteral("pushButton_Merge"))),
             QStringLiteral("开始合并"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
