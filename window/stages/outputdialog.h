#ifndef OUTPUTDIALOG_H
#define OUTPUTDIALOG_H

#include <QFileDialog>

// The file dialogs' filters for the formats the tool reads, or only for those it writes: raw
// first, all files last.
QStringList formatFilters(bool writtenOnly);

// The save dialog of the merged image. A new name typed without an extension takes the chosen
// filter's first one, which then decides the output's format; an existing file (a FIFO, a
// device) is taken as it is typed.
class OutputDialog : public QFileDialog
{
public:
    OutputDialog(QWidget *parent, const QString &caption, const QString &proposedPath);

    void accept() override;
};

#endif
