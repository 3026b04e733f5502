#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

#include <memory>

class MergeProgress;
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

    void loadRememberedDirs();
    void saveRememberedDirs();

    bool checkMergeInputs();
    int makeFirstCopy(const QString &sourcePath);
    int chooseOutput();
    bool isSelectedImage(const QString &path) const;
    int buildMergedScratch();
    int appendToScratch(const MergeLayout &layout);
    int stampAndWriteOutput();
    int writeAddressFile();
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
};

#endif
