// Frame timing and memory figures for the benchmarks.
#pragma once

#include <vector>

namespace bench {

struct FrameStats {
    double meanMs = 0;
    double medianMs = 0;
    double p99Ms = 0;
};

FrameStats Summarise(std::vector<double> frameMs);
double PeakRssMb();
// Since the process started (the kernel counts in ticks of 10 ms): the loader's share of a cold
// start, libraries and static set-up before main.
double ProcessAgeMs();

}  // namespace bench
