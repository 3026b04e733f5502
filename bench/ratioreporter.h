/*
 * Collects the real time of each successful run while the benchmarks report, then prints a table
 * of ratios once they have all finished. ReportRuns fills a map from benchmark name to seconds per
 * iteration, and Finalize looks up both names of every Ratio in it. The names in a Ratio must
 * therefore match the reported names exactly.
 */
#ifndef RATIOREPORTER_H
#define RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output as usual, then each subject's time against its baseline from the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string subject;
        std::string baseline;
        std::string goal; // shown beside the figure
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : ratios(std::move(ratios)) { }

    // A benchmark that times its baseline beside its own iterations reports the baseline's
    // seconds per iteration in this counter; pairedBaselineOf names it for a Ratio.
    static constexpr const char *PairedBaseline = "baseline_s";
    static std::string pairedBaselineOf(const std::string &subject)
    {
        return subject + " (its baseline)";
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Aggregates such as mean or median are left out. With repetitions, each one
            // overwrites the last under the same name, so the final repetition counts.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The adjusted time is in the run's own unit, so it is brought to seconds, as the
            // paired counter is: 5 ms / 1000 = 0.005.
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime()
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto paired = run.counters.find(PairedBaseline);
            if (paired != run.counters.end())
                seconds[pairedBaselineOf(run.benchmark_name())] = paired->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        int subjectWidth = 8, baselineWidth = 8;
        for (const Ratio &ratio : ratios) {
            subjectWidth = std::max(subjectWidth, int(ratio.subject.size()));
            baselineWidth = std::max(baselineWidth, int(ratio.baseline.size()));
        }
        std::printf("\n%-*s  %-*s  %10s  %9s  %s\n", subjectWidth, "subject", baselineWidth,
                    "baseline", "time ratio", "speed-up", "goal");
        for (const Ratio &ratio : ratios) {
            const auto subject = seconds.find(ratio.subject);
            const auto baseline = seconds.find(ratio.baseline);
            // A filtered-out or failed benchmark has no entry, and its row is dropped.
            if (subject == seconds.end() || baseline == seconds.end())
                continue;
            // Below 1 the subject is faster: 0.002 s against 0.008 s gives 0.250 and a speed-up of
            // 4.0x.
            const double timeRatio = subject->second / baseline->second;
            std::printf("%-*s  %-*s  %10.3f  %8.1fx  %s\n", subjectWidth, ratio.subject.c_str(),
                        baselineWidth, ratio.baseline.c_str(), timeRatio, 1.0 / timeRatio,
                        ratio.goal.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> seconds;
};

#endif
