#include "window/stages/mergeprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int Steps = 1000;

QString labelOf(MergeProgress::Stage stage)
{
    switch (stage) {
    case MergeProgress::Decoding:
        return QCoreApplication::translate("MainWindow", "Reading the image files");
    case MergeProgress::Copying:
        return QCoreApplication::translate("MainWindow", "Copying the first bin file");
    case MergeProgress::Merging:
        return QCoreApplication::translate("MainWindow", "Merging the bin files");
    case MergeProgress::Writing:
        break;
    }
    return QCoreApplication::translate("MainWindow", "Writing the output file");
}

} // namespace

MergeProgress::MergeProgress(QWidget *window) : window(window) { }

MergeProgress::~MergeProgress() = default;

void MergeProgress::planDecoding(qint64 text)
{
    textBytes = text;
    copyBytes = 0;
    imageBytes = 0;
}

void MergeProgress::plan(qint64 copy, qint64 image)
{
    copyBytes = copy;
    imageBytes = image;
}

Progress MergeProgress::stage(Stage stage)
{
    const qint64 total = textBytes + copyBytes + 2 * imageBytes;
    if (total <= Threshold)
        return {};
    if (!dialog) {
        dialog = std::make_unique<QProgressDialog>(window);
        dialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Merging..."));
        dialog->setCancelButtonText(QCoreApplication::translate("MainWindow", "Cancel"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setRange(0, Steps);
    }
    const qint64 stageBytes[] = { textBytes, copyBytes, imageBytes };
    qint64 before = 0;
    for (int earlier = Decoding; earlier < stage; ++earlier)
        before += stageBytes[earlier];
    dialog->setLabelText(labelOf(stage));
    dialog->setValue(int(before * Steps / total));
    dialog->show();
    QProgressDialog *shown = dialog.get();
    return [shown, before, total](qint64 done) {
        shown->setValue(int((before + done) * Steps / total));
        return !shown->wasCanceled();
    };
}

void MergeProgress::hide()
{
    if (dialog)
        dialog->hide();
}

void MergeProgress::finish()
{
    dialog.reset();
}
