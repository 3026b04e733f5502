/*
 * Builds the project's Debian packages, then holds them and the documents around them to what the
 * program and the build really say. initTestCase() runs the build and records what each package
 * contains; contents() compares that record, while controlFields() asks dpkg-deb about the same
 * .deb files. The remaining tests take the program's own --help text, or the version macro of the
 * build, as the reference for the manual page, the README, the metainfo and the bash completion
 * script. If the build step fails, Qt Test skips the tests that follow it.
 */
#include "clirunner.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace TestSupport;

namespace {

// The long options a text names: "--pad-to", "--format", ...
QSet<QString> longOptionsIn(const QString &text)
{
    // A set, so that an option named several times counts once and two texts can be compared
    // whatever order they use.
    QSet<QString> options;
    // The lookbehind refuses two hyphens that follow a word character or another hyphen, so "a--b"
    // and a ruled line of hyphens give nothing. The match keeps its hyphens: "[--pad-to SIZE]"
    // gives "--pad-to".
    QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(?<![\\w-])--[a-z][a-z-]+")).globalMatch(text);
    while (it.hasNext())
        options.insert(it.next().captured());
    return options;
}

// Only standard output comes back and the exit status is dropped. A caller that must know it got
// real help text has to look for a known option in it.
QString helpOf(const QStringList &arguments)
{
    return QString::fromUtf8(runCli(arguments).out);
}

} // namespace

// Qt Test pairs a slot with its "_data" slot by name and runs it once for each row. Both have to
// stay private slots, or the runner no longer finds them.
class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contents_data();
    void contents();
    void controlFields_data();
    void controlFields();
    void manPageFollowsTheHelp();
    void documentsNameTheVersion_data();
    void documentsNameTheVersion();
    void completion_data();
    void completion();
    void completionFollowsTheHelp_data();
    void completionFollowsTheHelp();

private:
    // Keyed by package name; the values are absolute paths such as "/usr/bin/quorvel", in the
    // order dpkg-deb lists them. initTestCase() fills it once, and contents() works on a copy.
    QMap<QString, QStringList> files; // of each package
};

namespace {

// The macros are joined to the literal at compile time, so only the package name is filled in at
// run time. The result has to equal the name the packaging step gives its file, or initTestCase()
// stops at its existence check.
QString packageFile(const QString &package)
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/%1_" QUORVEL_VERSION "_amd64.deb").arg(package);
}

} // namespace

void PackageTest::initTestCase()
{
    // The build comes first because later tests open files from the build directory; a leftover
    // from an earlier build would otherwise be judged in place of the current one.
    const Run build = runProgram(QStringLiteral("cmake"),
                                 { "--build", QUORVEL_BINARY_DIR, "--target", "package" });
    // Build errors stand at the end of the output, so the last 2000 bytes are shown; a shorter
    // output is shown whole.
    QVERIFY2(build.status == 0, build.out.right(2000).constData());
    for (const char *package : { "quorvel-cli", "quorvel" }) {
        const QString file = packageFile(QString::fromLatin1(package));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const Run list = runProgram(QStringLiteral("dpkg-deb"), { "--contents", file });
        QCOMPARE(list.status, 0);
        // dpkg-deb lists entries as tar does, with the path last: "-rwxr-xr-x root/root ...
        // ./usr/bin/quorvel". Cutting one character past the start of "./" leaves
        // "/usr/bin/quorvel". Folders end in "/" and are passed over, as is the empty piece after
        // the final newline.
        for (const QByteArray &line : list.out.split('\n')) {
            if (!line.isEmpty() && !line.endsWith('/'))
                files[QString::fromLatin1(package)].append(QString::fromUtf8(line.mid(line.indexOf("./") + 1)));
        }
    }
}

void PackageTest::contents_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("expected");
    // The expected paths have to be written in sorted order, because contents() sorts only the
    // list it takes from the package.
    QTest::newRow("quorvel-cli") << "quorvel-cli"
                                 << QStringList { "/usr/bin/quorvel-cli", "/usr/share/bash-completion/completions/quorvel-cli",
                                                  "/usr/share/doc/quorvel-cli/changelog.gz", "/usr/share/doc/quorvel-cli/copyright",
                                                  "/usr/share/man/man1/quorvel-cli.1.gz" };
    QTest::newRow("quorvel") << "quorvel"
                             << QStringList { "/usr/bin/quorvel", "/usr/share/applications/io.github.quorvel.Quorvel.desktop",
                                              "/usr/share/doc/quorvel/changelog.gz", "/usr/share/doc/quorvel/copyright",
                                              "/usr/share/icons/hicolor/scalable/apps/quorvel.svg",
                                              "/usr/share/man/man1/quorvel.1.gz",
                                              "/usr/share/metainfo/io.github.quorvel.Quorvel.metainfo.xml" };
}

void PackageTest::contents()
{
    QFETCH(QString, package);
    QFETCH(QStringList, expected);
    // A package with no entry in the map gives an empty list, which then fails the comparison. The
    // sort works on this copy and leaves the member as it was.
    QStringList held = files.value(package);
    held.sort();
    QCOMPARE(held, expected); // and nothing else
}

void PackageTest::controlFields_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern"); // "!" first: must not match
    for (const char *package : { "quorvel-cli", "quorvel" }) {
        const QString name = QString::fromLatin1(package);
        const auto row = [&name](const char *what) { return qPrintable(name + ": " + what); };
        QTest::newRow(row("Package")) << name << "Package" << "^" + name + "$";
        QTest::newRow(row("Version")) << name << "Version" << "^" QUORVEL_VERSION "$";
        QTest::newRow(row("Architecture")) << name << "Architecture" << "^amd64$";
        QTest::newRow(row("Section")) << name << "Section" << "^electronics$";
        QTest::newRow(row("Priority")) << name << "Priority" << "^optional$";
        // Asks for the form "Name <user@host>": some text, a blank, then an address with exactly
        // one "@" between the angle brackets.
        QTest::newRow(row("Maintainer")) << name << "Maintainer" << "^[^<]+ <[^@>]+@[^>]+>$";
        QTest::newRow(row("Homepage")) << name << "Homepage" << "^https://";
        // The pattern is not anchored, so the library may stand anywhere in the list of
        // dependencies, but it must carry a minimum version, as in "libisal2 (>= 2.30)".
        QTest::newRow(row("Depends: ISA-L")) << name << "Depends" << "libisal2 \\(>= [0-9.]+\\)";
        QTest::newRow(row("Description")) << name << "Description"
                                          << "^merge firmware images into one flash image \\(.*Intel HEX.*ELF";
    }
    // The command line needs no desktop: only the libraries it links.
    QTest::newRow("quorvel-cli: no Qt GUI") << "quorvel-cli" << "Depends" << "!libqt5gui|libqt5widgets|fonts-";
    // "<<" means strictly earlier in Debian's version order. Breaks and Replaces go together: with
    // both, dpkg lets this package take over files that an older quorvel package owns.
    QTest::newRow("quorvel-cli: Replaces") << "quorvel-cli" << "Replaces" << "^quorvel \\(<< 1\\.1\\.0\\)$";
    QTest::newRow("quorvel-cli: Breaks") << "quorvel-cli" << "Breaks" << "^quorvel \\(<< 1\\.1\\.0\\)$";
    // "(^|, )" ties the name to the start of an entry in the list. The "=" asks for exactly this
    // version, so the two packages are installed and upgraded as a pair.
    QTest::newRow("quorvel: Depends on quorvel-cli") << "quorvel" << "Depends" << "(^|, )quorvel-cli \\(= " QUORVEL_VERSION "\\)";
    QTest::newRow("quorvel: Depends: Qt") << "quorvel" << "Depends" << "libqt5widgets5 \\(>= [0-9.]+\\)";
    // The closing "(,|$)" leaves no room for a version after the name: the font is wanted in
    // whatever version there is.
    QTest::newRow("quorvel: Depends: font") << "quorvel" << "Depends" << "(^|, )fonts-wqy-microhei(,|$)";
    // Qt's catalogues only translate its dialogs' buttons: recommended, not needed.
    QTest::newRow("quorvel: Recommends Qt's catalogues") << "quorvel" << "Recommends" << "^qttranslations5-l10n$";
    QTest::newRow("quorvel: Depends: no catalogues") << "quorvel" << "Depends" << "!qttranslations";
}

void PackageTest::controlFields()
{
    QFETCH(QString, package);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    // Asked for a single field, dpkg-deb prints its value without the field's name, which is why
    // the patterns can begin at "^".
    const Run run = runProgram(QStringLiteral("dpkg-deb"), { "--field", packageFile(package), field });
    QCOMPARE(run.status, 0);
    const QString value = QString::fromUtf8(run.out).trimmed();
    // The "!" is taken off before the pattern is compiled and turns round the result of the whole
    // expression. In "!libqt5gui|libqt5widgets|fonts-" it therefore forbids all three
    // alternatives, not just the first.
    const bool negated = pattern.startsWith(QLatin1Char('!'));
    // A Description spans several lines; with this option ".*" runs across their ends, so "Intel
    // HEX" and "ELF" may stand on different lines.
    const QRegularExpression expression(negated ? pattern.mid(1) : pattern,
                                        QRegularExpression::DotMatchesEverythingOption);
    // Both kinds of row share this test. A match passes a plain row (true != false) and fails a
    // negated one (true != true); an empty value passes a negated row.
    QVERIFY2(expression.match(value).hasMatch() != negated, qPrintable(value));
}

// The options of the general help and of the five commands are joined into one set, and the page
// has to name exactly that set. An option missing from the page fails, and so does one the page
// names but no help text does.
void PackageTest::manPageFollowsTheHelp()
{
    QSet<QString> help;
    for (const QStringList &arguments : { QStringList { "--help" }, QStringList { "merge", "--help" },
                                          QStringList { "verify", "--help" }, QStringList { "crc", "--help" },
                                          QStringList { "info", "--help" }, QStringList { "diff", "--help" } })
        help += longOptionsIn(helpOf(arguments));
    // Proves that real help text was read. If the program printed nothing, the set would be empty
    // and the comparison below would say little.
    QVERIFY(help.contains(QStringLiteral("--flash-size")));

    QFile page(QStringLiteral(QUORVEL_BINARY_DIR "/docs/quorvel-cli.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // roff spells a hyphen in an option as "\-".
    const QString text = QString::fromUtf8(page.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
    QCOMPARE(longOptionsIn(text), help);
    // Qt's command line parser can add --help-all by itself. The comparison of sets would accept
    // it if the help listed it too, so it is refused here separately.
    QVERIFY(!text.contains(QLatin1String("--help-all")));
    // A build path in the page would make its text depend on the machine that built the package.
    QVERIFY(!text.contains(QLatin1String(QUORVEL_BINARY_DIR)));
    // The parser's own lines stay out; the page has the sections a reader looks for.
    QVERIFY(!text.contains(QLatin1String("Usage:")));
    QVERIFY(!text.contains(QLatin1String("Arguments:")));
    QStringList sections;
    // A text line that starts with "." or "'" would be taken for a request and vanish.
    const QRegularExpression request(QStringLiteral("^\\.(SH|TH|TP|PP|B|BR|RB|IR|RI|nf|fi)( |$)"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QVERIFY2(!line.startsWith(QLatin1Char('\'')), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1Char('.')) || request.match(line).hasMatch(), qPrintable(line));
        if (line.startsWith(QLatin1String(".SH ")))
            sections.append(line.mid(4));
    }
    // The lists are compared in order, so moving a section in the page fails as surely as dropping
    // one.
    QCOMPARE(sections, QStringList({ "NAME", "SYNOPSIS", "DESCRIPTION", "MERGE", "VERIFY", "CRC", "INFO", "DIFF",
                                     "NUMBERS AND SIZES", "FORMATS", "WARNINGS", "FLASH LAYOUTS", "CHECKSUMS",
                                     "OUTPUT FILES",
                                     "LISTING", "EXIT STATUS", "EXAMPLES", "SEE ALSO" }));
    // The blank before the section number is how roff source writes a cross reference, as in ".BR
    // objcopy (1)"; the raw source is searched here, not the formatted page.
    for (const char *page : { "srec_cat (1)", "objcopy (1)", "quorvel (1)" })
        QVERIFY2(text.contains(QLatin1String(page)), page);
}

void PackageTest::documentsNameTheVersion_data()
{
    QTest::addColumn<QString>("file"); // in the source tree
    QTest::addColumn<QString>("pattern"); // its first group is a version
    QTest::addColumn<bool>("every"); // every match names the version, or only the first
    // "^" relies on the multi-line option set in the test, since this line need not be the first
    // of the page. The first quoted argument is passed over, whatever it holds.
    QTest::newRow("the window's manual page") << "docs/quorvel.1" << "^\\.TH QUORVEL 1 \"[^\"]*\" \"Quorvel ([^\"]+)\"" << true;
    // The optional "-cli" does not capture, so group 1 stays the version for both packages:
    // "quorvel-cli_1.1.0_amd64.deb" gives "1.1.0".
    QTest::newRow("the README's packages") << "README.md" << "quorvel(?:-cli)?_([0-9.]+)_amd64\\.deb" << true;
    // Older releases keep their own versions in this file, so only the first entry is compared. A
    // new release therefore has to be added above the others.
    QTest::newRow("the newest release of the metainfo")
            << "window/io.github.quorvel.Quorvel.metainfo.xml" << "<release version=\"([^\"]+)\"" << false;
}

// The version is set once, in the build; a text that names the current one follows it.
void PackageTest::documentsNameTheVersion()
{
    QFETCH(QString, file);
    QFETCH(QString, pattern);
    QFETCH(bool, every);
    QFile source(QStringLiteral(QUORVEL_SOURCE_DIR "/") + file);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    QRegularExpressionMatchIterator it =
            QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    // Without this check a pattern that no longer matches its document would leave the loop
    // unentered and the test would pass with nothing compared.
    QVERIFY2(it.hasNext(), qPrintable(pattern));
    while (it.hasNext()) {
        QCOMPARE(it.next().captured(1), QStringLiteral(QUORVEL_VERSION));
        if (!every)
            break;
    }
}

// A new command needs a row here and also its --help call in manPageFollowsTheHelp().
void PackageTest::completionFollowsTheHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("merge") << "merge";
    QTest::newRow("verify") << "verify";
    QTest::newRow("crc") << "crc";
    QTest::newRow("info") << "info";
    QTest::newRow("diff") << "diff";
}

void PackageTest::completionFollowsTheHelp()
{
    QFETCH(QString, command);
    QFile script(QStringLiteral(QUORVEL_SOURCE_DIR "/cli/quorvel-cli.bash"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    // Finds the branch of the script's case statement that sets the options of this command. One
    // other name may share the branch on either side: for "info", the line "crc | info)
    // options='--format'" matches and gives "--format".
    const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("\\b(?:\\w+ \\| )?") + command + QStringLiteral("(?: \\| \\w+)?\\) options='([^']*)'"))
                    .match(text);
    QVERIFY2(line.hasMatch(), qPrintable(command));
    // The formats' own options are read from 'help formats', as the script reads them.
    QSet<QString> offered = longOptionsIn(line.captured(1));
    // Takes lines indented by exactly two blanks whose option is followed by a blank, so that
    // options mentioned inside running text are not picked up.
    QRegularExpressionMatchIterator formatOptions = QRegularExpression(QStringLiteral("^  (--[a-z0-9-]+) "),
                                                                       QRegularExpression::MultilineOption)
                                                            .globalMatch(helpOf({ "help", "formats" }));
    while (formatOptions.hasNext())
        offered.insert(formatOptions.next().captured(1));
    // The formats' options are added for each command alike, so the help of every command in the
    // rows has to list them as well.
    QCOMPARE(offered, longOptionsIn(helpOf({ command, "--help" })));
}

void PackageTest::completion_data()
{
    QTest::addColumn<QString>("line"); // what is typed, up to the cursor
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("withheld");
    // A blank at the end of the line means that a new, still empty word is being completed;
    // without it the last word is only half typed. "offered" need not be complete, as other words
    // may appear beside it.
    QTest::newRow("commands") << "quorvel-cli " << QStringList { "--help", "--version", "-h", "-v", "crc", "diff", "help", "info", "merge", "verify" } << QStringList {};
    QTest::newRow("short options") << "quorvel-cli merge -" << QStringList { "-h", "-o", "-q", "-v" } << QStringList {};
    QTest::newRow("every image file") << "quorvel-cli merge " << QStringList { "app.hex", "boot.elf", "fw.img" } << QStringList {};
    QTest::newRow("after a prefix") << "quorvel-cli merge hex:a" << QStringList { "hex:app.hex" } << QStringList {};
    QTest::newRow("after --format") << "quorvel-cli crc --format hex " << QStringList { "app.hex", "boot.elf", "fw.img" } << QStringList {};
    QTest::newRow("format words") << "quorvel-cli verify --format " << QStringList { "bin", "elf", "hex", "srec", "uf2" } << QStringList {};
    QTest::newRow("after a uf2 prefix") << "quorvel-cli merge uf2:a" << QStringList { "uf2:app.hex" } << QStringList {};
    QTest::newRow("formats merge writes") << "quorvel-cli merge a.bin --format "
                                          << QStringList { "bin", "hex", "srec", "uf2" } << QStringList { "elf" };
    QTest::newRow("UF2 families") << "quorvel-cli merge a.bin --uf2-family RP2" << QStringList { "RP2040", "RP2350_ARM_S" } << QStringList {};
    // The typed case does not matter, but the answer comes in the name's own spelling. "rp2350_a"
    // leaves out RP2350_RISCV, which differs after the underscore.
    QTest::newRow("UF2 families in any case") << "quorvel-cli merge a.bin --uf2-family rp2350_a" << QStringList { "RP2350_ARM_NS", "RP2350_ARM_S" } << QStringList { "RP2040", "RP2350_RISCV" };
    QTest::newRow("UF2 aliases") << "quorvel-cli info --uf2-family RP2350-A" << QStringList { "rp2350-arm-ns", "rp2350-arm-s" } << QStringList { "RP2350_ARM_S", "rp2350-riscv" };
    // Without regard to case, "rp2040" fits both the name and its alias; only the name is offered,
    // so one family does not appear as two.
    QTest::newRow("a name and its alias once") << "quorvel-cli crc --uf2-family rp2040" << QStringList { "RP2040" } << QStringList { "rp2040" };
    // "crc32" is shorter than what is typed, so it is no longer a candidate.
    QTest::newRow("checksums in any case") << "quorvel-cli crc a.bin --algorithm CRC32-S" << QStringList { "crc32-stm32" } << QStringList { "crc32" };
    QTest::newRow("--checksum in any case") << "quorvel-cli merge a.bin --checksum CRC16-X" << QStringList { "crc16-xmodem:" } << QStringList {};
    QTest::newRow("the formats of the table, not of its rules") << "quorvel-cli info --format "
                                                                << QStringList { "ti-txt", "vmem" } << QStringList { "ti-txt:", "vmem:", "--vmem-width" };
    QTest::newRow("a format's own option") << "quorvel-cli diff --vm" << QStringList { "--vmem-width" } << QStringList {};
    QTest::newRow("its choices") << "quorvel-cli merge a.bin --vmem-width " << QStringList { "8", "16", "32" } << QStringList { "a.bin" };
    QTest::newRow("word swaps") << "quorvel-cli verify --byte-swap " << QStringList { "2", "4", "8" } << QStringList {};
}

void PackageTest::completion()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, withheld);
    const QString library = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(library))
        QSKIP("bash-completion is not installed");
    QTemporaryDir dir;
    for (const char *name : { "app.hex", "boot.elf", "fw.img" })
        QVERIFY(writeFile(dir.filePath(QString::fromLatin1(name)), "x"));
    // Sets the variables bash sets for a completion, calls the function and prints its answer.
    // The completion asks the program on the PATH for its formats.
    const QString script = QStringLiteral(
            "source %1; source %2; cd %3; PATH=%4:$PATH\n"
            "COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}; COMP_WORDS=($1)\n"
            "[[ $1 == *' ' ]] && COMP_WORDS+=('')\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            "_quorvel_cli; printf '%s\\n' \"${COMPREPLY[@]}\"\n")
            .arg(library, QStringLiteral(QUORVEL_SOURCE_DIR "/cli/quorvel-cli.bash"), dir.path(),
                 QStringLiteral(QUORVEL_BINARY_DIR));
    // With "bash -c" the first argument after the script becomes $0, so a "bash" is passed ahead
    // of the line to make the line $1. The script splits it at blanks: "quorvel-cli merge " gives
    // the words "quorvel-cli", "merge" and an added empty one, and COMP_CWORD is 2.
    const Run run = runProgram(QStringLiteral("bash"), { "-c", script, "bash", line });
    QCOMPARE(run.status, 0);
    // printf prints one empty line when there are no completions; skipping empty parts keeps it
    // from counting as a word.
    QStringList words = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    words.sort();
    for (const QString &word : offered)
        QVERIFY2(words.contains(word), qPrintable(words.join(QLatin1Char(' '))));
    for (const QString &word : withheld)
        QVERIFY2(!words.contains(word), qPrintable(words.join(QLatin1Char(' '))));
    // A lone hyphen begins short and long options alike, so the long ones have to be offered too.
    if (line.endsWith(QLatin1Char('-')))
        QVERIFY(words.contains(QStringLiteral("--output")));
}

// The GUI-less main creates no QGuiApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
