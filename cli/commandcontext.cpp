/*
 * Sets up a command's UTF-8 output and error streams over the given FILE handles and prints its
 * failures and warnings, keeping the warnings for later.
 */
#include "cli/commandcontext.h"

#include "io/platform.h"

CommandContext::CommandContext(QStringList arguments, FILE *output, FILE *error)
    : output(output)
    , args(std::move(arguments))
    , outDevice(output)
    , errDevice(error)
    , outStream(&outDevice)
    , errStream(&errDevice)
{
    outStream.setCodec("UTF-8");
    errStream.setCodec("UTF-8");
}

int CommandContext::fail(int status, const QString &message)
{
    errStream << "quorvel-cli: " << message << Qt::endl;
    return status;
}

bool CommandContext::outputLost()
{
    // Buffered text has to reach the device first, or the status would not yet show a failed
    // write.
    outStream.flush();
    return outStream.status() == QTextStream::WriteFailed && isBrokenPipe(fileno(output));
}

void CommandContext::warn(const QString &message)
{
    given.append(message);
    errStream << "quorvel-cli: warning: " << message << Qt::endl;
}
