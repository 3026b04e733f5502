#ifndef UF2OUTPUT_H
#define UF2OUTPUT_H

#include "cli/commandcontext.h"

#include <QString>
#include <QVector>

#include <optional>

struct MergeRequest;
struct PlacedImages;

// Parses the value of --uf2-family; nothing after a usage error naming the closest listed names
// (or the forms that parse) has been printed for command.
std::optional<quint32> parseUf2FamilyOption(CommandContext &context, const QString &text,
                                            const QString &command);

enum class Uf2FamilyProblem {
    None,
    NoneCarried, // no --uf2-family, and no UF2 input names a family
    SeveralCarried // no --uf2-family, and the UF2 inputs name more than one
};

// The family a UF2 OUT is written with, or why there is none.
struct Uf2FamilyChoice
{
    std::optional<quint32> family;
    Uf2FamilyProblem problem = Uf2FamilyProblem::None;
    QVector<quint32> carried; // the families the UF2 inputs name, each once
};

// --uf2-family's, else the one family its UF2 inputs carry. Warns about a UF2 input of another
// family than the one chosen, which a bootloader would ignore.
Uf2FamilyChoice outputUf2Family(CommandContext &context, const MergeRequest &request,
                                const PlacedImages &placed);

// What the command line says of a choice without a family; empty for one with it.
QString uf2FamilyProblemText(const Uf2FamilyChoice &choice);

// The published family names and IDs, for 'help uf2'.
QString uf2FamilyTable();

#endif
