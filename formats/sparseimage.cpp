/*
 * Keeps a decoded file as a list of runs and turns a range of addresses back into bytes. Runs come
 * in through add() with their bytes or through adoptRuns() as an index into a text file, and the
 * lookups rely on them being ascending and apart. A Reader takes each range from the decoded copy
 * when the image has one, and otherwise goes run by run to memory, UF2 payloads or the text file's
 * records. keeping() and withRuns() change only the run list and the whole flag of a copy, so
 * position and skip still point into the same source.
 */
#include "formats/sparseimage.h"
#include "io/inputfile.h"
#include "formats/recordfilereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

SparseImage::SparseImage(ImageFormat format, const QString &path)
    : format(format), path(path), stamp(stampOf(path))
{
}

ReadProblem spanTooWide()
{
    return readProblem(ReadProblemCode::SpanTooWide, { QString::number(MaxDecodedSpan) });
}

bool SparseImage::add(quint64 address, const char *data, qint64 length)
{
    // A run of no bytes would make isEmpty() false for an image that holds nothing.
    if (length == 0)
        return true;
    const quint64 stop = address + quint64(length);
    // As the runs are apart, only the first run at or after address and the one before it can
    // overlap the new bytes. With a run 0x100..0x110, adding 8 bytes at 0x10C finds no next run,
    // but the previous end 0x110 lies above 0x10C, so it is refused.
    auto next = std::lower_bound(runs.begin(), runs.end(), address,
                                 [](const ImageRun &run, quint64 at) { return run.address < at; });
    if (next != runs.end() && next->address < stop)
        return false;
    if (next != runs.begin() && std::prev(next)->end() > address)
        return false;
    const quint64 position = quint64(bytes.size());
    bytes.append(data, int(length));
    // Sections usually follow each other; growing the run keeps the list short.
    if (next != runs.begin()) {
        ImageRun &previous = *std::prev(next);
        // Touching addresses are not enough, since a run has a single position: its bytes must
        // also lie end to end in the buffer. After 4 bytes at 0x100 and 4 at 0x200, bytes for
        // 0x104 land at position 8, not 4, and get a run of their own.
        if (previous.end() == address && previous.position + previous.length == position) {
            previous.length += quint32(length);
            return true;
        }
    }
    runs.insert(next, ImageRun { quint32(address), quint32(length), position, 0, 0 });
    return true;
}

void SparseImage::adoptRuns(std::vector<ImageRun> lineOrder)
{
    runs = std::move(lineOrder);
    std::sort(runs.begin(), runs.end(), [](const ImageRun &a, const ImageRun &b) {
        // The line breaks ties, so of two runs at one address the later in the file comes second.
        return a.address != b.address ? a.address < b.address : a.line < b.line;
    });
}

std::unique_ptr<RecordFileReader> SparseImage::openRecords() const
{
    // The runs hold file offsets and line numbers, which would point at other records in a changed
    // file.
    if (stampOf(path) != stamp)
        return nullptr;
    auto file = std::make_unique<RecordFileReader>(path, format);
    return file->open() ? std::move(file) : nullptr;
}

std::shared_ptr<SparseImage> SparseImage::withRuns(std::vector<ImageRun> kept) const
{
    auto copy = std::make_shared<SparseImage>(*this);
    copy->runs = std::move(kept);
    // The decoded copy still holds the bytes of runs left out here; a cleared flag makes
    // readCopy() paint them over with the fill.
    copy->whole = false;
    return copy;
}

bool SparseImage::readsRecords() const
{
    return !decodedCopy && format != ImageFormat::Elf && format != ImageFormat::Uf2;
}

void SparseImage::setCopy(std::shared_ptr<const DecodedCopy> copy)
{
    decodedCopy = std::move(copy);
    // Nothing here compares the copy with the runs: the caller vouches that they match.
    whole = decodedCopy != nullptr;
}

qint64 SparseImage::dataBytes() const
{
    qint64 total = 0;
    for (const ImageRun &run : runs)
        total += run.length;
    return total;
}

QVector<ByteRange> SparseImage::holes() const
{
    QVector<ByteRange> gaps;
    forEachHole([&gaps](const ByteRange &hole) { gaps.append(hole); });
    return gaps;
}

void SparseImage::forEachHole(const std::function<void(const ByteRange &hole)> &take) const
{
    // Starting at the second run covers an empty list too, and runs that touch give no hole.
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].address > runs[i - 1].end())
            take({ qint64(runs[i - 1].end()), qint64(runs[i].address) });
    }
}

std::shared_ptr<SparseImage> SparseImage::keeping(const QVector<ByteRange> &keep) const
{
    auto kept = std::make_shared<SparseImage>(*this);
    kept->runs.clear();
    kept->whole = false;
    for (const ImageRun &run : runs) {
        const ByteRange bytes { qint64(run.address), qint64(run.end()) };
        // The parts come out in the order of keep within each run, so keep must be ascending and
        // apart for the new runs to be so. A run at 0x100 cut to 0x108..0x110 keeps its position
        // and line and gains 8 in skip, because a text run can only be entered at the start of a
        // line.
        for (const ByteRange &range : keep) {
            const ByteRange part = bytes.intersected(range);
            if (!part.isEmpty())
                kept->runs.push_back({ quint32(part.begin), quint32(part.size()), run.position,
                                       run.line, run.skip + quint32(part.begin - bytes.begin) });
        }
    }
    return kept;
}

bool SparseImage::read(qint64 offset, char *data, qint64 length) const
{
    Reader reader(*this);
    return reader.read(offset, data, length);
}

SparseImage::Reader::Reader(const SparseImage &image, quint8 fill) : image(image), fill(fill) { }

SparseImage::Reader::~Reader() = default;

bool SparseImage::Reader::read(qint64 offset, char *data, qint64 length)
{
    // lowest() takes the first run, so an empty image must be answered before it is called.
    if (image.isEmpty()) {
        std::memset(data, fill, size_t(length));
        return true;
    }
    const quint64 from = image.lowest() + quint64(offset);
    const quint64 to = from + quint64(length);
    if (image.decodedCopy)
        return readCopy(from, to, data);
    // Filling first leaves holes and whatever lies past the last run as they should read; the runs
    // then overwrite their parts.
    std::memset(data, fill, size_t(length));
    const std::vector<ImageRun> &runs = image.runs;
    // The search goes by the end of a run, so one that starts before from but reaches past it is
    // found, and one that ends exactly at from is passed over.
    auto first = std::upper_bound(runs.begin(), runs.end(), from,
                                  [](quint64 at, const ImageRun &run) { return at < run.end(); });
    for (auto run = first; run != runs.end() && run->address < to; ++run) {
        const quint64 start = qMax(from, quint64(run->address));
        const quint64 stop = qMin(to, run->end());
        if (!readRun(size_t(run - runs.begin()), start, stop, data + (start - from)))
            return false;
    }
    return true;
}

int SparseImage::Reader::error() const
{
    return file ? file->error() : copyError;
}

// The copy holds the bytes in one piece: one read for the range, however many runs it holds.
bool SparseImage::Reader::readCopy(quint64 from, quint64 to, char *out)
{
    const DecodedCopy &copy = *image.decodedCopy;
    if (!blocks) {
        blocks = std::make_unique<InputFile>(copy.path);
        if (!blocks->open(QIODevice::ReadOnly)) {
            // errno is saved before the file object goes, as closing may change it. Without the
            // object, the next read tries to open the copy again.
            copyError = errno;
            blocks.reset();
            return false;
        }
    }
    // Both ends of the copy are clamped into the range. Reading 0xF0..0x110 from a copy that
    // starts at 0x100 gives 16 fill bytes, then 16 from the file; a copy wholly outside gives
    // begin == end and only fill.
    const quint64 begin = qBound(from, copy.address, to);
    const quint64 end = qBound(from, copy.address + quint64(copy.length), to);
    std::memset(out, fill, size_t(begin - from));
    std::memset(out + (end - from), fill, size_t(to - end));
    const qint64 length = qint64(end - begin);
    if (length > 0
        && (!blocks->seek(copy.at + qint64(begin - copy.address))
            || blocks->read(out + (begin - from), length) != length)) {
        copyError = errno;
        return false;
    }
    if (image.whole && copy.fill == fill)
        return true;
    // Bytes that a crop took away, and holes of another fill, lie in the copy too.
    quint64 next = from;
    const std::vector<ImageRun> &runs = image.runs;
    auto run = std::upper_bound(runs.begin(), runs.end(), from,
                                [](quint64 at, const ImageRun &run) { return at < run.end(); });
    for (; run != runs.end() && run->address < to; ++run) {
        if (run->address > next)
            std::memset(out + (next - from), fill, size_t(run->address - next));
        // next is the address up to which out is settled, so each stretch between it and the
        // following run is painted.
        next = qMax(next, run->end());
    }
    if (next < to)
        std::memset(out + (next - from), fill, size_t(to - next));
    return true;
}

bool SparseImage::Reader::readRun(size_t index, quint64 from, quint64 to, char *out)
{
    const ImageRun &run = image.runs[index];
    // Elf is also the format of a default-constructed image, which therefore reads from memory as
    // well.
    if (image.format == ImageFormat::Elf) {
        std::memcpy(out, image.bytes.constData() + run.position + run.skip + (from - run.address),
                    size_t(to - from));
        return true;
    }
    if (image.format == ImageFormat::Uf2)
        return readPayload(run, from, to, out);
    // Reads in address order continue where the last one stopped; anything else starts the
    // run's records again.
    if (!file || currentRun != index || next != from) {
        if (!file && !(file = image.openRecords()))
            return false;
        if (!file->seek(run.position, run.line))
            return false;
        currentRun = index;
        // What is pending belongs to the place before the seek and must not be handed out as this
        // run's bytes.
        pending = nullptr;
        pendingLength = 0;
        // The seek lands on the start of a line, so the bytes before from are read and dropped:
        // with skip 8 and from 4 past the run's address, 12 bytes.
        if (!takeRecordBytes(run.skip + (from - run.address), nullptr))
            return false;
        next = from;
    }
    if (!takeRecordBytes(to - from, out))
        return false;
    next = to;
    return true;
}

bool SparseImage::Reader::readPayload(const ImageRun &run, quint64 from, quint64 to, char *out)
{
    if (!blocks) {
        if (stampOf(image.path) != image.stamp)
            return false;
        blocks = std::make_unique<InputFile>(image.path);
        if (!blocks->open(QIODevice::ReadOnly))
            return false;
    }
    // A run's payload is one stretch of the file, so one seek and one read serve any part of it.
    const qint64 length = qint64(to - from);
    return blocks->seek(qint64(run.position + run.skip + (from - run.address)))
            && blocks->read(out, length) == length;
}

// Takes the next count data bytes of the file's records, into out unless it is null.
bool SparseImage::Reader::takeRecordBytes(quint64 count, char *out)
{
    for (quint64 done = 0; done < count;) {
        if (pendingLength == 0 && !file->nextData(&pending, &pendingLength))
            return false;
        // A record may hold more than is wanted; its rest stays pending for the next call. Taking
        // 20 bytes from records of 16 uses one whole and 4 of the second, leaving 12.
        const int taken = int(qMin<quint64>(count - done, quint64(pendingLength)));
        if (out)
            std::memcpy(out + done, pending, size_t(taken));
        pending += taken;
        pendingLength -= taken;
        done += quint64(taken);
    }
    return true;
}
