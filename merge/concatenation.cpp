/*
 * Joins up to two files into one scratch file, with fill in the gap before the second, and lists
 * where each lies. buildMergedScratch sets chunkLength for an entry before appendToScratch pads
 * the entry to that length, so the order matters. scratchCrc runs on from one entry to the next,
 * over data and fill alike.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "addresslisting.h"
#include "filehelpers.h"
#include "imagestream.h"
#include "mergeplan.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

// Returns 0 on success, -1 when there is no scratch path or when opening or reading fails, and -2
// for other failures, for which no message is shown here.
int MainWindow::appendToScratch(const QString &entryPath, qint64 *written)
{
    if (scratchPath.isEmpty())
        return -1;
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::WriteOnly | QIODevice::Append)) {
        showMessage(QStringLiteral("打开文件失败"));
        return -1;
    }
    StreamStatus status = appendImage(scratch, entryPath, false, &scratchCrc, written);
    if (status == StreamStatus::Ok)
        status = appendFill(scratch, chunkLength - *written, &scratchCrc);
    // Buffered bytes may fail to reach the file only now, so a failed flush counts as a short
    // write.
    if (status == StreamStatus::Ok && !scratch.flush())
        status = StreamStatus::ShortWrite;

    if (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead) {
        QMessageBox::critical(this, tr("Error"), tr("Read fail,please check the path!"));
        return -1;
    }
    return status == StreamStatus::Ok ? 0 : -2;
}

int MainWindow::buildMergedScratch()
{
    // Offsets were checked before the merge started; an empty field means no gap.
    const qint64 secondStart = parseStartOffset(ui->lineEdit_4->text()).value_or(0);
    const QStringList entryPaths { firstCopyPath, secondBinPath };
    const QVector<qint64> entryStarts { 0, secondStart };
    const QVector<qint64> entrySizes { fileSizeOf(firstCopyPath), QFileInfo(secondBinPath).size() };

    if (chooseOutput() == -1)
        return -1;

    scratchCrc = 0;
    QVector<ImagePlacement> merged;
    for (int i = 0; i < entryPaths.size(); ++i) {
        if (entryPaths[i].isEmpty())
            continue;
        // Every entry but the last is followed by 0xFF up to where the next one starts.
        const bool last = i == entryPaths.size() - 1;
        // A first file of 256 bytes and a second start of 1024 give 1024, hence 768 bytes of fill;
        // with a start of 256 or less, the length is the file's own size.
        chunkLength = static_cast<qint32>(!last && entrySizes[i] + entryStarts[i] < entryStarts[i + 1]
                                                  ? entryStarts[i + 1] - entryStarts[i]
                                                  : QFileInfo(entryPaths[i]).size());
        qint64 written = 0;
        const int status = appendToScratch(entryPaths[i], &written);
        if (status != 0)
            return status;

        // The first entry is read from firstCopyPath but listed under firstBinPath.
        const QString shownPath = i == 0 ? firstBinPath : entryPaths[i];
        ui->textEdit->append(addressLine(entryStarts[i], written) + shownPath);
        (i == 0 ? ui->lineEdit_1_size : ui->lineEdit_2_size)->setText(QString::number(written));
        merged.append({ shownPath, entryStarts[i], written });
    }
    addressText = addressListing(merged);
    return 0;
}
