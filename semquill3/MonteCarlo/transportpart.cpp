// The carrier loop: for every field value an ensemble, reset to carriers at
// rest in subband 1, runs the given number of time steps of free flights,
// self-scattering selection and scattering events; on the averaging steps
// the ensemble is sampled, and every field value ends with one line per
// result file.
#include "MonteCarlo/transportpart.hpp"
#include "MonteCarlo/carrier_ensemble.hpp"
#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/ensemble_averages.hpp"
#include "MonteCarlo/free_flight.hpp"
#include "MonteCarlo/montecarlo.hpp"
#include "MonteCarlo/montecarlotables.hpp"
#include "MonteCarlo/scattering.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "output/field_text.hpp"

#include <array>
#include <string>

namespace sq3::mod_montecarlo {

namespace {

namespace cm = control_montecarlo;
using mod_carrier_ensemble::ensemble;

} // namespace

// The first pass flies the whole ensemble, with s.melectron as the count and the flag false. The
// later passes fly the s.num_scatter_events carriers with the flag true. The selection fills
// particle_numberv in the first pass and moving_particlesv in the others, so the list being worked
// on is not overwritten while it is still read. densitymc runs once, after the list has run empty.
void time_step(ensemble& s, const mod_carrier_ensemble::band_data& b, double dt,
               const std::array<double, 2>& field) {
    mod_free_flight::free_flight(s, b, s.melectron, false, dt, field);
    mod_carrier_ensemble::select_scatter(s, b, s.particle_numberv, s.numne);
    mod_scattering::scattering(s, b);
    // Rest flights until no carrier has time left in the step.
    for (;;) {
        mod_free_flight::free_flight(s, b, s.num_scatter_events, true, dt, field);
        // The rest flight is followed by a transfer from main to trial for the carriers on the
        // current work list alone; the selection and the events below come after it. With numne at
        // 0 the loop does nothing.
        for (int j = 1; j <= s.numne; ++j)
            s.trial.take(s.main, at1(s.particle_numberv, j), true);
        mod_carrier_ensemble::select_scatter(s, b, s.moving_particlesv, s.num_moving_particles);
        mod_scattering::scattering(s, b);
        // The new count is set before the copy because it bounds that loop, and entries of
        // particle_numberv beyond it are leftovers from earlier passes. With 300, then 40, then 0
        // moving carriers, the third count ends the step.
        s.numne = s.num_moving_particles;
        if (s.numne <= 0) break;
        for (int j = 1; j <= s.numne; ++j)
            at1(s.particle_numberv, j) = at1(s.moving_particlesv, j);
    }
    mod_carrier_ensemble::densitymc(s);
}

void transportpart(montecarlo_call& c) {
    const int melectron = cm::mcsimulatedcarriers;
    const int niter = cm::mcnumberoftimesteps;
    const double timestep = cm::mctimestep;
    const int niterfield = cm::mcnumberofelectricfieldsteps;
    // A local copy is stepped through the field values, so the control values keep the start
    // field.
    std::array<double, 2> field{cm::mcelectricfieldstartvaluev[0], cm::mcelectricfieldstartvaluev[1]};
    const double field_step_size = cm::mcelectricfieldstep, field_factor = cm::mcelectricfieldstepfactor;
    const int naverstart = cm::mcstartaveragaftertimesteps, naverstep = cm::mcexeaveragaftertimesteps;

    out::print({"melectron        = ", melectron});
    out::print({"niter            = ", niter});
    out::print({"timestep         = ", timestep, " [fs]"});
    out::print({"niterfield       = ", niterfield});
    out::print({"fieldstrengthV   = ", field[0] * 1e-5, field[1] * 1e-5, "[kV/cm]"});
    out::print({"field_step_size  = ", field_step_size * 1e-5, "[kV/cm]"});
    out::print({"field_factor     = ", field_factor});
    out::print({"naverstart       = ", naverstart});
    out::print({"naverstep        = ", naverstep});

    ensemble s(melectron);
    const mod_carrier_ensemble::band_data b{c, montecarlotables::saved_tables()};
    mod_outputmc::averages a;
    field_text::text_file log(std::string(field_text::trim(cm::mcdirectoryc)) + "statusMC.log",
                              "transportpart");
    // Progress lines go to the screen and to statusMC.log alike.
    const auto both = [&log](const std::string& line) {
        out::line(line);
        log.line(line);
    };
    for (int iterfield = 1; iterfield <= niterfield; ++iterfield) {
        out::print({"iterfield = ", iterfield});
        mod_outputmc::initialize_average(a);
        s.reset(melectron);
        // The value is set anew after each reset and before the first time step.
        s.first_averaged_step = naverstart;
        for (int iter = 1; iter <= niter; ++iter) {
            if (iter % 50 == 0) {
                // The progress line shows the simulated time [fs].
                both(" Calculating mobility ...");
                both(out::sformat("(A,I0,A,I0)",
                                  {" electric field iteration no. = ", iterfield, " of ", niterfield}));
                both(out::sformat("(A,I8,A,I6,A,E14.6)",
                                  {"iteration no. = ", iter, "     particle no. = ", s.melectron,
                                   "     total time   = ", iter * timestep}));
            }
            s.iter = iter;
            time_step(s, b, timestep, field);
            // The modulo counts from step 0, not from naverstart: with naverstart 1005 and
            // naverstep 10 the first sample is taken at step 1010. naverstep must not be 0.
            if (iter >= naverstart && iter % naverstep == 0)
                mod_outputmc::outputmc(s, b, a, iter, timestep, c.temperature);
        }
        mod_free_flight::flight_notes_summary();
        mod_outputmc::write_outputmc(a, field, c.temperature, c.number_of_ev, cm::mcdirectoryc);
        // Component 0 alone is stepped, and only after the results for the present field are
        // written. Starting from 1e5 (1 kV/cm), factor 1 and step 1e5 give 1, 2, 3 kV/cm, while
        // factor 2 and step 0 give 1, 2, 4.
        field[0] = field[0] * field_factor + field_step_size;
    }
    log.close();
    // The tables of the call are released after the last field value, so the caller must fill them
    // again before another run.
    c.velocity_km.deallocate();
    c.energy_km.deallocate();
    c.dos_m.deallocate();
    c.sgdos_m.deallocate();
}

} // namespace sq3::mod_montecarlo
