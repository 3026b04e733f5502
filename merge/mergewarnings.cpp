#include "merge/mergewarnings.h"
#include "io/numbertext.h"
#include "merge/farfill.h"
#include "merge/headerguard.h"
#include "merge/mergeplan.h"

namespace {

QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

MergeWarnings mergeWarnings(const MergeLayout &layout, qint64 base)
{
    MergeWarnings warnings;
    const QByteArray data = layout.header ? dataUnderHeader(layout.images.first()) : QByteArray();
    if (!data.isEmpty())
        warnings.dataUnderHeader
                = HeaderDataWarning { layout.images.first().shownPath(),
                                      QString::fromLatin1(data.toHex(' ').toUpper()) };
    for (const FarFill &fill : farFills(layout))
        warnings.farFills.append(
                { layout.images[fill.image].shownPath(), mebibytes(fill.to - fill.from),
                  hexText(quint64(base + fill.from), 8), hexText(quint64(base + fill.to), 8) });
    return warnings;
}
