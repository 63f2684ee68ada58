// Scratch folders of the benchmarks that belong to one run alone: two runs of
// a benchmark at once (a comparison beside a timing, or two builds) neither
// share their files nor remove each other's folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace bench_support {

namespace detail {

// The folders made by this run, removed when it ends.
class made_folders {
  public:
    void add(const std::filesystem::path& dir) { dirs_.push_back(dir); }
    ~made_folders() {
        std::error_code ignored;
        for (const auto& dir : dirs_)
            std::filesystem::remove_all(dir, ignored);
    }

  private:
    std::vector<std::filesystem::path> dirs_;
};

inline made_folders& folders() {
    static made_folders made;
    return made;
}

} // namespace detail

// A fresh, empty folder below the temporary directory named `name` and a suffix
// that no other run has, removed when the benchmark ends.
inline std::filesystem::path unique_scratch_dir(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder like " + pattern);
    detail::folders().add(pattern);
    return pattern;
}

} // namespace bench_support
