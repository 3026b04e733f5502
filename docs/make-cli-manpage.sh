#!/bin/sh
# Writes the quorvel-cli manual page from the program's own help texts: NAME and SYNOPSIS from
# the tool's help, one section per command from that command's description and options, then
# the hand-written sections of docs/quorvel-cli.man: DESCRIPTION before the commands, FORMATS,
# EXIT STATUS, EXAMPLES and the rest after them.
# The parser's own "Usage:" and "Arguments:" lines are left out.
# Usage: make-cli-manpage.sh QUORVEL-CLI SECTIONS.man OUTPUT.1
set -eu
cli=$1
sections=$2
output=$3

version=$("$cli" --version | sed 's/^quorvel-cli //')
date=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" '+%B %Y')

# Backslashes and hyphens as roff spells them, and lines that would read as requests escaped.
roff() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/"
}

# A command's help: its description as paragraphs, then each option as a tagged paragraph. An
# option's text loses its indent here, so a line of it that now starts with "." or "'" is
# escaped again, or troff would take it for a request.
command_section() {
    printf '.SH %s\n' "$(printf %s "$1" | tr a-z A-Z)"
    "$cli" "$1" --help | roff | awk '
        function text_line(line) { return line ~ /^[.\047]/ ? "\\&" line : line }
        /^Usage:/ { next }
        /^Options:$/ { part = "options"; next }
        /^Arguments:$/ { part = "arguments"; next }
        part == "arguments" { next }
        part == "options" && /^  \\?-/ {
            line = $0; sub(/^  +/, "", line)
            split(line, pieces, /  +/)
            tag = pieces[1]; text = substr(line, length(tag) + 1); sub(/^ +/, "", text)
            printf ".TP\n.B %s\n%s\n", tag, text_line(text)
            next
        }
        part == "options" { line = $0; sub(/^ +/, "", line); print text_line(line); next }
        /^$/ { print ".PP"; next }
        { print }
    '
}

# The names the tool's help lists under a heading such as "Commands:".
listed() {
    "$cli" --help | awk -v heading="$1" '/^[A-Z][a-z ]*:$/ { on = $0 == heading; next }
        on && /^  [a-z]/ { print $1 }'
}

{
    printf '.TH QUORVEL\\-CLI 1 "%s" "quorvel\\-cli %s" "User Commands"\n' "$date" "$version"
    printf '.SH NAME\nquorvel\\-cli \\- merge firmware images into one flash image\n'
    printf '.SH SYNOPSIS\n.nf\n'
    # Every usage line and its continuations, without the 7 columns of "Usage: " or "  or:  ".
    "$cli" --help | awk '/^$/ { exit } { print substr($0, 8) }' | roff
    printf '.fi\n'
    # The first hand-written section, the description, goes before the commands.
    awk '/^\.SH / { n++ } n == 1' "$sections"
    for command in $(listed 'Commands:'); do
        [ "$command" = help ] || command_section "$command"
    done
    awk '/^\.SH / { n++ } n > 1' "$sections"
} >"$output"
