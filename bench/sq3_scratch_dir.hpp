// The scratch working directory of a semquill3 benchmark.
#pragma once

#include "unique_scratch_dir.hpp"

#include <filesystem>
#include <initializer_list>

namespace bench_support {

// Makes a fresh directory of this run, named after `name`, under the temporary
// directory, copies the named semquill3 data files into it and makes it the
// working directory; it is removed when the benchmark ends.
inline std::filesystem::path enter_scratch_dir(const char* name,
                                               std::initializer_list<const char*> data_files) {
    namespace fs = std::filesystem;
    const fs::path dir = unique_scratch_dir(name);
    const fs::path data = fs::path(SEMQUILL_DATA_DIR) / "semquill3";
    for (const char* f : data_files)
        fs::copy_file(data / f, dir / f);
    fs::current_path(dir);
    return dir;
}

} // namespace bench_support
