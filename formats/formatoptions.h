#ifndef FORMATOPTIONS_H
#define FORMATOPTIONS_H

#include <QMap>
#include <QString>

// The values given of the formats' own options, by option name: a command that reads or
// writes hands them to every decoder and sink, and each takes those of its own.
using FormatOptionValues = QMap<QString, QString>;

#endif
