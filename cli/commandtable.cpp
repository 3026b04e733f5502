#include "cli/commandtable.h"
#include "io/closestname.h"
#include "cli/checksumoption.h"
#include "cli/commandcontext.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/formathelp.h"
#include "cli/layoutwords.h"
#include "cli/uf2output.h"

#include <QVector>

namespace {

// One command of quorvel-cli: its name, what follows "quorvel-cli" in the usage lines (a line
// break where they go on, under the first argument), what the tool's help says of it, and what
// runs it. In the texts, FORMATS stands for the formats read and OUTFORMATS for those written,
// as "bin|hex|...", and FORMATOPTIONS for the formats' own options ([FORMATOPTIONS] for them
// each in brackets).
struct Command
{
    const char *name;
    const char *synopsis;
    const char *summary;
    int (*run)(CommandContext &context);
};

// A text that "quorvel-cli help NAME" prints, for what no single command owns.
struct HelpTopic
{
    const char *name;
    const char *summary;
    QString (*text)();
};

int runHelp(CommandContext &context);

const QVector<Command> Commands = {
    { "merge", "merge FIRST [IMAGE[@OFFSET] ...] -o OUT [options]",
      "merge images; gaps are 0xFF (--fill BYTE), the header block at 372\n"
      "is stamped;\n"
      "options: -o OUT, --format OUTFORMATS, --base ADDRESS,\n"
      "--pad-to SIZE, --flash-size SIZE, --listing PATH|-, --quiet,\n"
      "--no-header, --start ADDRESS, --crop LO..HI, --exclude LO..HI,\n"
      "--sparse, --json, --layout FILE, --check,\n"
      "--overlap error|identical|replace, --checksum ALGO:LO..HI@ADDR[,be],\n"
      "--force-checksum, --fill BYTE, --uf2-family NAME|0xID,\n"
      "--byte-swap 2|4|8, --align N, --record-bytes N,\n"
      "--srec-address 16|24|32, --eol lf|crlf, FORMATOPTIONS",
      runMerge },
    { "verify",
      "verify IMAGE [--format FORMATS] [--uf2-family NAME|0xID]\n"
      "[--readback] [--checksum ALGO:LO..HI@ADDR[,be] ...] [--fill BYTE] [--json]\n"
      "[--byte-swap 2|4|8] [FORMATOPTIONS]",
      "check the length and CRC fields of a merged image or a flash\n"
      "readback (--readback), and stored checksums (--checksum); --json",
      runVerify },
    { "crc",
      "crc FILE [--format FORMATS] [--uf2-family NAME|0xID]\n"
      "[--algorithm ALGO] [--range LO..HI] [--byte-swap 2|4|8] [FORMATOPTIONS]",
      "print the CRC-32 of a file as the header block stores it, or\n"
      "another checksum (--algorithm) of it or of a range (--range)",
      runCrc },
    { "info",
      "info FILE... [--format FORMATS] [--uf2-family NAME|0xID] [--json]\n"
      "[--byte-swap 2|4|8] [FORMATOPTIONS]",
      "print each file's format, regions, holes, start address, header block\n"
      "and CRCs; --json",
      runInfo },
    { "diff",
      "diff A B [--format FORMATS] [--uf2-family NAME|0xID]\n"
      "[--fill BYTE] [--ignore-header] [--base ADDRESS] [--json]\n"
      "[--byte-swap 2|4|8] [FORMATOPTIONS]",
      "compare two images address by address, whatever their formats;\n"
      "exit 0 equal, 1 different",
      runDiff },
    { "help", "help [COMMAND|TOPIC]", "show the help of a command, or a help topic", runHelp },
};

const QVector<HelpTopic> Topics = {
    { "formats", "the formats read and written, the extensions that name them and\n"
                 "their own options",
      formatTable },
    { "layouts", "the layout files of merge --layout: regions, ESP-IDF's table", layoutHelp },
    { "checksums", "the checksum algorithms of --checksum and crc --algorithm", checksumTable },
    { "uf2", "the UF2 family names and IDs that --uf2-family takes", uf2FamilyTable },
};

QString withFormats(const char *text)
{
    return QString::fromLatin1(text)
            .replace(QLatin1String("[FORMATOPTIONS]"), formatOptionSynopsis(true))
            .replace(QLatin1String("FORMATOPTIONS"), formatOptionSynopsis())
            .replace(QLatin1String("OUTFORMATS"), formatAlternatives(true))
            .replace(QLatin1String("FORMATS"), formatAlternatives(false));
}

// A usage line after "quorvel-cli ", its continuations under the command's first argument.
QString usageLine(const Command &command)
{
    const QString indent(7 + int(qstrlen("quorvel-cli ")) + int(qstrlen(command.name)) + 1,
                         QLatin1Char(' '));
    return withFormats(command.synopsis).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
}

// The tool's help: the usage lines, what it does, then every command, topic and option.
QString toolHelp()
{
    QString text;
    for (const Command &command : Commands)
        text += (text.isEmpty() ? QStringLiteral("Usage: quorvel-cli ")
                                : QStringLiteral("  or:  quorvel-cli "))
                + usageLine(command) + QLatin1Char('\n');
    text += QStringLiteral("  or:  quorvel-cli [COMMAND] --help | --version\n")
            + QLatin1Char('\n')
            + wrappedText(QStringLiteral("Merges firmware images into one flash image and checks "
                                         "merged images. Inputs may be a %1, told by their "
                                         "content or their name; '-' reads standard input.")
                                  .arg(formatTitles()))
            + QStringLiteral("\n\nCommands:\n");
    const auto entry = [&text](const char *name, const char *summary) {
        QString lines = withFormats(summary);
        lines.replace(QLatin1Char('\n'), QStringLiteral("\n                 "));
        text += QStringLiteral("  ") + QString::fromLatin1(name).leftJustified(14)
                + QLatin1Char(' ') + lines + QLatin1Char('\n');
    };
    for (const Command &command : Commands)
        entry(command.name, command.summary);
    if (!Topics.isEmpty())
        text += QStringLiteral("\nHelp topics:\n");
    for (const HelpTopic &topic : Topics)
        entry(topic.name, topic.summary);
    text += QStringLiteral(
            "\n"
            "Options:\n"
            "  -h, --help     show this help\n"
            "  -v, --version  show the version\n"
            "\n"
            "Run 'quorvel-cli <command> --help' or 'quorvel-cli help <command>' for the options\n"
            "of a command, and 'quorvel-cli help <topic>' for a topic.\n");
    return text;
}

const Command *commandNamed(const QString &name)
{
    for (const Command &command : Commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

const HelpTopic *topicNamed(const QString &name)
{
    for (const HelpTopic &topic : Topics) {
        if (name == QLatin1String(topic.name))
            return &topic;
    }
    return nullptr;
}

// " (did you mean merge?)" for the command, or with topics the help topic, closest to typed.
QString suggestionFor(const QString &typed, bool topics)
{
    QStringList names;
    for (const Command &command : Commands)
        names.append(QLatin1String(command.name));
    for (const HelpTopic &topic : Topics) {
        if (topics)
            names.append(QLatin1String(topic.name));
    }
    const QString closest = closestName(typed, names);
    return closest.isEmpty() ? QString() : QStringLiteral(" (did you mean %1?)").arg(closest);
}

// One line for a word that names nothing, and where to look.
int unknownWord(CommandContext &context, const QString &what, const QString &typed, bool topics)
{
    return context.fail(ExitUsage, QStringLiteral("%1 '%2'%3; see 'quorvel-cli --help'")
                                           .arg(what, typed, suggestionFor(typed, topics)));
}

// "help" is the tool's help, "help merge" is "merge --help", "help TOPIC" prints the topic.
// "help help" reaches here as "help --help", and is the tool's help too.
int runHelp(CommandContext &context)
{
    const QStringList &arguments = context.arguments();
    if (arguments.size() > 3)
        return context.fail(ExitUsage, QStringLiteral("help: give one command or topic"));
    const QString name = arguments.value(2);
    if (name.isEmpty() || name == QLatin1String("-h") || name == QLatin1String("--help")) {
        context.out() << toolHelp() << Qt::flush;
        return ExitOk;
    }
    if (const Command *command = commandNamed(name)) {
        CommandContext helpContext({ arguments[0], name, QStringLiteral("--help") });
        const int status = command->run(helpContext);
        return helpContext.outputLost() ? ExitBrokenPipe : status;
    }
    if (const HelpTopic *topic = topicNamed(name)) {
        context.out() << topic->text() << Qt::flush;
        return ExitOk;
    }
    return unknownWord(context, QStringLiteral("no command or help topic"), name, true);
}

// Runs what the arguments name: a command, the tool's help or version, or a refusal.
int runNamed(CommandContext &context)
{
    const QString name = context.arguments().value(1);
    if (const Command *command = commandNamed(name))
        return command->run(context);
    if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
        context.out() << toolHelp() << Qt::flush;
        return ExitOk;
    }
    if (name == QLatin1String("-v") || name == QLatin1String("--version"))
        return printVersion(context);
    // Options follow the command they belong to: "quorvel-cli -q merge" takes none before it.
    if (name.startsWith(QLatin1Char('-')))
        return context.fail(ExitUsage,
                            QStringLiteral("option '%1' before the command: options follow it, as "
                                           "in 'quorvel-cli merge ... %1'; see 'quorvel-cli --help'")
                                    .arg(name));
    if (!name.isEmpty())
        return unknownWord(context, QStringLiteral("unknown command"), name, false);
    context.err() << "quorvel-cli: no command given\n\n" << toolHelp() << Qt::flush;
    return ExitUsage;
}

} // namespace

int runCommandLine(const QStringList &arguments)
{
    CommandContext context(arguments);
    const int status = runNamed(context);
    return context.outputLost() ? ExitBrokenPipe : status;
}
