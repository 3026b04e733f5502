#ifndef RECORDSHAPE_H
#define RECORDSHAPE_H

#include "cli/formathelp.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;
struct MergeOutputConfig;

// The options that shape the lines of a text OUT, for programmers and loaders that take only
// one shape.
struct RecordShapeOptions
{
    QCommandLineOption recordBytes { QStringLiteral("record-bytes"),
                                     QStringLiteral("Put <N> data bytes on a full line of a text "
                                                    "OUT (%1; default 16).")
                                             .arg(recordByteLimits()),
                                     QStringLiteral("N") };
    QCommandLineOption sRecordAddress { QStringLiteral("srec-address"),
                                        QStringLiteral("Write S1 and S9 (16), S2 and S8 (24) or "
                                                       "S3 and S7 (32) records (default: the "
                                                       "width .s19, .s28 or .s37 names, else "
                                                       "32); an address that does not fit is "
                                                       "refused."),
                                        QStringLiteral("BITS") };
    QCommandLineOption eol { QStringLiteral("eol"),
                             QStringLiteral("End the lines of a text OUT with lf (the default) "
                                            "or crlf."),
                             QStringLiteral("lf|crlf") };

    QList<QCommandLineOption> all() const { return { recordBytes, sRecordAddress, eol }; }
};

// Takes the shape options into output, whose path and format are known; returns why they
// are refused, or an empty string.
QString takeRecordShape(const QCommandLineParser &parser, const RecordShapeOptions &options,
                        MergeOutputConfig &output);

#endif
