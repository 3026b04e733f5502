#ifndef UF2FAMILIES_H
#define UF2FAMILIES_H

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A family ID of the UF2 project's published list: the bootloader of a board takes only the
// blocks of its own family.
struct Uf2Family
{
    const char *name; // "RP2040", matched without regard to case
    quint32 id;
    const char *description;
};

const std::vector<Uf2Family> &uf2Families();

// The family that text names: a listed name in any case, or 0x and up to eight hexadecimal
// digits for any ID.
std::optional<quint32> uf2FamilyNamed(const QString &text);

// The listed names nearest to text, nearest first, for a name that is not listed.
QStringList closestUf2Families(const QString &text, int count = 3);

// "RP2040" for a listed ID, else "0x12345678".
QString uf2FamilyText(quint32 id);

#endif
