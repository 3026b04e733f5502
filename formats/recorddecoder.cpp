#include "formats/recorddecoder.h"
#include "formats/recordfilereader.h"
#include "formats/textlines.h"

namespace {

// How often a long file reports how far it has been read.
constexpr int ProgressLines = 1 << 14;

// Beyond this many runs the list grows as it needs to.
constexpr qint64 MostReservedRuns = qint64(8) << 20;

DecodedImage refused(quint64 lineNumber, const QString &why)
{
    return refusedImage(QStringLiteral("line %1: %2").arg(lineNumber).arg(why));
}

QString overlapText(quint64 address)
{
    return QString::asprintf("writes address 0x%08llX, which an earlier record wrote",
                             static_cast<unsigned long long>(address));
}

} // namespace

QString RecordDecoder::addData(quint64 address, int length, int skip)
{
    if (length == 0)
        return QString();
    const quint64 end = address + quint64(length);
    if (end - 1 > quint64(MaxAddress))
        return QString::asprintf("bytes from address 0x%08llX run past 0xFFFFFFFF",
                                 static_cast<unsigned long long>(address));
    lowestAddress = qMin(lowestAddress, address);
    highestEnd = qMax(highestEnd, end);
    if (highestEnd - lowestAddress > quint64(MaxDecodedSpan))
        return QStringLiteral("the data spans more than %1 bytes").arg(MaxDecodedSpan);
    image->appendRun(
            { quint32(address), quint32(length), linePosition, lineNumber, quint32(skip) });
    return QString();
}

// Runs that share an address: the record of the later one (in the file) that first writes into
// the earlier one is the one refused, as a reader taking the lines in turn would refuse it.
QString RecordDecoder::overlapProblem(const QString &path) const
{
    const std::vector<ImageRun> &runs = image->runList();
    const ImageRun *earlier = nullptr;
    const ImageRun *later = nullptr;
    const ImageRun *reaching = nullptr; // the run that ends highest so far
    for (const ImageRun &run : runs) {
        if (reaching && run.address < reaching->end()) {
            const ImageRun *first = reaching->line <= run.line ? reaching : &run;
            const ImageRun *second = first == reaching ? &run : reaching;
            if (!later || second->line < later->line) {
                earlier = first;
                later = second;
            }
        }
        if (!reaching || run.end() > reaching->end())
            reaching = &run;
    }
    if (!later)
        return QString();
    // Walks the later run's records to the first that overlaps the earlier run.
    RecordFileReader reader(path, format);
    quint64 address = later->address;
    quint64 skip = later->skip;
    const unsigned char *data = nullptr;
    int length = 0;
    if (reader.open() && reader.seek(later->position, later->line)) {
        while (reader.nextData(&data, &length)) {
            const quint64 taken = qMin<quint64>(quint64(length), skip);
            skip -= taken;
            const quint64 recordStart = address;
            address += quint64(length) - taken;
            if (address > earlier->address && recordStart < earlier->end())
                return QStringLiteral("line %1: %2")
                        .arg(reader.lineNumber())
                        .arg(overlapText(recordStart));
        }
    }
    return QStringLiteral("line %1: %2").arg(later->line).arg(overlapText(later->address));
}

DecodedImage RecordDecoder::decode(const QString &path, const Progress &progress)
{
    image = std::make_shared<SparseImage>(format, path);
    TextLines lines(path);
    if (!lines.open())
        return refusedImage(QStringLiteral("cannot be read: ") + lines.errorString());
    // No data record is shorter than 14 characters with its line end; the room is reserved, not
    // touched, so a file of long runs costs nothing for it.
    image->reserveRuns(qMin(lines.size() / 14 + 16, MostReservedRuns));
    const char *line = nullptr;
    int length = 0;
    while (lines.next(&line, &length)) {
        linePosition = quint64(lines.lineStart());
        lineNumber = quint32(lines.lineNumber());
        if (length == 0)
            continue;
        if (progress && lineNumber % ProgressLines == 0 && !progress(lines.position())) {
            DecodedImage cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        if (ended)
            return refused(lineNumber, QStringLiteral("a record after the end record"));
        const QString why = take(line, length);
        if (!why.isEmpty())
            return refused(lineNumber, why);
    }
    if (lines.failed())
        return refusedImage(QStringLiteral("cannot be read: ") + lines.errorString());
    image->sortRuns();
    const QString overlap = overlapProblem(path);
    if (!overlap.isEmpty())
        return refusedImage(overlap);
    if (!ended && !completeWithoutEnd())
        return refused(quint64(lines.lineNumber()) + 1,
                       QStringLiteral("no end record (is the file cut short?)"));
    if (image->isEmpty())
        return refusedImage(QStringLiteral("holds no data records"));
    DecodedImage decoded;
    decoded.image = image;
    decoded.start = start;
    return decoded;
}
