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

// Another name for a listed family, as the maker's own tools spell it ("rp2350-arm-s"),
// matched without regard to case.
struct Uf2Alias
{
    const char *alias;
    quint32 id;
};

const std::vector<Uf2Family> &uf2Families();
const std::vector<Uf2Alias> &uf2Aliases();

// Why a text names no family.
enum class Uf2FamilyMiss {
    Unknown, // neither a listed name or alias nor 0x and hexadecimal digits
    WiderThan32Bits // 0x and hexadecimal digits, but an ID has 32 bits
};

// The family that text names: a listed name or alias in any case, or 0x and hexadecimal
// digits for any ID of 32 bits. Empty when it names none, with *miss (when given) saying why.
std::optional<quint32> uf2FamilyNamed(const QString &text, Uf2FamilyMiss *miss = nullptr);

// The listed names nearest to text, nearest first, for a name that is not listed: names and
// aliases that text begins come first, then those that hold it, then the fewest edits away.
QStringList closestUf2Families(const QString &text, int count = 3);

// "RP2040" for a listed ID, else "0x12345678".
QString uf2FamilyText(quint32 id);

#endif
