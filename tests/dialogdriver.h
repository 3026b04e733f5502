#ifndef DIALOGDRIVER_H
#define DIALOGDRIVER_H

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QProgressDialog;
class QWidget;

// Answers the real modal dialogs of the window while a test clicks its buttons. File dialogs
// take the queued answers in order (an empty answer cancels); message boxes are recorded as
// "title: text" and accepted, replace questions are answered Yes. Each dialog is answered once:
// one back on top when its own nested question closes, as a save dialog after "replace?", is
// on its way out. A dialog left open for twenty seconds is rejected so a broken case fails
// instead of hanging. A progress dialog is recorded as "title|label" for every stage it shows,
// and its Cancel is clicked at the stage asked for.
class DialogDriver : public QObject
{
public:
    DialogDriver();

    void answerFile(const QString &path) { answers.append(path); }
    QStringList messages() const { return seen; }
    // The texts of the questions answered Yes.
    QStringList questions() const { return asked; }
    // "title|directory|proposed name" of every file dialog, as it opened.
    QStringList fileDialogs() const { return opened; }
    // The name filters of every file dialog, joined with ";".
    QStringList fileDialogFilters() const { return filters; }
    // The filter each file dialog opened on.
    QStringList fileDialogSelectedFilters() const { return selectedFilters; }
    // Runs whenever a file dialog opens, before it is answered.
    std::function<void()> onFileDialog;
    int pendingAnswers() const { return answers.size(); }
    QStringList progressStages() const { return progressSeen; }
    void cancelProgressAt(const QString &label, bool escape = false)
    {
        cancelAt = label;
        cancelWithEscape = escape;
    }
    QStringList problems() const { return trouble; }

private:
    void poll();
    void handle(QWidget *modal);
    bool isAnswered(QWidget *modal);
    void watchProgress(QProgressDialog *progress);

    QTimer timer;
    QPointer<QWidget> current;
    QList<QPointer<QWidget>> answered;
    QElapsedTimer openFor;
    QStringList answers;
    QStringList seen;
    QStringList asked;
    QStringList opened;
    QStringList filters;
    QStringList selectedFilters;
    QStringList trouble;
    QStringList progressSeen;
    QString cancelAt;
    bool cancelWithEscape = false;
};

#endif
