// "$output-raw-data": the run states saved as binary raw files for later
// runs, and their directory. When the run also reads raw files back from a
// directory of the same name, it reads them from the raw output directory.
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "control_routines/flow_control.hpp"
#include "output/control_output.hpp"
#include "output/output_blocks.hpp"

namespace sq3::get_control_output::detail {

namespace co = control_output;
namespace dfe = directoryfileexist;

void read_raw_data() {
    co::raw_directory_out = dfe::getglobaldirectoryname("");
    co::raw_pot_out = co::raw_ferm_out = co::raw_kp_out = co::raw_strain_out = false;

    entries e("$output-raw-data");
    while (e.next()) {
        std::string value;
        if (!e.get("destination-directory", value)) continue;
        std::string& raw_in = flow_control::raw_directory_in;
        co::raw_directory_out = destination_name(value);
        out::line(" Output directory for raw data (binary format):");
        out::write("(A,A)", {"             raw-directory-out = ", co::raw_directory_out});
        if (fortran_text::trim(value) == fortran_text::trim(raw_in)) {
            out::write("(A,A)", {" Input file: raw-directory-in  = ", fortran_text::trim(raw_in)});
            raw_in = co::raw_directory_out;
            out::write("(A,A)", {" changed to: raw-directory-in  = ", raw_in});
        } else {
            out::write("(A,A)", {"             raw-directory-in  = ", fortran_text::trim(raw_in)});
        }
        dfe::directoryexist(co::raw_directory_out);
        // Only a note when the read-back directory is missing; the run goes on.
        dfe::checkdirectoryexists(raw_in);

        co::raw_pot_out = flag(e, "potential");
        co::raw_ferm_out = flag(e, "fermi-levels");
        co::raw_kp_out = flag(e, "kp-eigenstates");
        co::raw_strain_out = flag(e, "strain");
    }
}

} // namespace sq3::get_control_output::detail
