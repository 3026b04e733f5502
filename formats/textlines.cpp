#include "formats/textlines.h"
#include "formats/recorddecoder.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int BlockSize = 1 << 20;

} // namespace

bool TextLines::seek(qint64 position, int lineNumber)
{
    number = lineNumber - 1;
    const qint64 blockStart = file.pos() - filled;
    if (position >= blockStart && position <= blockStart + filled) {
        used = int(position - blockStart);
        return true;
    }
    // The block is read around the line: the runs of a file written in descending order are
    // read back in ascending order, each a little before the last.
    const qint64 from = qMax<qint64>(0, position - BlockSize / 2);
    used = filled = 0;
    if (!file.seek(from))
        return false;
    refill();
    if (readFailed || position > from + filled)
        return false;
    used = int(position - from);
    return true;
}

bool TextLines::refill()
{
    // What is left of the block moves to its front, and the rest is filled from the file. A
    // small file gets a block of its own size.
    if (block.isEmpty())
        block.resize(int(qBound<qint64>(4096, file.size() + 1, BlockSize)));
    const int left = filled - used;
    if (left == block.size()) { // a line longer than a block
        if (block.size() >= MostLineBytes) {
            lineTooLong = true;
            return false;
        }
        block.resize(qMin(block.size() * 2, MostLineBytes));
    }
    std::memmove(block.data(), block.constData() + used, size_t(left));
    used = 0;
    filled = left;
    const qint64 got = file.read(block.data() + filled, block.size() - filled);
    if (got < 0) {
        readFailed = true;
        readError = errno;
        return false;
    }
    filled += int(got);
    return got > 0;
}

bool TextLines::next(const char **line, int *length)
{
    for (;;) {
        const char *begin = block.constData() + used;
        const auto *end
                = static_cast<const char *>(std::memchr(begin, '\n', size_t(filled - used)));
        const bool last = !end && file.atEnd();
        if (end || (last && filled > used)) {
            const qint64 lineStart = position();
            const char *stop = end ? end : block.constData() + filled;
            used = int(stop - block.constData()) + (end ? 1 : 0);
            while (stop > begin && isLinePadding(stop[-1]))
                --stop;
            // Windows tools often start a text file with a UTF-8 byte-order mark.
            if (lineStart == 0 && stop - begin >= 3
                && std::memcmp(begin, Utf8ByteOrderMark, 3) == 0)
                begin += 3;
            start = lineStart;
            ++number;
            *line = begin;
            *length = int(stop - begin);
            return true;
        }
        if (last || !refill())
            return false;
    }
}
