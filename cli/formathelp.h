#ifndef FORMATHELP_H
#define FORMATHELP_H

#include <QString>
#include <QStringList>

struct FormatTraits;

// The texts of the help and of the messages that list the formats, read from the format table.

// Text broken into lines of at most width characters at its spaces; its own line breaks stay.
QString wrappedText(const QString &text, int width = 88);
// "a, b or c".
QString spokenList(const QStringList &items);
// "bin, hex, srec or elf": the format names, of every format or only of those written.
QString formatChoices(bool writtenOnly);
// "hex, srec or uf2": the names of the formats written whose traits pass.
QString formatNamesWhere(bool (*passes)(const FormatTraits &traits));
// "1 to 255 for hex, 1 to 250 for srec, ...": the data bytes a line of each text format holds.
QString recordByteLimits();
// "bin|hex|srec|elf", as a synopsis spells the choices.
QString formatAlternatives(bool writtenOnly);
// "bin (raw image), hex (Intel HEX) or srec (Motorola S-records)" for the formats written.
QString writtenFormatTitles();
// "raw image, Intel HEX, Motorola S-records or ELF": every format's title.
QString formatTitles();
// "bin:, hex:, srec: or elf:".
QString formatPrefixes();
// ".hex, .ihex, .ihx; .srec, .s19, .s28, .s37, .mot": the extensions that name a format.
QString formatSuffixes();

// "--NAME A|B": each of the formats' own options and its choices, as a synopsis lists them;
// "[--NAME A|B]" each, apart by spaces, when bracketed, as a usage line lists them.
QString formatOptionSynopsis(bool bracketed = false);

// The table of formats for 'help formats': a name, whether it is read or also written, its
// extensions and its title on each line.
QString formatTable();

#endif
