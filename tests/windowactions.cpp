/*
 * Acts on the window as a user would, with clicks on named buttons and a drop made of three
 * events, so that tests pass through the window's own handlers.
 */
#include "windowactions.h"
#include "dialogdriver.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QTest>

void clickButton(QWidget &window, const char *name)
{
    QTest::mouseClick(window.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

void selectImages(QWidget &window, DialogDriver &driver, const QString &first,
                  const QString &second)
{
    driver.answerFile(first);
    clickButton(window, "pushButton");
    if (second.isEmpty())
        return;
    driver.answerFile(second);
    clickButton(window, "pushButton_2");
}

void dropUrls(QWidget *widget, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    data.setText(QUrl::toStringList(urls).join(QLatin1Char('\n')));
    const QPoint at = widget->rect().center();
    // sendEvent() returns after delivery, so data outlives its use. The drop is sent even if enter
    // and move were refused, so the widget's drop handling is reached in any case.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}
