/*
 * Gathers start addresses per chunk so that chunks decoded apart can be joined in file order by
 * append, after which resolve names the file's start and a later one that differs.
 */
#include "formats/partstarts.h"

namespace {

std::optional<StatedStart> shifted(std::optional<StatedStart> start, quint32 lines)
{
    if (start)
        start->line += lines;
    return start;
}

} // namespace

void PartStarts::take(StartAddress address, quint32 line, bool ended)
{
    (ended ? tail : head) = StatedStart { address, line };
}

// The first end record closes the part that head belongs to, and head stays where it is, since an
// earlier chunk may have begun that part. Later ones close tail.
void PartStarts::endPart(bool ended)
{
    if (!ended)
        return;
    close(tail);
    tail.reset();
}

// Two differing addresses are enough: whatever address stands, at least one of them differs from
// it.
void PartStarts::close(const std::optional<StatedStart> &start)
{
    if (!start || closed.size() == 2)
        return;
    if (closed.isEmpty() || closed.first().address.linear() != start->address.linear())
        closed.append(*start);
}

void PartStarts::append(const PartStarts &next, quint32 lines, bool ended, bool nextEnded)
{
    if (!ended) {
        if (next.head)
            head = shifted(next.head, lines);
        for (const StatedStart &start : next.closed)
            close(shifted(start, lines));
        tail = shifted(next.tail, lines);
        return;
    }
    // The part this chunk ends in goes on into the next one.
    const std::optional<StatedStart> open = next.head ? shifted(next.head, lines) : tail;
    if (!nextEnded) {
        tail = open;
        return;
    }
    close(open);
    for (const StatedStart &start : next.closed)
        close(shifted(start, lines));
    tail = shifted(next.tail, lines);
}

FileStart PartStarts::resolve() const
{
    // Works on a copy, so more chunks can still be appended afterwards.
    PartStarts all = *this;
    all.close(tail); // the last part needs no end record of its own
    std::optional<StatedStart> standing = all.head;
    int later = 0;
    if (!standing && !all.closed.isEmpty())
        standing = all.closed[later++];
    FileStart file;
    if (!standing)
        return file;
    file.start = standing->address;
    for (; later < all.closed.size() && !file.other; ++later) {
        if (all.closed[later].address.linear() != standing->address.linear())
            file.other = all.closed[later];
    }
    return file;
}
