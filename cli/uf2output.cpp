/*
 * Settles which family ID a UF2 output is written with and words the messages around it.
 * parseUf2FamilyOption turns typed text into an ID, and outputUf2Family weighs the ID in the
 * request against those of the placed inputs. Its result holds a family or a problem;
 * uf2FamilyProblemText words the problem later, so the choice itself prints nothing but warnings.
 * uf2FamilyTable stands apart and builds the help listing.
 */
#include "cli/uf2output.h"
#include "cli/commandline.h"
#include "cli/formathelp.h"
#include "cli/imageplacement.h"
#include "formats/uf2families.h"

#include <QTextStream>

std::optional<quint32> parseUf2FamilyOption(CommandContext &context, const QString &text,
                                            const QString &command)
{
    Uf2FamilyMiss miss = Uf2FamilyMiss::Unknown;
    const std::optional<quint32> family = uf2FamilyNamed(text, &miss);
    // Both failures are printed here and the status from fail is dropped; the caller sees the
    // empty optional and must stop without a second message.
    if (!family && miss == Uf2FamilyMiss::WiderThan32Bits)
        context.fail(ExitUsage,
                     QStringLiteral("%1: UF2 family ID '%2' has more than 32 bits; an ID is "
                                    "0x0 to 0xFFFFFFFF")
                             .arg(command, text));
    else if (!family)
        context.fail(ExitUsage,
                     QStringLiteral("%1: unknown UF2 family '%2' (closest: %3; 'quorvel-cli help "
                                    "uf2' lists every name, and 0x... gives any ID)")
                             .arg(command, text, spokenList(closestUf2Families(text))));
    return family;
}

Uf2FamilyChoice outputUf2Family(CommandContext &context, const MergeRequest &request,
                                const PlacedImages &placed)
{
    Uf2FamilyChoice choice;
    QVector<quint32> &carried = choice.carried;
    // A mismatch warns for each path, while carried takes an ID once: inputs of families A, B and
    // A leave A, B in the order met.
    for (const auto &[path, family] : placed.uf2Families) {
        if (request.uf2Family && family != *request.uf2Family)
            context.warn(QStringLiteral("%1: its blocks are of family %2, but OUT is written as "
                                        "%3; a bootloader of either ignores the other's blocks")
                                 .arg(path, uf2FamilyText(family),
                                      uf2FamilyText(*request.uf2Family)));
        if (!carried.contains(family))
            carried.append(family);
    }
    // A requested ID wins whatever the inputs carry, and problem stays None. Without one, a single
    // carried ID is taken; none, or two and more, leave family empty and set problem.
    if (request.uf2Family)
        choice.family = request.uf2Family;
    else if (carried.size() == 1)
        choice.family = carried.front();
    else
        choice.problem = carried.isEmpty() ? Uf2FamilyProblem::NoneCarried
                                           : Uf2FamilyProblem::SeveralCarried;
    return choice;
}

QString uf2FamilyProblemText(const Uf2FamilyChoice &choice)
{
    if (choice.problem == Uf2FamilyProblem::None)
        return QString();
    QStringList names;
    for (const quint32 family : choice.carried)
        names.append(uf2FamilyText(family));
    return choice.problem == Uf2FamilyProblem::NoneCarried
            ? QStringLiteral("a UF2 OUT needs --uf2-family NAME|0xID, since no UF2 input carries "
                             "a family ('quorvel-cli help uf2' lists the names)")
            : QStringLiteral("the UF2 inputs carry several families (%1); --uf2-family names the "
                             "one OUT is written with")
                      .arg(spokenList(names));
}

QString uf2FamilyTable()
{
    QString text = QStringLiteral("UF2 families, as the UF2 project lists them; --uf2-family "
                                  "takes a name or an alias\nin any case, or 0x and any ID:\n");
    // Names are padded on the right to 16 columns and IDs with zeros to 8 digits, so an ID of
    // 0xABC shows as 0x00000abc.
    for (const Uf2Family &family : uf2Families())
        text += QStringLiteral("  %1 0x%2  %3\n")
                        .arg(QLatin1String(family.name), -16)
                        .arg(family.id, 8, 16, QLatin1Char('0'))
                        .arg(QLatin1String(family.description));
    text += QStringLiteral("Aliases, as Raspberry Pi's tools name the RP2040 and RP2350 "
                           "families:\n");
    for (const Uf2Alias &alias : uf2Aliases())
        text += QStringLiteral("  %1 %2\n")
                        .arg(QLatin1String(alias.alias), -16)
                        .arg(uf2FamilyText(alias.id));
    return text;
}
