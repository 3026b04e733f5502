#ifndef FILEDROPFILTER_H
#define FILEDROPFILTER_H

#include <QObject>

#include <functional>

// Lets a path field take one local file dropped on it, as if it had been chosen in the file
// dialog. Anything else dropped on it is refused instead of being typed in as text.
class FileDropFilter : public QObject
{
public:
    FileDropFilter(QObject *parent, std::function<void(const QString &)> choose);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> choose;
};

#endif
