#include "formats/sparseimage.h"

#include <cstring>

bool SparseImage::add(quint64 address, const char *data, qint64 length)
{
    if (length == 0)
        return true;
    const quint64 end = address + quint64(length);
    auto next = runs.lowerBound(address);
    if (next != runs.end() && next.key() < end)
        return false;
    if (next != runs.begin()) {
        auto previous = std::prev(next);
        const quint64 previousEnd = previous.key() + quint64(previous.value().size());
        if (previousEnd > address)
            return false;
        if (previousEnd == address) {
            // Records usually follow each other; growing the run keeps the map small.
            previous.value().append(data, int(length));
            return true;
        }
    }
    runs.insert(address, QByteArray(data, int(length)));
    return true;
}

void SparseImage::read(qint64 offset, char *data, qint64 length) const
{
    std::memset(data, 0xFF, size_t(length));
    const quint64 from = lowest() + quint64(offset);
    const quint64 to = from + quint64(length);
    auto run = runs.upperBound(from);
    if (run != runs.begin())
        --run;
    for (; run != runs.end() && run.key() < to; ++run) {
        const quint64 runEnd = run.key() + quint64(run.value().size());
        const quint64 start = qMax(from, run.key());
        const quint64 stop = qMin(to, runEnd);
        if (start < stop)
            std::memcpy(data + (start - from), run.value().constData() + (start - run.key()),
                        size_t(stop - start));
    }
}

qint64 SparseImage::dataBytes() const
{
    qint64 bytes = 0;
    for (const QByteArray &run : runs)
        bytes += run.size();
    return bytes;
}

QVector<QPair<quint64, quint64>> SparseImage::holes() const
{
    QVector<QPair<quint64, quint64>> gaps;
    for (auto run = runs.cbegin(); run != runs.cend(); ++run) {
        const auto next = std::next(run);
        const quint64 end = run.key() + quint64(run.value().size());
        if (next != runs.cend() && next.key() > end)
            gaps.append({ end, next.key() });
    }
    return gaps;
}

std::shared_ptr<SparseImage> SparseImage::keeping(const QVector<QPair<quint64, quint64>> &keep) const
{
    auto kept = std::make_shared<SparseImage>();
    for (auto run = runs.cbegin(); run != runs.cend(); ++run) {
        const quint64 end = run.key() + quint64(run.value().size());
        for (const auto &[from, to] : keep) {
            const quint64 start = qMax(from, run.key());
            const quint64 stop = qMin(to, end);
            if (start < stop)
                kept->add(start, run.value().constData() + (start - run.key()), qint64(stop - start));
        }
    }
    return kept;
}
