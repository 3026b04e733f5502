#include "window/problemwords.h"
#include "merge/inputimage.h"

#include <QCoreApplication>

namespace {

QString translated(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

} // namespace

QString readProblemWords(const InputImage &input)
{
    return input.name + QStringLiteral(": ") + readProblemText(input.problem, translated);
}
