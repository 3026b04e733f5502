#ifndef UF2OUTPUT_H
#define UF2OUTPUT_H

#include "cli/commandcontext.h"

#include <QString>

#include <optional>

struct MergeRequest;
struct PlacedImages;

// Parses the value of --uf2-family; after a usage error naming the closest listed names (or
// the forms that parse) has been printed for command, *known is false.
std::optional<quint32> parseUf2FamilyOption(CommandContext &context, const QString &text,
                                            const QString &command, bool *known);

// The family a UF2 OUT is written with: --uf2-family's, else the one family its UF2 inputs
// carry. Empty, with *problem saying why, when there is none or more than one. Warns about a
// UF2 input of another family than the one chosen, which a bootloader would ignore.
std::optional<quint32> outputUf2Family(CommandContext &context, const MergeRequest &request,
                                       const PlacedImages &placed, QString *problem);

// The published family names and IDs, for 'help uf2'.
QString uf2FamilyTable();

#endif
