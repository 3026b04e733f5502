#ifndef CLIRUNNER_H
#define CLIRUNNER_H

#include "testsupport.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace TestSupport {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// What a run is given where its file size is not limited.
constexpr qint64 NoFileSizeLimit = -1;

// Waits up to milliseconds for process to end; true when it did. On Windows Qt learns of the end from a thread-pool
// callback, and Wine 8.0 can still run that callback after Qt has unregistered it and freed its
// notifier (an access violation in Qt's wfsoCallback now and then, under load). Waiting through
// the event loop lets the callback finish before the notifier goes; Windows itself waits for it.
inline bool waitForEnd(QProcess &process, int milliseconds)
{
#ifdef Q_OS_WIN
    if (process.state() == QProcess::NotRunning)
        return false;
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
#else
    return process.waitForFinished(milliseconds);
#endif
}

// Runs a program to its end; fileSizeLimit lowers its file-size limit (see FileSizeLimit, which
// only POSIX systems have).
inline Run runProgram(const QString &program, const QStringList &arguments,
                      qint64 fileSizeLimit = NoFileSizeLimit)
{
    QProcess process;
    {
#ifdef Q_OS_UNIX
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit != NoFileSizeLimit)
            limit.emplace(rlim_t(fileSizeLimit));
#else
        Q_UNUSED(fileSizeLimit);
#endif
        process.start(program, arguments);
        process.waitForStarted();
    }
    waitForEnd(process, 120000);
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return { exited ? process.exitCode() : -1, process.readAllStandardOutput(),
             process.readAllStandardError() };
}

inline Run runCli(const QStringList &arguments, qint64 fileSizeLimit = NoFileSizeLimit)
{
    return runProgram(QStringLiteral(QUORVEL_CLI), arguments, fileSizeLimit);
}

// Runs the command line with the file at inputFile as its standard input.
inline Run runCliWithInput(const QStringList &arguments, const QString &inputFile)
{
    QProcess process;
    process.setStandardInputFile(inputFile);
    process.start(QStringLiteral(QUORVEL_CLI), arguments);
    waitForEnd(process, 60000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             process.readAllStandardOutput(), process.readAllStandardError() };
}

} // namespace TestSupport

#endif
