#include "io/closestname.h"

#include <algorithm>
#include <vector>

namespace {

// Shorter than this, a typed name says too little to stand for a longer one.
constexpr int LeastPrefix = 3;

} // namespace

int editDistance(const QString &a, const QString &b)
{
    const int columns = b.size() + 1;
    std::vector<int> table(size_t((a.size() + 1) * columns));
    const auto at = [&](int i, int j) -> int & { return table[size_t(i * columns + j)]; };
    for (int j = 0; j <= b.size(); ++j)
        at(0, j) = j;
    for (int i = 1; i <= a.size(); ++i) {
        at(i, 0) = i;
        for (int j = 1; j <= b.size(); ++j) {
            at(i, j) = std::min({ at(i - 1, j) + 1, at(i, j - 1) + 1,
                                  at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1) });
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

QString closestName(const QString &typed, const QStringList &names)
{
    const QString wanted = typed.toLower();
    for (const QString &name : names) {
        if (wanted.size() >= LeastPrefix && name.size() > wanted.size()
            && name.toLower().startsWith(wanted))
            return name;
    }
    // One edit in three characters is a slip; more, and the name is another word.
    const int allowed = wanted.size() < LeastPrefix ? 0 : qMax(1, wanted.size() / 3);
    QString closest;
    int nearest = allowed + 1;
    for (const QString &name : names) {
        const int distance = editDistance(wanted, name.toLower());
        if (distance < nearest) {
            nearest = distance;
            closest = name;
        }
    }
    return closest;
}
