// Frame statistics and peak resident memory.
#include "Measure.h"

#include <sys/resource.h>

#include <algorithm>
#include <numeric>

namespace bench {

FrameStats Summarise(std::vector<double> frameMs) {
    FrameStats stats;
    if (frameMs.empty()) return stats;
    stats.meanMs = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / double(frameMs.size());
    std::sort(frameMs.begin(), frameMs.end());
    size_t index = std::min(frameMs.size() - 1, size_t(double(frameMs.size()) * 0.99));
    stats.p99Ms = frameMs[index];
    stats.medianMs = frameMs[frameMs.size() / 2];
    return stats;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
