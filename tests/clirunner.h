#ifndef CLIRUNNER_H
#define CLIRUNNER_H

#include "testsupport.h"

#include <QProcess>
#include <QStringList>

#include <optional>

namespace TestSupport {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end; fileSizeLimit lowers its file-size limit (see FileSizeLimit).
inline Run runProgram(const QString &program, const QStringList &arguments,
                      rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QProcess process;
    {
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit != RLIM_INFINITY)
            limit.emplace(fileSizeLimit);
        process.start(program, arguments);
        process.waitForStarted();
    }
    process.waitForFinished(120000);
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return { exited ? process.exitCode() : -1, process.readAllStandardOutput(),
             process.readAllStandardError() };
}

inline Run runCli(const QStringList &arguments, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    return runProgram(QStringLiteral(QUORVEL_CLI), arguments, fileSizeLimit);
}

} // namespace TestSupport

#endif
