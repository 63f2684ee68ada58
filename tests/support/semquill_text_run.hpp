// A run of the built semquill program on an input text: the text is written as run.in into a fresh
// folder, the program runs there with its data folder, and the result keeps its exit status, its output
// and the folder the run writes its files into, whose column files it reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "run_program.hpp"

namespace test_support {

struct SemquillRun {
    run_result r;
    std::filesystem::path folder;
    std::vector<std::vector<double>> rows(const std::string& file) const {
        return numeric_rows(folder / file);
    }
    std::string text(const std::string& file) const { return read_file(folder / file); }
};

// What keeps a run from writing its result files: folders made in place of files (relative to the run's
// folder) and a file-size limit of the run (0: none; the signal of a write past it is ignored).
struct WriteObstacles {
    std::vector<std::string> folders;
    unsigned long fileSizeBytes = 0;
};

// name labels the fresh folder; outputFolder is the run's output folder relative to it.
inline SemquillRun runSemquillText(const std::string& name, const std::string& text,
                                   const std::string& outputFolder, const WriteObstacles& obstacles = {}) {
    const auto dir = fresh_dir(name);
    write_file(dir / "run.in", text);
    for (const std::string& folder : obstacles.folders)
        std::filesystem::create_directories(dir / folder);
    run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    o.file_size_bytes = obstacles.fileSizeBytes;
    return {run_program(SEMQUILL_EXE, {"run.in"}, o), dir / outputFolder};
}

} // namespace test_support
