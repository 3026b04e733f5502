#ifndef COMMANDCONTEXT_H
#define COMMANDCONTEXT_H

#include "cli/standardinput.h"
#include "io/textoutput.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>

// Exit status of every command, as build scripts test it. ExitBrokenPipe is what a command
// returns when its output's reader has gone; the process then ends as if killed by SIGPIPE.
enum ExitStatus {
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2,
    ExitInterrupted = 130,
    ExitBrokenPipe = 141
};

// What one command runs with: its arguments (the command's name first), the streams it prints
// on, the warnings it gave so far and the one copy of standard input its inputs may share.
class CommandContext {
public:
    explicit CommandContext(QStringList arguments, FILE *output = stdout, FILE *error = stderr);

    const QStringList &arguments() const { return args; }
    QTextStream &out() { return outStream; }
    QTextStream &err() { return errStream; }
    StandardInput &standardInput() { return input; }

    // Prints "quorvel-cli: message" on the error stream and returns status.
    int fail(int status, const QString &message);
    // Prints "quorvel-cli: warning: message" on the error stream; --quiet does not silence it.
    void warn(const QString &message);
    // Every warning given so far, for a JSON report.
    const QStringList &warnings() const { return given; }
    // Flushes the output stream; true when what it printed was lost because its reader (a pipe
    // into head, say) has gone.
    bool outputLost();

private:
    FILE *output;
    QStringList args;
    TextOutput outDevice;
    TextOutput errDevice;
    QTextStream outStream;
    QTextStream errStream;
    StandardInput input;
    QStringList given;
};

#endif
