#include "window/stages/outputdialog.h"
#include "formats/imageformat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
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

QStringList formatFilters(bool writtenOnly)
{
    // A translation keeps the patterns as they are: the save dialog reads the suffix from them.
    QStringList filters;
    for (const FormatInfo &format : imageFormats()) {
        if (!writtenOnly || format.isWritten())
            filters.append(translated(format.filter));
    }
    filters.append(translated(QT_TRANSLATE_NOOP("MainWindow", "All files (*)")));
    return filters;
}

OutputDialog::OutputDialog(QWidget *parent, const QString &caption, const QString &proposedPath)
    : QFileDialog(parent, caption, proposedPath, formatFilters(true).join(QStringLiteral(";;")))
{
    setAcceptMode(QFileDialog::AcceptSave);
}

void OutputDialog::accept()
{
    const QString typed = selectedFiles().value(0);
    const QFileInfo info(typed);
    const QString suffix = firstSuffixOf(selectedNameFilter());
    // Put into the name field rather than set as the dialog's default suffix, which it leaves out
    // whenever a folder of the path has a dot; the dialog then asks before replacing that name.
    auto *nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (nameField && !suffix.isEmpty() && !info.fileName().isEmpty() && !info.exists()
        && info.suffix().isEmpty())
        nameField->setText(typed + QLatin1Char('.') + suffix);
    QFileDialog::accept();
}

std::optional<ImageFormat> OutputDialog::chosenFormat() const
{
    for (const FormatInfo &format : imageFormats()) {
        if (format.isWritten() && translated(format.filter) == selectedNameFilter())
            return format.format;
    }
    return std::nullopt;
}
