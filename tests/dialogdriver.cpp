#include "dialogdriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {

// Long enough that a loaded machine, which may not run this process for seconds, never takes
// a dialog about to be answered for one left open.
constexpr qint64 LeftOpenMs = 20000;

} // namespace

DialogDriver::DialogDriver()
{
    connect(&timer, &QTimer::timeout, this, &DialogDriver::poll);
    timer.start(10);
}

void DialogDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // A progress dialog stays up as long as the merge runs; it is only watched, or cancelled.
    if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
        watchProgress(progress);
        return;
    }
    if (modal != current) {
        current = modal;
        openFor.start();
        if (isAnswered(modal))
            return;
        answered.append(modal);
        // Answer from a fresh zero timer: the answer may open a nested dialog, and this
        // polling timer must stay free to fire inside it.
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(modal)] {
            if (target)
                handle(target);
        });
    } else if (openFor.elapsed() > LeftOpenMs) {
        trouble.append(QStringLiteral("left open: ") + modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        openFor.start();
    }
}

bool DialogDriver::isAnswered(QWidget *modal)
{
    answered.removeAll(QPointer<QWidget>());
    return answered.contains(modal);
}

void DialogDriver::handle(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
            asked.append(box->text());
            yes->click();
            return;
        }
        seen.append(box->windowTitle() + QStringLiteral(": ") + box->text());
        box->accept();
        return;
    }
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!edit) {
        trouble.append(QStringLiteral("unknown dialog: ") + modal->windowTitle());
        return;
    }
    opened.append(dialog->windowTitle() + QLatin1Char('|') + dialog->directory().absolutePath()
                  + QLatin1Char('|') + edit->text());
    filters.append(dialog->nameFilters().join(QLatin1Char(';')));
    selectedFilters.append(dialog->selectedNameFilter());
    if (onFileDialog)
        onFileDialog();
    if (answers.isEmpty()) {
        trouble.append(QStringLiteral("unexpected file dialog: ") + dialog->windowTitle());
        dialog->reject();
        return;
    }
    const QString answer = answers.takeFirst();
    if (answer.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Escape);
        return;
    }
    edit->setText(answer);
    QTest::keyClick(edit, Qt::Key_Return);
}

void DialogDriver::watchProgress(QProgressDialog *progress)
{
    const QString seen = progress->windowTitle() + QLatin1Char('|') + progress->labelText();
    if (progressSeen.isEmpty() || progressSeen.last() != seen)
        progressSeen.append(seen);
    if (!cancelAt.isEmpty() && progress->labelText() == cancelAt) {
        cancelAt.clear();
        if (cancelWithEscape) {
            QTest::keyClick(progress, Qt::Key_Escape);
            return;
        }
        const QList<QPushButton *> buttons = progress->findChildren<QPushButton *>();
        if (buttons.size() == 1)
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        else
            trouble.append(QStringLiteral("progress dialog without one Cancel button"));
    }
}
