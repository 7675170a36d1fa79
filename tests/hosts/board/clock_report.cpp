// board_clock_report FILE...: how late the waits of each human throw's frames ended after the tick they
// asked for, as the board's watch measures them, for the figures behind its tolerance.
#include <algorithm>
#include <cstdio>

#include "hosts/board/throw_watch.h"
#include "hosts/board/verify.h"
#include "support/test_files.h"

int main(int argc, char** argv) {
    std::vector<double> all;
    for (int i = 1; i < argc; ++i) {
        const Verdict v = verifyReplay(readFileText(argv[i]));
        if (!v.accepted()) {
            std::printf("%s: refused: %s\n", argv[i], v.reason().c_str());
            continue;
        }
        for (const VerifiedThrow& t : v.throws) {
            std::vector<double> late = t.waitsLate;
            std::sort(late.begin(), late.end());
            const double most = late.empty() ? 0 : late.back();
            const double p99 = late.empty() ? 0 : late[late.size() * 99 / 100];
            std::printf("%s: %s %.2f m, %zu waits, latest %.1f ms, p99 %.1f ms, median %.1f ms%s%s\n", argv[i],
                        t.name.c_str(), t.distanceCm / 100.0, late.size(), most * 1000, p99 * 1000,
                        late.empty() ? 0 : late[late.size() / 2] * 1000, t.slow ? ", slow: " : "", t.bentWhy.c_str());
            all.insert(all.end(), late.begin(), late.end());
        }
    }
    std::sort(all.begin(), all.end());
    if (!all.empty())
        std::printf(
            "all: %zu waits, latest %.1f ms, p99.9 %.1f ms, p99 %.1f ms, median %.1f ms (on time within %.0f ms)\n",
            all.size(), all.back() * 1000, all[all.size() * 999 / 1000] * 1000, all[all.size() * 99 / 100] * 1000,
            all[all.size() / 2] * 1000, kWaitPromptSeconds * 1000);
    return 0;
}
