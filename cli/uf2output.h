#ifndef UF2OUTPUT_H
#define UF2OUTPUT_H

#include "cli/commandcontext.h"

#include <QString>

#include <optional>


// Parses the value of --uf2-family; nothing after a usage error naming the closest listed names
// (or the forms that parse) has been printed for command.
std::optional<quint32> parseUf2FamilyOption(CommandContext &context, const QString &text,
                                            const QString &command);

// The published family names and IDs, for 'help uf2'.
QString uf2FamilyTable();

#endif
