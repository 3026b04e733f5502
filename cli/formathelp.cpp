/*
 * Builds the pieces of help text that depend on the table of image formats, so that usage lines,
 * option help and the formats topic follow the table. The small functions collect names, titles,
 * suffixes or options and join them, mostly through spokenList, while formatTable lays out the
 * whole table and adds formatRules below it. wrappedText is the shared line breaker, used for the
 * longer texts here and by the commands.
 */
#include "cli/formathelp.h"
#include "formats/imageformat.h"


QString wrappedText(const QString &text, int width)
{
    // Words are added to a line while they fit. At width 10, "merge two images" gives "merge two"
    // (9 characters) and "images", as 9 + 1 + 6 is over 10. A word longer than the width gets a
    // line to itself and is not split. Runs of spaces shrink to one, so indentation must be added
    // after wrapping.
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
        // Appended even when empty, which keeps a blank line between paragraphs.
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString spokenList(const QStringList &items)
{
    // Returns the single item, or an empty string for no items, and keeps last() below from being
    // called on an empty list. Three items give "a, b or c".
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QLatin1String(", "))
            + QLatin1String(" or ") + items.last();
}

namespace {

QStringList formatNames(bool writtenOnly, const QString &after = QString())
{
    // The text in after is put on each name before joining; formatPrefixes uses it to get "hex:"
    // from "hex".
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

// The test is a plain function pointer, so a lambda passed here cannot capture anything. Only
// formats that can be written are asked, and the result is empty when none passes.
QString formatNamesWhere(bool (*passes)(const FormatTraits &traits))
{
    QStringList names;
    for (const FormatInfo *format : listedFormats(true)) {
        if (passes(format->traits))
            names.append(QLatin1String(format->name));
    }
    return spokenList(names);
}

QString recordByteLimits()
{
    QStringList limits;
    for (const FormatInfo *format : listedFormats(true)) {
        if (format->traits.text)
            limits.append(QStringLiteral("1 to %1 for %2")
                                  .arg(format->traits.longestRecord)
                                  .arg(QLatin1String(format->name)));
    }
    return limits.join(QLatin1String(", "));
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
        // Suffixes come without their dot: "hex" and "ihex" give ".hex, .ihex". A format with none
        // is skipped, or a lone "." would appear.
        const QStringList suffixes = format.suffixList();
        if (!suffixes.isEmpty())
            groups.append(QLatin1Char('.') + suffixes.join(QLatin1String(", .")));
    }
    return groups.join(QLatin1String("; "));
}

QString formatOptionSynopsis(bool bracketed)
{
    QStringList options;
    for (const FormatOption *option : formatOptions()) {
        // The choices are stored with spaces between them, so "lf crlf" is shown as "lf|crlf".
        const QString text = QStringLiteral("--%1 %2").arg(
                QLatin1String(option->name),
                QString::fromLatin1(option->choices).replace(QLatin1Char(' '), QLatin1Char('|')));
        options.append(bracketed ? QLatin1Char('[') + text + QLatin1Char(']') : text);
    }
    return options.join(bracketed ? QLatin1String(" ") : QLatin1String(", "));
}

namespace {

// What the table says of each format that has rules of its own, and the options it takes.
QString formatRules()
{
    QString text;
    for (const FormatInfo &format : imageFormats()) {
        // rules must point to a string, if only an empty one, since it is read here. A format with
        // an empty one is passed over together with its options.
        if (!*format.rules)
            continue;
        text += QLatin1Char('\n')
                + wrappedText(QStringLiteral("%1: %2")
                                      .arg(QLatin1String(format.name), QLatin1String(format.rules)))
                + QLatin1Char('\n');
        for (const FormatOption &option : format.options) {
            // Wrapped first and indented after, because wrappedText would drop the leading spaces.
            // With the four added, a line of 84 reaches column 88.
            QString help = wrappedText(QLatin1String(option.help), 84);
            help.replace(QLatin1Char('\n'), QLatin1String("\n    "));
            text += QStringLiteral("  --%1 %2\n    %3\n")
                            .arg(QLatin1String(option.name),
                                 QString::fromLatin1(option.choices)
                                         .replace(QLatin1Char(' '), QLatin1Char('|')),
                                 help);
        }
    }
    return text;
}

} // namespace

QString formatTable()
{
    // The longest name sets the width of the first column, so a longer name in the table needs no
    // change here.
    int nameWidth = 0;
    for (const FormatInfo &format : imageFormats())
        nameWidth = qMax(nameWidth, int(qstrlen(format.name)));
    QString text;
    for (const FormatInfo &format : imageFormats()) {
        const QStringList suffixes = format.suffixList();
        QString named = QLatin1Char('.') + suffixes.join(QLatin1String(" ."));
        // Replaces the lone "." that joining no suffixes leaves. A written format without
        // addresses is shown as the one for any other name; the rest are told by their content.
        if (suffixes.isEmpty())
            named = format.traits.addressBits == 0 && format.isWritten()
                    ? QStringLiteral("(any other name)")
                    : QStringLiteral("(by its content)");
        // Negative field widths make arg() pad on the right, so the columns line up on the left. A
        // longer text is not cut but pushes the title along.
        text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QLatin1String(format.name), -nameWidth)
                        .arg(format.isWritten() ? QStringLiteral("read, write")
                                                : QStringLiteral("read"),
                             -12)
                        .arg(named, -26)
                        .arg(QLatin1String(format.title));
    }
    return text + formatRules();
}
