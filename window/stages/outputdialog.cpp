#include "window/stages/outputdialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The first extension of a filter such as "Intel HEX (*.hex *.ihex *.ihx)"; empty for "(*)".
QString firstSuffixOf(const QString &filter)
{
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\\*\\.([^ )]+)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QStringList writtenFormatFilters()
{
    return { translated("file(*.bin)"), translated("Intel HEX (*.hex *.ihex *.ihx)"),
             translated("S-records (*.srec *.s19 *.s28 *.s37 *.mot)"),
             translated("All files (*)") };
}

OutputDialog::OutputDialog(QWidget *parent, const QString &caption, const QString &proposedPath)
    : QFileDialog(parent, caption, proposedPath, writtenFormatFilters().join(QStringLiteral(";;")))
{
    setAcceptMode(QFileDialog::AcceptSave);
}

void OutputDialog::accept()
{
    const QString typed = selectedFiles().value(0);
    const QFileInfo info(typed);
    // The dialog adds the suffix before it asks whether to replace a file of that name.
    if (!typed.isEmpty() && !info.exists() && info.suffix().isEmpty())
        setDefaultSuffix(firstSuffixOf(selectedNameFilter()));
    QFileDialog::accept();
    // Still open (a directory was entered, a replacement declined): the next name starts afresh.
    if (result() != QDialog::Accepted)
        setDefaultSuffix(QString());
}
