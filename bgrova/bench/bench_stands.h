// The input of the batch benchmarks: the sample's good stands
// (data/stands/stands.dat, table numbers not beginning "BAD"), taken in
// turn, after the two heading lines the format file skips.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> SampleGoodStands(const std::filesystem::path& sample) {
    std::vector<std::string> good;
    std::ifstream in(sample);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (++n > 2 && !line.empty() && line.rfind("BAD", 0) != 0) good.push_back(line);
    return good;
}

// Writes `count` of the sample's good stands, in turn, to `input`.
inline void WriteBenchStands(const std::filesystem::path& sample, const std::filesystem::path& input, long count) {
    const std::vector<std::string> good = SampleGoodStands(sample);
    std::ofstream out(input, std::ios::binary);  // named-write: the bench's input in its scratch folder
    out << "h\nh\n";
    for (long i = 0; i < count; ++i) out << good[static_cast<std::size_t>(i) % good.size()] << '\n';
}
