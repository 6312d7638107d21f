// Wall and thread CPU time of one piece of work, in microseconds: the
// benchmarks that set the library's work beside its floor measure both, the
// CPU time being what a busy machine disturbs least.
#pragma once

#include <time.h>

#include <chrono>

namespace bench {

struct Spent {
    double wall = 0;
    double cpu = 0;
};

inline double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

template <class Work>
Spent measure(Work&& work) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = thread_cpu_us();
    work();
    return {
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall).count(),
        thread_cpu_us() - cpu};
}

}  // namespace bench
