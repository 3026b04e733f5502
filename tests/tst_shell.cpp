/*
 * Checks the window as it stands before any merge: title, fixed size, the place and text of its
 * widgets, font, translations and the wiring of the three buttons. Each test builds a MainWindow
 * of its own, and nearly all look widgets up by object name, so renaming one in the form breaks
 * them. Two tests also inspect the bare Ui::MainWindow, apart from what the constructor of
 * MainWindow adds. installApplicationFont() changes the font of the whole application, so it stays
 * in force for the tests after the one that calls it.
 */
#include "window/applicationfont.h"
#include "window/mainwindow.h"
#include "window/windowlanguage.h"
#include "dialogdriver.h"
#include "ui_mainwindow.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>

class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    void titles();
    void fixedSize();
    void widgets_data();
    void widgets();
    void creationOrder();
    void sizeFieldsAreReadOnly();
    void frameLooksRaised();
    void applicationFont();
    void textsFitTheirWidgets_data();
    void textsFitTheirWidgets();
    void eachButtonRunsItsSlotOnce();
};

void ShellTest::titles()
{
    QMainWindow bare;
    Ui::MainWindow form;
    form.setupUi(&bare);
    // The form's own title. The constructor of MainWindow replaces it after setupUi(), while the
    // object name stays the form's.
    QCOMPARE(bare.windowTitle(), QStringLiteral("MainWindow"));

    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
}

void ShellTest::fixedSize()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(500, 460));
    QCOMPARE(window.minimumSize(), QSize(500, 460));
    QCOMPARE(window.maximumSize(), QSize(500, 460));
    // Equal minimum and maximum sizes make resize() clamp the request back to 500 by 460.
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(500, 460));
}

void ShellTest::widgets_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // The row name is the widget's object name, which widgets() uses to find it. The text defaults
    // to empty, for the line edits, the log and the frame, which has none.
    const auto row = [](const char *name, const char *cls, const char *parent, QRect geometry,
                        const char *text = "") {
        QTest::newRow(name) << QString::fromLatin1(cls) << QString::fromLatin1(parent) << geometry
                            << QString::fromLatin1(text);
    };
    // Positions are relative to the parent: label at (10, 10) in a frame at (10, 10) lies at (20,
    // 20) in centralwidget. The frame spans x from 10 up to 490, which leaves 10 of the 500 pixels
    // at the right.
    row("frame", "QFrame", "centralwidget", QRect(10, 10, 480, 441));
    row("label", "QLabel", "frame", QRect(10, 10, 211, 16), "Select the first bin file");
    row("lineEdit", "QLineEdit", "frame", QRect(10, 30, 371, 21));
    row("pushButton", "QPushButton", "frame", QRect(400, 30, 70, 21), "Select");
    row("pushButton_2", "QPushButton", "frame", QRect(400, 90, 70, 21), "Select");
    row("lineEdit_2", "QLineEdit", "frame", QRect(10, 90, 371, 21));
    row("label_2", "QLabel", "frame", QRect(10, 70, 211, 16), "Select the second bin file");
    row("label_3", "QLabel", "frame", QRect(10, 130, 201, 21), "The first bin file size:");
    row("lineEdit_1_size", "QLineEdit", "frame", QRect(299, 130, 81, 21));
    row("label_4", "QLabel", "frame", QRect(10, 200, 461, 23),
        "Please enter the starting location of the second bin file");
    row("lineEdit_4", "QLineEdit", "frame", QRect(300, 230, 81, 21));
    row("pushButton_Merge", "QPushButton", "frame", QRect(180, 270, 121, 31), "Start merging");
    row("label_5", "QLabel", "frame", QRect(10, 170, 201, 21), "The second bin file size:");
    row("lineEdit_2_size", "QLineEdit", "frame", QRect(299, 170, 81, 21));
    row("textEdit", "QTextEdit", "frame", QRect(10, 310, 460, 120));
    row("label_6", "QLabel", "frame", QRect(10, 230, 191, 21), "The second bin add:");
}

void ShellTest::widgets()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    MainWindow window;
    auto *widget = window.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // An exact match: a promoted widget whose class has its own Q_OBJECT would report another name
    // and fail.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    // Stays empty for a widget of none of the four types below, which is what the frame's row
    // expects.
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        shown = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    else if (auto *log = qobject_cast<QTextEdit *>(widget))
        shown = log->toPlainText();
    QCOMPARE(shown, text);
}

void ShellTest::creationOrder()
{
    MainWindow window;
    QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("centralwidget"));
    const QStringList expected { "label",      "lineEdit",         "pushButton",      "pushButton_2",
                                 "lineEdit_2", "label_2",          "label_3",         "lineEdit_1_size",
                                 "label_4",    "lineEdit_4",       "pushButton_Merge", "label_5",
                                 "lineEdit_2_size", "textEdit",    "label_6" };
    QStringList children;
    // children() lists objects in the order they were added, though raising or lowering a widget
    // moves it within the list. Objects that are not widgets are passed over.
    for (QObject *child : window.findChild<QFrame *>(QStringLiteral("frame"))->children()) {
        if (child->isWidgetType())
            children.append(child->objectName());
    }
    QCOMPARE(children, expected);

    // The form record keeps its members in the same order.
    Ui::MainWindow form;
    // Only addresses are taken, so the form needs no setupUi(). Equal sizes prove that the record
    // holds these 17 pointers and nothing else, 136 bytes where a pointer takes 8. A widget added
    // to the frame therefore has to be entered at its place both here and in expected.
    const void *members[] = { &form.centralwidget, &form.frame,        &form.label,
                              &form.lineEdit,      &form.pushButton,   &form.pushButton_2,
                              &form.lineEdit_2,    &form.label_2,      &form.label_3,
                              &form.lineEdit_1_size, &form.label_4,    &form.lineEdit_4,
                              &form.pushButton_Merge, &form.label_5,   &form.lineEdit_2_size,
                              &form.textEdit,      &form.label_6 };
    QCOMPARE(sizeof(form), sizeof(members));
    // Comparing each address with the one before it is enough to prove the whole order.
    for (size_t i = 1; i < std::size(members); ++i)
        QVERIFY(members[i - 1] < members[i]);
}

void ShellTest::sizeFieldsAreReadOnly()
{
    MainWindow window;
    for (const char *name : { "lineEdit_1_size", "lineEdit_2_size" }) {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        // Read-only but not disabled, so a user can still select and copy the size.
        QVERIFY(edit->isEnabled());
        QVERIFY(edit->isReadOnly());
        QTest::keyClicks(edit, QStringLiteral("123"));
        QCOMPARE(edit->text(), QString());
    }
    // The counter-check: the same way of typing does reach an editable field, so the size fields
    // stayed empty because they are read-only.
    auto *offset = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    QTest::keyClicks(offset, QStringLiteral("0x40000"));
    QCOMPARE(offset->text(), QStringLiteral("0x40000"));
}

void ShellTest::frameLooksRaised()
{
    MainWindow window;
    const auto *frame = window.findChild<QFrame *>(QStringLiteral("frame"));
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
}

void ShellTest::applicationFont()
{
    installApplicationFont();
    MainWindow window;
    const QFont font = window.findChild<QLabel *>(QStringLiteral("label"))->font();
    QCOMPARE(font.pointSize(), 12);
    // family() gives the family that was asked for, not the one substituted, so this holds on a
    // machine without Microsoft YaHei too.
    QCOMPARE(font.family(), QStringLiteral("Microsoft YaHei"));
}

void ShellTest::textsFitTheirWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locale");
    // Nine names in two locales give 18 rows, tagged for instance "label zh_CN".
    for (const char *locale : { "C", "zh_CN" }) {
        for (const char *name : { "label", "label_2", "label_3", "label_4", "label_5", "label_6",
                                  "pushButton", "pushButton_2", "pushButton_Merge" })
            QTest::addRow("%s %s", name, locale) << name << locale;
    }
}

void ShellTest::textsFitTheirWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, locale);
    installApplicationFont();
    // Has to come before the window: with the language set later, the zh_CN rows would measure the
    // untranslated texts.
    const WindowLanguage language { QLocale(locale) };
    if (!QFontDatabase().hasFamily(QStringLiteral("Microsoft YaHei"))) {
        // The stand-in must be there, and must be what the widgets draw with.
        QVERIFY(QFontDatabase().families(QFontDatabase::SimplifiedChinese)
                        .contains(QStringLiteral("WenQuanYi Micro Hei")));
    }
    MainWindow window;
    auto *widget = window.findChild<QWidget *>(name);
    const auto *label = qobject_cast<QLabel *>(widget);
    // The data names only labels and push buttons, so what is not a label is a button and the
    // second cast does not give null.
    const QString text = label ? label->text() : qobject_cast<QPushButton *>(widget)->text();
    // The text's width in the widget's own font is held against the widget's full width: 70 pixels
    // for pushButton, for example, and 461 for label_4.
    const int width = widget->fontMetrics().horizontalAdvance(text);
    QVERIFY2(width <= widget->width(),
             qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3 in %4")
                                .arg(text).arg(width).arg(widget->width()).arg(QFontInfo(widget->font()).family())));
}

void ShellTest::eachButtonRunsItsSlotOnce()
{
    MainWindow window;
    DialogDriver driver;
    // One answer for each Select button. The merge button gets none, since it must not open a file
    // dialog here.
    driver.answerFile(QString());
    driver.answerFile(QString());
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_Merge" }) {
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        // The spy counts the signal only; how often the slots ran shows in the dialogs and
        // messages counted after the loop.
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }
    // A slot connected twice would open its dialog or show its message twice. Both dialogs were
    // cancelled, so the merge has no image and stops at the message instead of asking where to
    // save.
    QCOMPARE(driver.fileDialogs().size(), 2);
    QCOMPARE(driver.messages(), QStringList { "Message: The bin file is not selected!" });
    QCOMPARE(driver.problems(), QStringList());
}

QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
