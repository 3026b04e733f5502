/*
 * Translates between the names and the IDs of UF2 families, from one constant table of published
 * names and one of aliases for some of the same IDs. uf2FamilyNamed() tries the published names,
 * then the aliases, then a "0x" number; uf2FamilyText() goes the other way. For a name that
 * matches nothing, closestUf2Families() ranks the published names by their nearness to what was
 * typed, with the aliases counted in.
 */
#include "formats/uf2families.h"
#include "io/closestname.h"

#include <algorithm>

namespace {

// The UF2 project's published family list (utils/uf2families.json), in its order.
const std::vector<Uf2Family> Families = {
    { "ATMEGA32", 0x16573617, "Microchip (Atmel) ATmega32" },
    { "SAML21", 0x1851780a, "Microchip (Atmel) SAML21" },
    { "NRF52", 0x1b57745f, "Nordic NRF52" },
    { "ESP32", 0x1c5f21b0, "ESP32" },
    { "STM32L1", 0x1e1f432d, "ST STM32L1xx" },
    { "STM32L0", 0x202e3a91, "ST STM32L0xx" },
    { "STM32WL", 0x21460ff0, "ST STM32WLxx" },
    { "RTL8710B", 0x22e0d6fc, "Realtek AmebaZ RTL8710B" },
    { "LPC55", 0x2abc77ec, "NXP LPC55xx" },
    { "STM32G0", 0x300f5633, "ST STM32G0xx" },
    { "GD32F350", 0x31d228c6, "GD32F350" },
    { "RTL8720D", 0x3379cfe2, "Realtek AmebaD RTL8720D" },
    { "STM32L5", 0x04240bdf, "ST STM32L5xx" },
    { "STM32G4", 0x4c71240a, "ST STM32G4xx" },
    { "MIMXRT10XX", 0x4fb2d5bd, "NXP i.MX RT10XX" },
    { "XR809", 0x51e903a8, "Xradiotech 809" },
    { "STM32F7", 0x53b80f00, "ST STM32F7xx" },
    { "SAMD51", 0x55114460, "Microchip (Atmel) SAMD51" },
    { "STM32F4", 0x57755a57, "ST STM32F4xx" },
    { "FX2", 0x5a18069b, "Cypress FX2" },
    { "STM32F2", 0x5d1a0a2e, "ST STM32F2xx" },
    { "STM32F1", 0x5ee21072, "ST STM32F103" },
    { "NRF52833", 0x621e937a, "Nordic NRF52833" },
    { "STM32F0", 0x647824b6, "ST STM32F0xx" },
    { "BK7231U", 0x675a40b0, "Beken 7231U/7231T" },
    { "SAMD21", 0x68ed2b88, "Microchip (Atmel) SAMD21" },
    { "BK7251", 0x6a82cc42, "Beken 7251/7252" },
    { "STM32F3", 0x6b846188, "ST STM32F3xx" },
    { "STM32F407", 0x6d0922fa, "ST STM32F407" },
    { "STM32H5", 0x4e8f1c5d, "ST STM32H5xx" },
    { "STM32H7", 0x6db66082, "ST STM32H7xx" },
    { "STM32WB", 0x70d16653, "ST STM32WBxx" },
    { "BK7231N", 0x7b3ef230, "Beken 7231N" },
    { "ESP8266", 0x7eab61ed, "ESP8266" },
    { "KL32L2", 0x7f83e793, "NXP KL32L2x" },
    { "STM32F407VG", 0x8fb060fe, "ST STM32F407VG" },
    { "RTL8710A", 0x9fffd543, "Realtek Ameba1 RTL8710A" },
    { "NRF52840", 0xada52840, "Nordic NRF52840" },
    { "NRF52820", 0x820d9a5f, "Nordic NRF52820_xxAA" },
    { "ESP32S2", 0xbfdd4eee, "ESP32-S2" },
    { "ESP32S3", 0xc47e5767, "ESP32-S3" },
    { "ESP32C3", 0xd42ba06c, "ESP32-C3" },
    { "ESP32C2", 0x2b88d29c, "ESP32-C2" },
    { "ESP32H2", 0x332726f6, "ESP32-H2" },
    { "ESP32C6", 0x540ddf62, "ESP32-C6" },
    { "ESP32P4", 0x3d308e94, "ESP32-P4" },
    { "ESP32C5", 0xf71c0343, "ESP32-C5" },
    { "ESP32C61", 0x77d850c4, "ESP32-C61" },
    { "ESP32H21", 0xb6dd00af, "ESP32-H21" },
    { "ESP32H4", 0x9e0baa8a, "ESP32-H4" },
    { "ESP32S31", 0x3101f7c1, "ESP32-S31" },
    { "BL602", 0xde1270b7, "Boufallo 602" },
    { "RTL8720C", 0xe08f7564, "Realtek AmebaZ2 RTL8720C" },
    { "RP2040", 0xe48bff56, "Raspberry Pi RP2040" },
    { "RP2XXX_ABSOLUTE", 0xe48bff57,
      "Raspberry Pi Microcontrollers: Absolute (unpartitioned) download" },
    { "RP2XXX_DATA", 0xe48bff58, "Raspberry Pi Microcontrollers: Data partition download" },
    { "RP2350_ARM_S", 0xe48bff59, "Raspberry Pi RP2350, Secure Arm image" },
    { "RP2350_RISCV", 0xe48bff5a, "Raspberry Pi RP2350, RISC-V image" },
    { "RP2350_ARM_NS", 0xe48bff5b, "Raspberry Pi RP2350, Non-secure Arm image" },
    { "STM32L4", 0x00ff6919, "ST STM32L4xx" },
    { "GD32VF103", 0x9af03e33, "GigaDevice GD32VF103" },
    { "CSK4", 0x4f6ace52, "LISTENAI CSK300x/400x" },
    { "CSK6", 0x6e7348a8, "LISTENAI CSK60xx" },
    { "M0SENSE", 0x11de784a, "M0SENSE BL702" },
    { "MaixPlay-U4", 0x4b684d71, "Sipeed MaixPlay-U4(BL618)" },
    { "RZA1LU", 0x9517422f, "Renesas RZ/A1LU (R7S7210xx)" },
    { "STM32F411xE", 0x2dc309c5, "ST STM32F411xE" },
    { "STM32F411xC", 0x06d1097b, "ST STM32F411xC" },
    { "NRF52832xxAA", 0x72721d4e, "Nordic NRF52832xxAA" },
    { "NRF52832xxAB", 0x6f752678, "Nordic NRF52832xxAB" },
    { "AT32F415", 0xa0c97b8e, "ArteryTek AT32F415" },
    { "CH32V", 0x699b62ec, "WCH CH32V2xx and CH32V3xx" },
    { "RA4M1", 0x7be8976d, "Renesas RA4M1" },
    { "MAX32690", 0x7410520a, "Analog Devices MAX32690" },
    { "MAX32650", 0xd63f8632, "Analog Devices MAX32650/1/2" },
    { "MAX32666", 0xf0c30d71, "Analog Devices MAX32665/6" },
    { "MAX78002", 0x91d3fd18, "Analog Devices MAX78002" },
    { "PY32F071-UVK5-V3", 0x7d7a66ef,
      "Quansheng UV-K5 V3 amateur radio based on Puya Semiconductor PY32F071" },
};

// The family names of Raspberry Pi's own tools and SDK, which RP2040 and RP2350 users type.
const std::vector<Uf2Alias> Aliases = {
    { "absolute", 0xe48bff57 },     { "data", 0xe48bff58 },
    { "rp2040", 0xe48bff56 },       { "rp2350-arm-s", 0xe48bff59 },
    { "rp2350-arm-ns", 0xe48bff5b }, { "rp2350-riscv", 0xe48bff5a },
};

// Takes ASCII digits only, where QChar::isDigit() would also take those of other scripts, which
// toUInt() does not read.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

// A name as the suggestion compares it: upper case, with "-" and "_" alike, since the
// published names use one where the makers' tools use the other.
QString comparable(const QString &name)
{
    // Both sides of a comparison must go through this: "rp2350-arm-s" and "RP2350_ARM_S" then
    // become the same text.
    return name.toUpper().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// How near typed is to one name: 0 when the name begins with it, 1 when it holds it, else 2;
// then the edits between them.
std::pair<int, int> nearness(const QString &typed, const QString &name)
{
    // These tests heed case, so both texts must be in the form comparable() gives.
    const int kind = name.startsWith(typed) ? 0 : name.contains(typed) ? 1 : 2;
    // Pairs compare by kind first, so edits decide only within a kind: for "STM32F4", the longer
    // "STM32F407VG" at {0, 4} comes before "STM32F7" at {2, 1}.
    return { kind, editDistance(typed, name) };
}

// The nearness of a family: that of its nearest name, the published one or an alias.
std::pair<int, int> familyNearness(const QString &typed, const Uf2Family &family)
{
    std::pair<int, int> nearest = nearness(typed, comparable(QLatin1String(family.name)));
    // An alias can be nearer than the published name: "ABSOLUTE" is only held by
    // "RP2XXX_ABSOLUTE", kind 1, but equals the alias "absolute", which gives {0, 0}.
    for (const Uf2Alias &alias : Aliases) {
        if (alias.id == family.id)
            nearest = std::min(nearest, nearness(typed, comparable(QLatin1String(alias.alias))));
    }
    return nearest;
}

// The ID that "0x" and hexadecimal digits give, leading zeros allowed.
std::optional<quint32> hexFamilyId(const QString &text, Uf2FamilyMiss *miss)
{
    // For a text of two characters or fewer this is empty, which the next test refuses along with
    // a missing "0x"; bare digits are thus no ID.
    const QString digits = text.mid(2);
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        *miss = Uf2FamilyMiss::Unknown;
        return std::nullopt;
    }
    // Skips leading zeros but stops at the last digit, so that "0x000" still leaves a "0" to
    // convert.
    int first = 0;
    while (first < digits.size() - 1 && digits[first] == QLatin1Char('0'))
        ++first;
    // Only the digits that count are measured: "0x00e48bff56" leaves eight and is taken,
    // "0x1e48bff56" leaves nine and is too wide.
    if (digits.size() - first > 8) {
        *miss = Uf2FamilyMiss::WiderThan32Bits;
        return std::nullopt;
    }
    // At most eight hexadecimal digits are left, all of them checked, so the conversion cannot
    // fail and needs no success flag.
    return digits.mid(first).toUInt(nullptr, 16);
}

} // namespace

const std::vector<Uf2Family> &uf2Families()
{
    return Families;
}

const std::vector<Uf2Alias> &uf2Aliases()
{
    return Aliases;
}

// Case is ignored, but unlike in the suggestions "-" and "_" differ here: "rp2350_arm_s" is a
// published name and "rp2350-arm-s" an alias, while "rp2350-arm_s" is neither. A number need not
// be in the table. *miss is set only when nothing is returned.
std::optional<quint32> uf2FamilyNamed(const QString &text, Uf2FamilyMiss *miss)
{
    for (const Uf2Family &family : Families) {
        if (text.compare(QLatin1String(family.name), Qt::CaseInsensitive) == 0)
            return family.id;
    }
    for (const Uf2Alias &alias : Aliases) {
        if (text.compare(QLatin1String(alias.alias), Qt::CaseInsensitive) == 0)
            return alias.id;
    }
    // Gives hexFamilyId() a place for its reason when the caller wants none, so that it need not
    // test for null.
    Uf2FamilyMiss ignored;
    return hexFamilyId(text, miss ? miss : &ignored);
}

QStringList closestUf2Families(const QString &text, int count)
{
    const QString typed = comparable(text);
    std::vector<std::pair<std::pair<int, int>, const char *>> ranked;
    for (const Uf2Family &family : Families)
        ranked.push_back({ familyNearness(typed, family), family.name });
    // Compares nearness alone, and the stable sort keeps families that are equally near in the
    // order of the table.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    // A count beyond the table gives every family, and zero or less gives none.
    for (int i = 0; i < count && i < int(ranked.size()); ++i)
        names.append(QLatin1String(ranked[size_t(i)].second));
    return names;
}

QString uf2FamilyText(quint32 id)
{
    // The aliases need no search: each shares its ID with a published name, which is the one
    // shown.
    for (const Uf2Family &family : Families) {
        if (family.id == id)
            return QLatin1String(family.name);
    }
    // Always eight digits, as in "0x00000012", a form that uf2FamilyNamed() reads back to the same
    // ID.
    return QString::asprintf("0x%08X", id);
}
