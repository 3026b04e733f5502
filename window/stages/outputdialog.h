#ifndef OUTPUTDIALOG_H
#define OUTPUTDIALOG_H

#include "formats/formatid.h"

#include <QFileDialog>

#include <optional>

// The file dialogs' filters for the formats the tool reads, or only for those it writes: raw
// first, all files last.
QStringList formatFilters(bool writtenOnly);

// The save dialog of the merged image. A new name typed without an extension takes the chosen
// filter's first one, which then decides the output's format; an existing file (a FIFO, a
// device) is taken as it is typed. A name whose extension names no format is written in the
// chosen filter's format when the filter lists it (see formatOfSavedPath).
class OutputDialog : public QFileDialog
{
public:
    OutputDialog(QWidget *parent, const QString &caption, const QString &proposedPath);

    void accept() override;
    // The format of the filter chosen; empty for all files.
    std::optional<ImageFormat> chosenFormat() const;
};

#endif
