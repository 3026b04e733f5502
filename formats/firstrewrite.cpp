#include "formats/firstrewrite.h"

#include <map>

std::optional<Rewrite> firstRewrite(const std::vector<ImageRun> &fileOrder)
{
    // The runs before the first rewrite lie apart, so each is found by its first address.
    std::map<quint64, size_t> written;
    for (size_t i = 0; i < fileOrder.size(); ++i) {
        const ImageRun &run = fileOrder[i];
        auto after = written.upper_bound(run.address);
        if (after != written.begin() && fileOrder[std::prev(after)->second].end() > run.address)
            return Rewrite { i, std::prev(after)->second, run.address };
        if (after != written.end() && after->first < run.end())
            return Rewrite { i, after->second, after->first };
        written.emplace(run.address, i);
    }
    return std::nullopt;
}
