#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "formats/formatid.h"
#include "formats/startaddress.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class ListingFile;
class MergeProgress;
class ScratchDirectory;
class SparseImage;
struct InputImage;
struct MergeLayout;

QT_BEGIN_NAMESPACE
class QSettings;
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_Merge_clicked();

private:
    void showMessage(const QString &text);
    void acceptDroppedImages();
    void selectFirstImage(const QString &path);
    void selectSecondImage(const QString &path);
    bool readSelectedImage(const QString &path, InputImage *input);
    void proposeOffsetFromAddresses();

    void loadRememberedDirs();
    void saveRememberedDirs();

    bool decodeMergeInputs();
    bool checkMergeInputs();
    void logMergeWarnings(const MergeLayout &layout);
    int makeFirstCopy(const QString &sourcePath);
    int chooseOutput();
    bool isSelectedImage(const QString &path) const;
    int buildMergedScratch();
    int appendToScratch(MergeLayout layout);
    int stampAndWriteOutput();
    int writeTextOutput();
    // The listing is written ahead and committed right after the image (see ListingFile).
    int prepareAddressFile();
    int commitAddressFile();
    int syncOutputDirectory();
    void removeScratchFiles(const QString &keep);

    Ui::MainWindow *ui;
    QString firstBinPath;
    QString secondBinPath;
    QString firstCopyPath;
    QString workDir;
    QString outputPath;
    ImageFormat outputFormat = ImageFormat::Binary; // as its name and the filter chosen say
    QString scratchPath;
    QString addressText;
    QSettings *settings = nullptr;
    QString firstDir;
    QString secondDir;
    QString saveDir;
    // Taken while the scratch file is written, so it need not be read a second time.
    quint32 scratchCrc = 0;
    std::unique_ptr<MergeProgress> mergeProgress;
    std::unique_ptr<ScratchDirectory> scratchDir; // held from the first copy to the last clean-up
    std::unique_ptr<ListingFile> addressFile; // prepared before the output is replaced
    // The lowest address of a chosen hex, S-record or ELF image; empty for a raw one.
    std::optional<quint64> firstAddress;
    std::optional<quint64> secondAddress;
    // The decoded bytes of such images, read again when a merge starts.
    std::shared_ptr<const SparseImage> firstDecoded;
    std::shared_ptr<const SparseImage> secondDecoded;
    std::optional<StartAddress> firstStart; // where the first image's code starts, when it says
    // The family of the first UF2 input that names one: a UF2 output's, since none is asked for.
    std::optional<quint32> inputUf2Family;
};

#endif
