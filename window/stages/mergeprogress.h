#ifndef MERGEPROGRESS_H
#define MERGEPROGRESS_H

#include "merge/imagestream.h"

#include <QObject>

#include <memory>

class QProgressDialog;
class QWidget;

// The window-modal "Merging..." dialog of a long merge. The core reports the bytes it moved
// through a plain callback; this turns them into the share of the whole merge and answers
// Cancel by asking the core to stop.
class MergeProgress
{
public:
    enum Stage { Decoding, Copying, Merging, Writing };

    // Merges that move no more than this many bytes finish before a dialog would help.
    static constexpr qint64 Threshold = 64 << 20;

    explicit MergeProgress(QWidget *window);
    ~MergeProgress();

    // Starts a merge that first decodes textBytes of hex, S-record or ELF inputs.
    void planDecoding(qint64 textBytes);
    // Goes on to copy copyBytes of the first image and write an image of imageBytes twice, to
    // the scratch file and to the output.
    void plan(qint64 copyBytes, qint64 imageBytes);
    // The callback for one stage; empty when the merge is too small for a dialog.
    Progress stage(Stage stage);
    // Takes the dialog away while the save dialog is open.
    void hide();
    void finish();

private:
    QWidget *window;
    std::unique_ptr<QProgressDialog> dialog;
    qint64 textBytes = 0;
    qint64 copyBytes = 0;
    qint64 imageBytes = 0;
};

#endif
