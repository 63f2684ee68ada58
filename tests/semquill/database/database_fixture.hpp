// Opens a material database written by a test (or a shipped one) in-process, with its dump, and keeps the
// records alive for the checks; the database is released when the holder goes.
#pragma once

#include <memory>
#include <string>

#include "database/database.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

namespace sq_test {

inline const std::string installFolder = SEMQUILL_DATA_DIR "/semquill";

struct LoadedDatabase {
    test_support::stop_result result;
    std::string dump;
    std::unique_ptr<semquill::Database> db = std::make_unique<semquill::Database>();

    LoadedDatabase() = default;
    LoadedDatabase(LoadedDatabase&&) = default;
    ~LoadedDatabase() {
        if (db) db->release();
    }

    const semquill::MaterialDb& material(const std::string& name) const {
        for (const auto& record : db->materials)
            if (record->getName() == name) return *record;
        throw std::runtime_error("no material " + name);
    }
};

inline LoadedDatabase openDatabase(const std::string& file, const std::string& install = installFolder) {
    LoadedDatabase l;
    const auto precision = semquill::out::stream().precision(14);
    l.result = test_support::run_stopping([&] { l.db->open(file, semquill::Path(install).toString()); });
    if (!l.result.stopped) l.dump = test_support::run_stopping([&] { l.db->print(); }).out;
    semquill::out::stream().precision(precision);
    return l;
}

// The database text written to a fresh folder and opened.
inline LoadedDatabase loadDatabase(const std::string& text) {
    const auto dir = test_support::fresh_dir("database");
    const std::string file = (dir / "materials.in").string();
    test_support::write_file(file, text);
    return openDatabase(file);
}

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace sq_test
