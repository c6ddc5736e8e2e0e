// Frame statistics, peak resident memory and the process's age.
#include "Measure.h"

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <algorithm>
#include <numeric>

namespace bench {

// Reduces a run's frame times to mean, median and 99th percentile, and asks Linux for the
// process's age and peak memory. The list comes by value, so sorting leaves the caller's frame
// order intact. An empty list gives all zeros.
FrameStats Summarise(std::vector<double> frameMs) {
    FrameStats stats;
    if (frameMs.empty()) return stats;
    stats.meanMs = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / double(frameMs.size());
    std::sort(frameMs.begin(), frameMs.end());
    // Rounds down to a rank in the sorted list: 600 frames give index 594, so five frames are
    // slower.
    size_t index = std::min(frameMs.size() - 1, size_t(double(frameMs.size()) * 0.99));
    stats.p99Ms = frameMs[index];
    stats.medianMs = frameMs[frameMs.size() / 2];
    return stats;
}

double ProcessAgeMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command's closing parenthesis (the command may hold spaces).
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the parenthesis and the space after it, so the first word read is field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i < 22) continue;
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        double ticks = std::stod(field);
        double sinceBootMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
        // The start is in ticks since boot: at 100 ticks a second, 5000 ticks is 50000 ms, so an
        // uptime of 50030 ms gives an age of 30.
        return sinceBootMs - ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
