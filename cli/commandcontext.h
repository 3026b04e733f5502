#ifndef COMMANDCONTEXT_H
#define COMMANDCONTEXT_H

#include "cli/standardinput.h"
#include "io/textoutput.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>

// Exit status of every command, as build scripts test it.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitInterrupted = 130 };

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

private:
    QStringList args;
    TextOutput outDevice;
    TextOutput errDevice;
    QTextStream outStream;
    QTextStream errStream;
    StandardInput input;
    QStringList given;
};

#endif
