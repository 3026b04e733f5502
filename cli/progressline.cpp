#include "cli/progressline.h"
#include "io/platform.h"

#include <QTextStream>

#include <cstdio>

namespace {

QString amount(qint64 bytes)
{
    constexpr double MiB = 1 << 20;
    constexpr double GiB = 1 << 30;
    if (bytes >= GiB)
        return QString::number(bytes / GiB, 'f', 1) + QStringLiteral(" GiB");
    return QString::number(bytes / MiB, 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

ProgressLine::ProgressLine(QTextStream &stream, qint64 total, bool wanted)
    : stream(stream)
    , total(total)
    , shown(wanted && total > Threshold && isTerminal(fileno(stderr)))
{
    update(0);
}

ProgressLine::~ProgressLine()
{
    if (shown)
        stream << "\r\033[K" << Qt::flush;
}

bool ProgressLine::update(qint64 done)
{
    const int percent = int(done * 100 / qMax<qint64>(total, 1));
    if (shown && percent != lastPercent) {
        stream << "\rmerging " << percent << "% " << amount(done) << '/' << amount(total)
               << "\033[K" << Qt::flush;
        lastPercent = percent;
    }
    return !interruptRequested();
}
