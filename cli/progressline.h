#ifndef PROGRESSLINE_H
#define PROGRESSLINE_H

#include <QtGlobal>

class QTextStream;

// One line on a terminal's error stream that rewrites itself ("merging 42% 1.2 GiB/2.9 GiB") while
// a long merge runs on a terminal, and is cleared at the end. It also carries Ctrl-C to the merge.
class ProgressLine
{
public:
    // Merges that move no more than this finish before a progress line would help.
    static constexpr qint64 Threshold = 64 << 20;

    ProgressLine(QTextStream &stream, qint64 total, bool wanted);
    ~ProgressLine();

    // Shows done of total; false once an interrupt asks the merge to stop.
    bool update(qint64 done);

private:
    QTextStream &stream;
    qint64 total;
    bool shown;
    int lastPercent = -1;
};

#endif
