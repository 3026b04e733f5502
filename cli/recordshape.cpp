#include "cli/recordshape.h"
#include "cli/formathelp.h"
#include "formats/imageformat.h"
#include "merge/mergeconfig.h"
#include "merge/mergeplan.h"

#include <QCommandLineParser>

namespace {

QString recordBytesProblem(const QString &text, MergeOutputConfig &output)
{
    const std::optional<qint64> count = parseByteValue(text);
    const FormatTraits &traits = formatInfo(output.format).traits;
    if (!count || *count < 1 || *count > traits.longestRecord)
        return QStringLiteral("invalid --record-bytes '%1' (%2 holds 1 to %3 data bytes)")
                .arg(text, QLatin1String(traits.recordName))
                .arg(traits.longestRecord);
    output.recordBytes = int(*count);
    return QString();
}

QString sRecordAddressProblem(const QString &text, MergeOutputConfig &output)
{
    const int bits = text.toInt();
    if (text != QString::number(bits) || (bits != 16 && bits != 24 && bits != 32))
        return QStringLiteral("invalid --srec-address '%1' (16, 24 or 32)").arg(text);
    output.addressBytes = bits / 8;
    return QString();
}

} // namespace

QString takeRecordShape(const QCommandLineParser &parser, const RecordShapeOptions &options,
                        MergeOutputConfig &output)
{
    for (const QCommandLineOption &option : options.all()) {
        if (parser.isSet(option) && !isTextFormat(output.format))
            return QStringLiteral("--%1 needs a text OUT (%2)")
                    .arg(option.names().last(),
                         formatNamesWhere([](const FormatTraits &traits) { return traits.text; }));
    }
    if (parser.isSet(options.sRecordAddress) && !formatInfo(output.format).addressBytesOfName)
        return QStringLiteral("--srec-address needs an S-record OUT");
    output.addressBytes = addressBytesOfName(output.format, output.path);
    QString problem;
    if (parser.isSet(options.recordBytes))
        problem = recordBytesProblem(parser.value(options.recordBytes), output);
    if (problem.isEmpty() && parser.isSet(options.sRecordAddress))
        problem = sRecordAddressProblem(parser.value(options.sRecordAddress), output);
    const QString eol = parser.value(options.eol);
    if (problem.isEmpty() && !eol.isEmpty() && eol != QLatin1String("lf")
        && eol != QLatin1String("crlf"))
        problem = QStringLiteral("invalid --eol '%1' (lf or crlf)").arg(eol);
    output.crlf = eol == QLatin1String("crlf");
    return problem;
}
