/*
 * Spools standard input into a temporary file once and hands out its path. The file object is made
 * before the copying starts, so a further call is refused even when the first copy failed.
 */
#include "cli/standardinput.h"
#include "io/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

namespace {

constexpr qint64 CopyPiece = 1 << 20;

bool copyAll(QFile &from, QFile &to)
{
    QByteArray buffer(int(CopyPiece), Qt::Uninitialized);
    for (;;) {
        const qint64 got = from.read(buffer.data(), CopyPiece);
        if (got < 0)
            return false;
        // The flush hands buffered bytes over before anyone opens the copy by its path.
        if (got == 0)
            return to.flush();
        if (to.write(buffer.constData(), got) != got)
            return false;
    }
}

} // namespace

StandardInput::StandardInput() = default;

// Defined here, where QTemporaryFile is complete, because the deleter of unique_ptr needs the
// whole type.
StandardInput::~StandardInput() = default;

QString StandardInput::copy(ReadProblem *problem)
{
    if (file) {
        *problem = readProblem(ReadProblemCode::StandardInputTaken);
        return QString();
    }
    if (isTerminal(fileno(stdin))) {
        *problem = readProblem(ReadProblemCode::StandardInputTerminal);
        return QString();
    }
    file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                            + QStringLiteral("/quorvel-stdin.XXXXXX"));
    QFile input;
    if (!file->open() || !input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !copyAll(input, *file)) {
        *problem = readProblem(ReadProblemCode::StandardInputUncopied, { file->errorString() });
        return QString();
    }
    return file->fileName();
}
