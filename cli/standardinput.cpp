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
        if (got == 0)
            return to.flush();
        if (to.write(buffer.constData(), got) != got)
            return false;
    }
}

} // namespace

StandardInput::StandardInput() = default;

StandardInput::~StandardInput() = default;

QString StandardInput::copy(QString *problem)
{
    if (file) {
        *problem = QStringLiteral("-: standard input can be only one of the inputs");
        return QString();
    }
    if (isTerminal(fileno(stdin))) {
        *problem = QStringLiteral(
                "-: standard input is a terminal; pipe or redirect an image into it");
        return QString();
    }
    file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                            + QStringLiteral("/quorvel-stdin.XXXXXX"));
    QFile input;
    if (!file->open() || !input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !copyAll(input, *file)) {
        *problem = QStringLiteral("-: standard input cannot be read or copied: ")
                + file->errorString();
        return QString();
    }
    return file->fileName();
}
