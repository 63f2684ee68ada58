#!/usr/bin/env bash
# Checks two rules of the semquill3 sources and prints every breach as
# "file:line: ..."; the exit status is 1 if there is one.
#
# 1. Include direction. A file may include a header of its own folder or of a
#    folder below it, never one above it. From top to bottom:
#      main (and main.cpp)
#      profiles (the derived quantities written after a solve)
#      CBR
#      spintronics
#      green
#      MonteCarlo
#      DFT
#      optics
#      setup_structure (the device set-up allocates the solvers' stores)
#      current_block, current_poisson
#      poisson_block
#      densities
#      bio
#      electronic_structure
#      model_solid_theory
#      strain
#      grid_and_geometry, discretization, interface_to_input_parser
#      control_routines
#      output, in_out_unformatted
#      store_data (the run's stored results, which output writes)
#      input_parser
#      numerical_library (with tabulated_integration)
#      common
#    The physics folders follow the flow of a run's data: strain and the
#    strain-split bands feed the quantum states, the states feed the
#    densities, the densities the Poisson and current equations, and the
#    transport and many-body engines and the profile writers read them all.
#    Folders on one line may include each other. A folder missing from the
#    table is reported, so that a new folder gets its place on purpose.
# 2. No command interpreter. Nothing starts a shell or another program:
#    directories and the working directory go through the file system.
# 3. Comments speak of the code alone. The comments of the C++ sources, the
#    shell and CMake scripts, and the whole text of the Markdown files and the
#    example inputs, name no outside document: no numbered part or section of
#    one, no issue number, and none of the words that point at one (the
#    patterns of rule_patterns below). A comment says what the code does
#    and why. This checker and its test, too, keep the rule: they put the
#    words they look for together at run time.
#
# Usage: check-sources.sh [SOURCE_DIR]   (default: semquill3/ of this tree;
# rules 1 and 2 check SOURCE_DIR, rule 3 checks SOURCE_DIR when it is given
# and the whole tree otherwise)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Both folders as absolute paths: the checks change into one and then the
# other, so a relative argument would be taken from the wrong place the
# second time.
src="$(cd "${1:-$root/semquill3}" && pwd)"
text_root="$(cd "${1:-$root}" && pwd)"
cd "$src"

declare -A level=(
  [main]=300 [main.cpp]=300
  [profiles]=240
  [CBR]=230
  [spintronics]=220
  [green]=210
  [MonteCarlo]=200
  [DFT]=190
  [optics]=180
  [setup_structure]=170
  [current_block]=160 [current_poisson]=160
  [poisson_block]=150
  [densities]=140
  [bio]=130
  [electronic_structure]=120
  [model_solid_theory]=110
  [strain]=100
  [grid_and_geometry]=70 [discretization]=70 [interface_to_input_parser]=70
  [control_routines]=60
  [output]=50 [in_out_unformatted]=50
  [store_data]=40
  [input_parser]=30
  [numerical_library]=20 [tabulated_integration]=20
  [common]=10
)

# The intended exceptions: a file and the higher folders it may include.
declare -A allowed=(
  # The input driver calls every section reader once, in the fixed order of
  # the input, and some readers live with the modules they fill.
  [input_parser/input_driver.cpp]="MonteCarlo bio control_routines electronic_structure grid_and_geometry output spintronics"
  # The geometry reader fills the grid store of the run.
  [input_parser/grid/define_geometry.cpp]="grid_and_geometry"
  # The raw-output reader redirects the flow control's read-back directory
  # when both name the same directory.
  [output/output_raw_data.cpp]="control_routines"
  # The writers over the unknowns and the grid lines of the device read the
  # grid store.
  [output/write_data1d.cpp]="grid_and_geometry"
  [output/out_avs_grid.cpp]="grid_and_geometry interface_to_input_parser"
  [output/out_avs_vectorfield.cpp]="grid_and_geometry"
  # Raw state file names carry the simulation dimension tag.
  [in_out_unformatted/save_data.cpp]="control_routines"
  # The raw strain and quantum-state files copy the stores of the strain and
  # quantum subsystems with the grid and scheme settings of the run.
  [in_out_unformatted/raw_strain.cpp]="control_routines grid_and_geometry strain"
  [in_out_unformatted/raw_quantum_states.cpp]="control_routines electronic_structure grid_and_geometry"
  # The material-parameter export finds the material grid point of a position
  # and writes imported dielectric constants.
  [output/out_in.cpp]="grid_and_geometry interface_to_input_parser"
  # The band-parameter and polarization readers honour the material-model switches of the
  # numeric controls (temperature-dependent band gaps and lattice constants).
  [input_parser/band_parameters/energy/cb_vb_energy.cpp]="control_routines"
  [input_parser/band_parameters/lattice_constant.cpp]="control_routines"
  [input_parser/piezo_pyro_electricity/sp_polar.cpp]="control_routines"
  [input_parser/piezo_pyro_electricity/piezo_constants.cpp]="control_routines"
  # The material values at a material grid point report the strain-split
  # conduction bands and the strained valence-band edges of the point, and
  # its strain-induced polarization.
  [interface_to_input_parser/input_block_2.cpp]="model_solid_theory"
  [interface_to_input_parser/piezo_polarization.cpp]="strain"
  # The single-band equations group the minima of the strain-split conduction
  # bands and take the hole masses of a point from the strained k.p tensor.
  [interface_to_input_parser/sg_equations.hpp]="model_solid_theory"
  [interface_to_input_parser/sg_equations.cpp]="model_solid_theory"
  # The quantum-model reader marks the superlattice directions where a model is periodic.
  [input_parser/quantum_cluster/quantum_model_entries.cpp]="control_routines"
  # The strain step writes its displacements and strain fields when it is done.
  [strain/strain_control.cpp]="profiles"
  # The strain-split valence bands use the 6x6 matrices and the strain and spin-orbit terms of the k.p rotation code.
  [model_solid_theory/kp2sb.hpp]="electronic_structure"
  [model_solid_theory/vb_abs_energy.hpp]="electronic_structure"
  # The k.p assembly reads the potential the Poisson solve hands over for it (pass_over_mod::phi_kpv).
  [electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.cpp]="poisson_block"
  [electronic_structure/calc_new_kp_states/determine_range_for_kpar.cpp]="poisson_block"
  [electronic_structure/calc_new_kp_states/mod_update_kp.cpp]="poisson_block"
  # The single-band box takes the open boundary conditions of a CBR run.
  [electronic_structure/calc_kp_sg_eigenvalues/calculate_sg1d.cpp]="CBR"
  [electronic_structure/schroedinger_equation/discretize_sg_box.cpp]="CBR"
  [electronic_structure/schroedinger_equation/mod_setup_sg.cpp]="CBR"
  # The single-band update takes the averaged in-plane masses the single-band densities use.
  [electronic_structure/calc_new_kp_states/mod_update_sg.cpp]="densities"
  # The dispersion tables of the Monte Carlo run are interpolated and checked by its own table routines.
  [electronic_structure/brillouin_zone_integration/mod_gendos_driver.cpp]="MonteCarlo"
  # The electrolyte check reads the imported data files and the Poisson-Boltzmann potential of the interface densities.
  [bio/check_electrolyte.cpp]="densities setup_structure"
  # The densities of a CBR run come from the CBR store, with the quasi-Fermi levels of its leads.
  [densities/auxiliaries/sg_densities.cpp]="CBR"
  [densities/mod_get_intrinsic_dens.cpp]="CBR current_block"
  # The density switches read the Poisson controls (classical run) and the Poisson clusters.
  [densities/densities.cpp]="poisson_block"
  [densities/subband_density.cpp]="poisson_block"
  [densities/poisson_cluster_routines.cpp]="poisson_block"
  # The dopant densities read the doping the device set-up puts on the unknowns.
  [densities/dopant_density.cpp]="setup_structure"
  # The Poisson clusters take the Fermi levels of the current regions; their functions the current clusters and contacts.
  [poisson_block/setup_poisson/mod_define_poisson_clusters.cpp]="current_block"
  [poisson_block/setup_poisson/poisson_functions.cpp]="current_block"
  # The linear 3D Poisson solve shares the assembly and solve of the many-body linear Poisson problem.
  [poisson_block/linear_problem/mod_linear_poisson3d.cpp]="DFT"
  # The nonlinear Poisson solve calls the CBR states and the CBR routine in a self-consistent CBR run.
  [poisson_block/nonlinear_poisson/mod_non_linear_poisson.cpp]="CBR"
  # The CBR and many-body runs write their states and Fermi levels through the profile writers.
  [CBR/cbr_density_output.cpp]="profiles"
  [CBR/lead_modes.cpp]="profiles"
  [DFT/mod_dft_auxiliary_routines.cpp]="profiles"
)

status=0
fail() {
  echo "$1" >&2
  status=1
}

mapfile -t files < <(find . -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sed 's|^\./||' | sort)

for f in "${files[@]}"; do
  own="${f%%/*}"
  if [ -z "${level[$own]:-}" ]; then
    fail "$f: folder '$own' has no place in the include order (scripts/check-sources.sh)"
    continue
  fi
  while IFS=: read -r n target; do
    to="${target%%/*}"
    [ "$to" = "$own" ] && continue
    if [ -z "${level[$to]:-}" ]; then
      fail "$f:$n: includes \"$target\" from folder '$to', which has no place in the include order"
    elif [ "${level[$to]}" -gt "${level[$own]}" ] && [[ " ${allowed[$f]:-} " != *" $to "* ]]; then
      fail "$f:$n: $own/ includes \"$target\" from the higher folder $to/"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$f" |
    sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done

shell='(\bsystem|\bpopen|\bexecl|\bexeclp|\bexecvp|\bposix_spawn\w*|\bwordexp)\s*\('
while IFS= read -r hit; do
  fail "$hit: starts a command interpreter or another program"
done < <(grep -HnE "$shell" "${files[@]}" || true)

# Rule 3. The files of the tree (git's list where there is one), their
# comment text extracted line by line as "file<TAB>line<TAB>text".
cd "$text_root"
if git -C "$text_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -z "${1:-}" ]; then
  mapfile -t text_files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
    '*.md' '*.in' '.ci/run' | LC_ALL=C sort)
else
  mapfile -t text_files < <(find . -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.sh' \
    -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.md' -o -name '*.in' \) | sed 's|^\./||' | LC_ALL=C sort)
fi
comments="$(mktemp)"
trap 'rm -f "$comments"' EXIT
if [ "${#text_files[@]}" -gt 0 ]; then
  awk -v OFS='\t' '
  FNR == 1 {
      kind = "hash"; block = 0
      if (FILENAME ~ /\.(cpp|hpp|h)$/) kind = "cxx"
      else if (FILENAME ~ /\.(md|in)$/) kind = "text"
  }
  kind == "text" { print FILENAME, FNR, $0; next }
  kind == "hash" {
      if (match($0, /(^|[ \t])#/)) print FILENAME, FNR, substr($0, RSTART + RLENGTH)
      next
  }
  {
      line = $0; out = ""
      if (block) {
          p = index(line, "*/")
          if (p == 0) { print FILENAME, FNR, line; next }
          out = substr(line, 1, p - 1); line = substr(line, p + 2); block = 0
      }
      if ((p = index(line, "//")) > 0) out = out " " substr(line, p + 2)
      else if ((p = index(line, "/*")) > 0) {
          rest = substr(line, p + 2); q = index(rest, "*/")
          if (q == 0) { out = out " " rest; block = 1 } else out = out " " substr(rest, 1, q - 1)
      }
      if (out != "") print FILENAME, FNR, out
  }' "${text_files[@]}" >"$comments"
fi
units='(nm|eV|meV|Ha|K|T|V|A|m|cm|Angstrom|s|ps|fs|um|GPa|mV|kV|percent)'
# The words the rules look for are put together here, so that this script
# does not spell them itself.
w_piece=pie
w_piece+=ce
w_part=P
w_part+=art
w_spec=specificatio
w_spec+=n
w_issue=iss
w_issue+=ue
# Each rule: the pattern of a breach; a sed program that takes away the text
# that only looks like one (a quantity with its unit, a "piece-wise" grid, the
# grid's input section), after which the line must still match; the label of
# the report.
number='[1-9][0-9]?\.[0-9]{3}'
rule_patterns=(
  "\b${w_part}s?[[:space:]]+[0-9]|\b[Pp]arts?[[:space:]]+[0-9]{1,2}\.[0-9]{3}\b"
  '\b[Pp]ieces?\b'
  "\b${w_part}s?\b"
  "\b(the|of|from|see|in)[[:space:]]+${number}[[:space:]]+[a-z]|\b[Ss]ections?[[:space:]]+${number}\b|(^|[[:space:]])${number}:"
  "\b[Ii]ssues?[[:space:]_-]*#?[0-9]+\b|\b(the|this|that|an) ${w_issue}\b"
  '(^|[^`_])\b[Ss]pe[c]s?\b($|[^`_])|\b[Ss]pecificatio[n]s?\b'
)
rule_allowed=(
  ''
  's/\b[Pp]ieces?-wise\b//g'
  ''
  "s/\b${number}[[:space:]]+${units}\b//g"
  ''
  's/[[:alnum:]_$-]*[-_][Ss]pecificatio[n]s?\b//g; s/\b[Gg]rid [Ss]pecificatio[n]s?\b//g'
)
rule_labels=(
  'names a numbered part'
  "says \"${w_piece}\""
  "says \"${w_part}\""
  'cites a section number'
  "names an ${w_issue}"
  "names the ${w_spec}"
)
for i in "${!rule_patterns[@]}"; do
  pattern="${rule_patterns[$i]}"
  allowed="${rule_allowed[$i]}"
  what="${rule_labels[$i]}"
  while IFS=$'\t' read -r file n text; do
    if [ -n "$allowed" ] && ! grep -qE "$pattern" <<<"$(sed -E "$allowed" <<<"$text")"; then
      continue
    fi
    fail "$file:$n: the comment $what (rule 3 of scripts/check-sources.sh): $text"
  done < <(awk -F '\t' -v OFS='\t' '{ t = $0; sub(/^[^\t]*\t[^\t]*\t/, "", t); print $1, $2, t }' "$comments" |
    grep -E $'^[^\t]*\t[^\t]*\t.*('"$pattern"')' || true)
done

if [ "$status" -eq 0 ]; then
  echo "check-sources: ${#files[@]} files, include direction and no command interpreter; ${#text_files[@]} files, comments name no outside document: OK"
fi
exit "$status"
