#include "windowactions.h"
#include "dialogdriver.h"

#include <QPushButton>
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
