#ifndef COMMANDS_H
#define COMMANDS_H

class CommandContext;

// The commands of quorvel-cli, each run with its context; each returns the exit status.
int runMerge(CommandContext &context);
int runVerify(CommandContext &context);
int runCrc(CommandContext &context);
int runInfo(CommandContext &context);
int runDiff(CommandContext &context);

#endif
