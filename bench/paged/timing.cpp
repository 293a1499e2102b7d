// The best time of each figure, kept for the ratios printed at the end of the run.
#include "paged_bench.h"

namespace paged_bench {

std::string Engine;

std::map<std::string, double> Best;
void Note(const std::string& Name, double Ms) {
    auto It = Best.find(Name);
    if (It == Best.end() || Ms < It->second) {
        Best[Name] = Ms;
    }
}

} // namespace paged_bench
