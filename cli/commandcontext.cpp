#include "cli/commandcontext.h"

CommandContext::CommandContext(QStringList arguments, FILE *output, FILE *error)
    : args(std::move(arguments))
    , outStream(output)
    , errStream(error)
{
}

int CommandContext::fail(int status, const QString &message)
{
    errStream << "quorvel-cli: " << message << Qt::endl;
    return status;
}

void CommandContext::warn(const QString &message)
{
    given.append(message);
    errStream << "quorvel-cli: warning: " << message << Qt::endl;
}
