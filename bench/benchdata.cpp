/*
 * Generates repeatable image files in one directory per process and runs a single merge through
 * the real window. windowMergeCall, isWindowMergeCall and mergeInWindow share one argument layout,
 * the offset fifth and the output last, so a change to one must be made in all three.
 */
#include "benchdata.h"
#include "window/mainwindow.h"
#include "dialogdriver.h"
#include "windowactions.h"

#include <QApplication>
#include <QLineEdit>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

QString benchDirectory()
{
    // Built on the first call and kept until exit, when its destructor removes the directory.
    // mkpath comes first because QTemporaryDir does not create missing parents.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = qEnvironmentVariable("QUORVEL_BENCH_DIR", QDir::tempPath());
        QDir().mkpath(base);
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/quorvel-bench-XXXXXX"));
    }();
    return dir->path();
}

QString benchImage(qint64 size, int seed)
{
    const QString path = benchDirectory() + QStringLiteral("/image-%1-%2.bin").arg(size).arg(seed);
    if (QFile::exists(path))
        return path;
    constexpr int Block = 1 << 20;
    QByteArray block(Block, Qt::Uninitialized);
    // The bytes follow from the seed alone, so images of two sizes with the same seed begin alike.
    quint32 state = quint32(seed) * 2654435761u + 1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (qint64 done = 0; done < size; done += Block) {
        for (char &byte : block) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        // An erased header block, as a firmware build leaves it, so that no merge warns.
        if (done == 0)
            std::fill(block.begin() + 372, block.begin() + 384, char(0xFF));
        // The last block is cut to what is left: an image of 1.5 MiB takes 1 MiB, then 512 KiB.
        file.write(block.constData(), qMin<qint64>(Block, size - done));
    }
    return path;
}

bool isWindowMergeCall(int argc, char **argv)
{
    return argc == 6 && QByteArray(argv[1]) == "--window";
}

QStringList windowMergeCall(const QString &program, const QString &first, const QString &second,
                            const QString &offset, const QString &output)
{
    return { program, QStringLiteral("--window"), first, second, offset, output };
}

int mergeInWindow(int argc, char **argv)
{
    // Qt picks its platform plugin in the QApplication constructor, so this has to be set earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir(benchDirectory()).mkdir(QStringLiteral("temp"));
    QDir::setCurrent(benchDirectory());
    MainWindow window;
    DialogDriver driver;
    selectImages(window, driver, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    window.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QString::fromLocal8Bit(argv[4]));
    driver.answerFile(QString::fromLocal8Bit(argv[5]));
    clickButton(window, "pushButton_Merge");
    return driver.messages() == QStringList { "Message: The bin file merge is complete!" } ? 0 : 1;
}
