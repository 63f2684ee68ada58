// A device set up in-process as a full run does it: the input file is opened, the structure's names are
// resolved against the shipped zincblende database, the grid lines are made, Global and its output settings
// are filled and, when asked, the structure is laid onto the cells.
#pragma once

#include <memory>
#include <string>

#include "../database/database_fixture.hpp"
#include "database/database.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input.hpp"
#include "physics/global.hpp"
#include "physics/grid_direction.hpp"
#include "physics/structure.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

namespace sq_test {

struct Device {
    std::unique_ptr<semquill::Input> input = std::make_unique<semquill::Input>();
    semquill::Grid grid;
    semquill::Global global;
    semquill::SolverSwitches switches;
    std::unique_ptr<semquill::Structure> structure;
    test_support::stop_result result;
    std::string folder;

    ~Device() noexcept(false) {
        structure.reset();
        input->release();
    }
};

// Sets up text (a whole input file) in a fresh folder; the stop, if any, is in result.
inline std::unique_ptr<Device> setupDevice(const std::string& text, bool withStructure = true) {
    static const auto database = openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    auto d = std::make_unique<Device>();
    const auto dir = test_support::fresh_dir("physics_device");
    d->folder = dir.string() + "/";
    const std::string file = (dir / "device.in").string();
    test_support::write_file(file, text);
    const auto precision = semquill::out::stream().precision(14);
    d->result = test_support::run_stopping([&] {
        semquill::Input& in = *d->input;
        in.open(file, semquill::Path(SEMQUILL_DATA_DIR "/semquill").toString());
        in.structure.setup(database.db->materials, in.impurities, in.contacts);
        in.global.setupSubstrate(database.db->materials);
        semquill::setGridFromInput(d->grid, in.grid);
        d->global.setup(in.global, *database.db, d->grid);
        d->global.output.setup(in.output, d->folder);
        semquill::setSolverSwitches(d->switches, in.run, d->global);
        if (withStructure) {
            d->structure = std::make_unique<semquill::Structure>(&d->global);
            d->structure->initialize(in.structure, in.impurities, in.grid);
        }
    });
    semquill::out::stream().precision(precision);
    return d;
}

} // namespace sq_test
