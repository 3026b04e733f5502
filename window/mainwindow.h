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
struct InputImage;
struct MergeLayout;
struct MergePlan;
struct MergeProblem;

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

    qint64 textBytesOfInputs() const;
    bool checkMergeInputs();
    bool refuseMerge(const MergeProblem &problem, bool offsetValid);
    void logReadWarnings(const InputImage &input);
    void logMergeWarnings(const MergeLayout &layout);
    int makeFirstCopy(const QString &sourcePath);
    int chooseOutput();
    QString outputProblemText(const QString &path, ImageFormat format);
    bool isSelectedImage(const QString &path) const;
    int buildMergedScratch();
    int appendToScratch(MergeLayout layout);
    int stampAndWriteOutput();
    int writeOutputImage();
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
    // The merge as the planner read and checked it when Start merging was pressed: the images,
    // decoded where they are hex, S-record, UF2 or ELF files, and where they go.
    std::unique_ptr<MergePlan> plan;
};

#endif
