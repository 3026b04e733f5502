#include "merge/swappedinput.h"
#include "formats/sparseimage.h"
#include "merge/byteswap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

// A multiple of every word size --byte-swap takes.
constexpr qint64 CopyPiece = 1 << 20;

SwappedBack failed(const InputImage &input, SwapBackProblem problem, const ByteRange &run = {})
{
    return { input, problem, run };
}

bool cutsWord(const ByteRange &run, int wordBytes)
{
    return run.begin % wordBytes != 0 || run.end % wordBytes != 0;
}

SwappedBack swapFileBack(const InputImage &input, int wordBytes)
{
    const ByteRange whole { 0, input.size };
    if (cutsWord(whole, wordBytes))
        return failed(input, SwapBackProblem::CutsWord, whole);
    auto copy = std::make_shared<QTemporaryFile>(QDir::tempPath()
                                                 + QStringLiteral("/quorvel-swapped.XXXXXX"));
    QFile file(input.path);
    if (!copy->open() || !file.open(QIODevice::ReadOnly))
        return failed(input, SwapBackProblem::Unreadable);
    QByteArray piece(int(CopyPiece), Qt::Uninitialized);
    for (qint64 done = 0; done < input.size;) {
        const qint64 length = qMin(CopyPiece, input.size - done);
        if (file.read(piece.data(), length) != length)
            return failed(input, SwapBackProblem::Unreadable);
        swapWords(piece.data(), length, wordBytes);
        if (copy->write(piece.constData(), length) != length)
            return failed(input, SwapBackProblem::Unreadable);
        done += length;
    }
    if (!copy->flush())
        return failed(input, SwapBackProblem::Unreadable);
    SwappedBack swapped { input, SwapBackProblem::None, {} };
    swapped.input.label = input.shownPath();
    swapped.input.path = copy->fileName();
    swapped.input.copy = copy;
    return swapped;
}

SwappedBack swapDecodedBack(const InputImage &input, int wordBytes)
{
    const SparseImage &image = *input.decoded;
    auto swapped = std::make_shared<SparseImage>();
    SparseImage::Reader reader(image);
    for (const ByteRange &run : dataRanges(input)) {
        if (cutsWord(run, wordBytes))
            return failed(input, SwapBackProblem::CutsWord, run);
        QByteArray bytes(int(run.size()), Qt::Uninitialized);
        if (!reader.read(run.begin - qint64(image.lowest()), bytes.data(), run.size()))
            return failed(input, SwapBackProblem::Unreadable);
        swapWords(bytes.data(), bytes.size(), wordBytes);
        swapped->add(quint64(run.begin), bytes.constData(), bytes.size());
    }
    SwappedBack back { input, SwapBackProblem::None, {} };
    back.input.decoded = swapped;
    return back;
}

} // namespace

SwappedBack swapBack(const InputImage &input, int wordBytes)
{
    return input.decoded ? swapDecodedBack(input, wordBytes) : swapFileBack(input, wordBytes);
}
