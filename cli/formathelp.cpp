#include "cli/formathelp.h"
#include "formats/imageformat.h"


QString wrappedText(const QString &text, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines.append(line);
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString spokenList(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QLatin1String(", "))
            + QLatin1String(" or ") + items.last();
}

namespace {

QStringList formatNames(bool writtenOnly, const QString &after = QString())
{
    QStringList names;
    for (const FormatInfo *format : listedFormats(writtenOnly))
        names.append(QLatin1String(format->name) + after);
    return names;
}

} // namespace

QString formatChoices(bool writtenOnly)
{
    return spokenList(formatNames(writtenOnly));
}

QString formatAlternatives(bool writtenOnly)
{
    return formatNames(writtenOnly).join(QLatin1Char('|'));
}

QString writtenFormatTitles()
{
    QStringList titles;
    for (const FormatInfo *format : listedFormats(true))
        titles.append(QStringLiteral("%1 (%2)").arg(QLatin1String(format->name),
                                                     QLatin1String(format->title)));
    return spokenList(titles);
}

QString formatTitles()
{
    QStringList titles;
    for (const FormatInfo &format : imageFormats())
        titles.append(QLatin1String(format.title));
    return spokenList(titles);
}

QString formatPrefixes()
{
    return spokenList(formatNames(false, QStringLiteral(":")));
}

QString formatSuffixes()
{
    QStringList groups;
    for (const FormatInfo &format : imageFormats()) {
        const QStringList suffixes = format.suffixList();
        if (!suffixes.isEmpty())
            groups.append(QLatin1Char('.') + suffixes.join(QLatin1String(", .")));
    }
    return groups.join(QLatin1String("; "));
}

QString formatTable()
{
    QString text;
    for (const FormatInfo &format : imageFormats()) {
        const QStringList suffixes = format.suffixList();
        QString named = QLatin1Char('.') + suffixes.join(QLatin1String(" ."));
        if (suffixes.isEmpty())
            named = format.format == ImageFormat::Binary ? QStringLiteral("(any other name)")
                                                         : QStringLiteral("(by its content)");
        text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QLatin1String(format.name), -5)
                        .arg(format.isWritten() ? QStringLiteral("read, write")
                                                : QStringLiteral("read"),
                             -12)
                        .arg(named, -26)
                        .arg(QLatin1String(format.title));
    }
    return text;
}
