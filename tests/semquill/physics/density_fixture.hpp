// The models a Poisson solve reads, set up in-process as a run does: the device of setupDevice, its contacts
// with their Dirichlet points, the band edges from the shipped zincblende database and the classical
// densities. The quasi-Fermi levels are the contact values at fixed points and the mean contact bias
// elsewhere (-e V), which is what the run starts from in equilibrium.
#pragma once

#include <memory>
#include <string>

#include "device_fixture.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/classical_density.hpp"
#include "physics/contacts.hpp"

namespace sq_test {

struct DeviceModels {
    std::unique_ptr<Device> d;
    std::unique_ptr<semquill::Contacts> contacts;
    std::unique_ptr<semquill::BandEdges> edges;
    std::unique_ptr<semquill::ClassicalDensity> density;
    semquill::Array<int> poissonFree, fermiFree;
    semquill::Array<double> fermiValues, electronFermi, holeFermi;
    test_support::stop_result result;

    // The equilibrium quasi-Fermi levels of the contacts' current bias.
    void setFermiLevels() {
        contacts->setFermiDirichletValues(fermiFree, fermiValues);
        for (semquill::Array<double>* a : {&electronFermi, &holeFermi}) {
            if (!a->hasData()) a->allocate(d->global.pointRange);
            for (int k = 0; k < a->size(); ++k)
                (*a)[k] = -semquill::Units::e * fermiValues[k];
        }
    }

    ~DeviceModels() noexcept(false) {
        for (semquill::Array<double>* a : {&fermiValues, &electronFermi, &holeFermi})
            if (a->hasData()) a->undefine();
        for (semquill::Array<int>* a : {&poissonFree, &fermiFree})
            if (a->hasData()) a->undefine();
        density.reset();
        edges.reset();
        contacts.reset();
    }
};

inline const semquill::Database& shippedZincblende() {
    static const auto database = openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    return *database.db;
}

// Sets up text up to the densities' device volume; a stop, if any, is in result.
inline std::unique_ptr<DeviceModels> setupModels(const std::string& text) {
    auto m = std::make_unique<DeviceModels>();
    m->d = setupDevice(text);
    m->result = m->d->result;
    if (m->result.stopped) return m;
    const semquill::Database& database = shippedZincblende();
    m->result = test_support::run_stopping([&] {
        semquill::Input& in = *m->d->input;
        m->contacts = std::make_unique<semquill::Contacts>(&m->d->global);
        m->contacts->setup(in.contacts, *m->d->structure);
        m->edges = std::make_unique<semquill::BandEdges>(&m->d->global);
        m->density = std::make_unique<semquill::ClassicalDensity>(&m->d->global, m->contacts.get(),
                                                                  m->edges.get(), nullptr);
        m->density->setup(in.classical, in.impurities, *m->d->structure, nullptr);
        m->edges->setup(in.classical, database, *m->d->structure);
        m->contacts->findDirichletPoints(m->poissonFree, m->fermiFree);
        m->density->calcDeviceVolume();
        m->density->markQuantumRegions();
        m->edges->compute();
        m->setFermiLevels();
    });
    return m;
}

// A 1D GaAs device on [0, length] nm by 1 nm at 300 K with bands Gamma, HH and LH; body holds the regions
// after the GaAs background, contacts and impurities their sections, extra any further sections.
inline std::string gaasDevice(int length, const std::string& body, const std::string& contacts,
                              const std::string& impurities, const std::string& extra = "") {
    return "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = " +
           std::to_string(length) +
           " spacing = 1 } } }\n"
           "structure { region { line { x = [0, " +
           std::to_string(length) + "] } binary { name = \"GaAs\" } } " + body + " }\n" + "contacts { " +
           contacts + " }\nimpurities { " + impurities + " }\nclassical { Gamma {} HH {} LH {} }\n" + extra;
}

} // namespace sq_test
