#ifndef WINDOWACTIONS_H
#define WINDOWACTIONS_H

#include <QString>

class DialogDriver;
class QUrl;
class QWidget;
template<typename T>
class QList;

// Clicks the push button of that object name in window, as a user would.
void clickButton(QWidget &window, const char *name);

// Chooses first and, unless second is empty, second through the two Select buttons; driver
// answers the file dialogs.
void selectImages(QWidget &window, DialogDriver &driver, const QString &first,
                  const QString &second = QString());

// Drops urls on widget as a file manager does, with their addresses as text too.
void dropUrls(QWidget *widget, const QList<QUrl> &urls);

#endif
