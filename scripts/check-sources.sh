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
# 3. Text speaks of the code alone. The comments and string literals of the
#    C++ sources and the whole text of every other text file of the tree
#    (scripts, CMake files, Markdown, inputs, validators, tables, the Fortran
#    unit) name no outside document: no numbered part or section of one, no
#    issue number, and none of the words that point at one (the patterns of
#    rule_patterns below), in any letter case. The one word that is also
#    plain English in lower case, "part", counts with a capital first letter
#    (any case after it), or in lower case before a number of a numbered
#    section. The names are read too, in any letter case: every file name
#    (and folder) of the list, every name of the C++ code and every compound
#    name of the other text, each split into its words ("_", ".", "-", "/",
#    capitals, digits); no word of a numbered section stands before a number
#    there, and no name holds the word of the document. A comment says what
#    the code does and why. This checker and its test, too, keep the rule:
#    they put the words they look for together at run time.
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
  # The states of a CBR run's main region take its closed boundary conditions, whatever the words of its model.
  [electronic_structure/setup_and_storage_of_data/state_measures.cpp]="CBR"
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

# Every file's folder has a place; then every include of a folder, found by
# one search over all files.
unplaced=" "
for f in "${files[@]}"; do
  own="${f%%/*}"
  if [ -z "${level[$own]:-}" ]; then
    fail "$f: folder '$own' has no place in the include order (scripts/check-sources.sh)"
    unplaced+="$f "
  fi
done
if [ "${#files[@]}" -gt 0 ]; then
  while IFS=: read -r f n target; do
    [[ "$unplaced" == *" $f "* ]] && continue
    own="${f%%/*}"
    to="${target%%/*}"
    [ "$to" = "$own" ] && continue
    if [ -z "${level[$to]:-}" ]; then
      fail "$f:$n: includes \"$target\" from folder '$to', which has no place in the include order"
    elif [ "${level[$to]}" -gt "${level[$own]}" ] && [[ " ${allowed[$f]:-} " != *" $to "* ]]; then
      fail "$f:$n: $own/ includes \"$target\" from the higher folder $to/"
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "${files[@]}" |
    sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/' || true)
fi

shell='(\bsystem|\bpopen|\bexecl|\bexeclp|\bexecvp|\bposix_spawn\w*|\bwordexp)\s*\('
while IFS= read -r hit; do
  fail "$hit: starts a command interpreter or another program"
done < <(grep -HnE "$shell" "${files[@]}" || true)

# Rule 3. The text files of the tree (git's list where there is one), their
# text extracted line by line as "file<TAB>line<TAB>text": of a C++ source its
# comments and string literals, of any other file every line.
cd "$text_root"
if git -C "$text_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -z "${1:-}" ]; then
  mapfile -t listed < <(git ls-files | LC_ALL=C sort)
else
  mapfile -t listed < <(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
fi
# The files grep takes for text (it leaves out those that hold binary data).
text_files=()
if [ "${#listed[@]}" -gt 0 ]; then
  mapfile -t text_files < <(printf '%s\0' "${listed[@]}" | xargs -0 grep -lI '' -- 2>/dev/null || true)
fi
comments="$(mktemp)"
code="$(mktemp)"
trap 'rm -f "$comments" "$code"' EXIT
if [ "${#text_files[@]}" -gt 0 ]; then
  # A C++ line is read from its start: the next comment or literal that
  # begins on it is found by one search, and skipped over by another, so a
  # "//" inside a string starts no comment. Raw strings and block comments may
  # go on over several lines; a "'" between two digits separates them. What
  # lies outside the comments and literals, the code with its names, goes to
  # a file of its own.
  awk -v OFS='\t' -v code="$code" '
  FNR == 1 { cxx = FILENAME ~ /\.(cpp|hpp|h)$/; state = "" }
  !cxx { print FILENAME, FNR, $0; next }
  {
      line = $0; out = ""; names = ""
      while (line != "") {
          if (state == "block" || state == "raw") {
              end = state == "block" ? "*/" : raw_end
              p = index(line, end)
              if (p == 0) { out = out " " line; line = ""; break }
              out = out " " substr(line, 1, p - 1); line = substr(line, p + length(end)); state = ""
              continue
          }
          if (!match(line, /\/\/|\/\*|"|\047/)) { names = names " " line; break }
          token = substr(line, RSTART, RLENGTH); before = substr(line, 1, RSTART - 1)
          names = names " " before
          line = substr(line, RSTART + RLENGTH)
          if (token == "//") { out = out " " line; line = ""; break }
          if (token == "/*") { state = "block"; continue }
          if (token == "\"" && before ~ /(^|[^A-Za-z0-9_])(u8|u|U|L)?R$/ && match(line, /^[^ ()\\\t]*\(/)) {
              raw_end = ")" substr(line, 1, RLENGTH - 1) "\""; line = substr(line, RLENGTH + 1); state = "raw"
              continue
          }
          if (token == "\047" && before ~ /[0-9A-Fa-f]$/ && line ~ /^[0-9A-Fa-f]/) continue
          closing = token == "\"" ? "^([^\"\\\\]|\\\\.)*\"" : "^([^\047\\\\]|\\\\.)*\047"
          if (match(line, closing)) {
              out = out " " substr(line, 1, RLENGTH - 1); line = substr(line, RLENGTH + 1)
          } else {
              out = out " " line; line = ""
          }
      }
      if (out != "") print FILENAME, FNR, out
      if (names ~ /[A-Za-z]/) print FILENAME, FNR, names >code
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
# "part" in any letter case, and with a capital first letter.
w_part_any='[Pp][Aa][Rr][Tt]'
w_part_capital='P[Aa][Rr][Tt]'
# Each rule: the pattern of a breach; whether it is matched in any letter
# case (i) or as written (s, the two rules of "part", whose patterns give
# their cases themselves); a sed program that takes away the text that only
# looks like one, after which the line must still match; the label of the
# report. What only looks like one: a quantity with its unit, a "piece-wise"
# grid, the grid's input section, and the words in their everyday sense in
# the texts that the programs print as they are worded (the real and the
# imaginary part of a wave function, the type or material of an entry, the
# domain of a grid, a piece of code).
number='[1-9][0-9]?\.[0-9]{3}'
rule_patterns=(
  "\b${w_part_capital}[Ss]?[[:space:]]+[0-9]|\b${w_part_any}[Ss]?[[:space:]]+[0-9]{1,2}\.[0-9]{3}\b"
  '\bpieces?\b'
  "\b${w_part_capital}[Ss]?\b"
  "\b(the|of|from|see|in)[[:space:]]+${number}[[:space:]]+[a-z]|\bsections?[[:space:]]+${number}\b|(^|[[:space:]])${number}:"
  "\b${w_issue}s?[[:space:]_-]*#?[0-9]+\b|\b(the|this|that|an) ${w_issue}\b"
  '(^|[^`_])\bspe[c]s?\b($|[^`_])|\bspecificatio[n]s?\b'
)
rule_case=(s i s i i i)
rule_allowed=(
  ''
  's/\bpieces?-wise\b//gI; s/\bpieces? of code\b//gI'
  's/\b(real|imaginary) part\b//gI'
  "s/\b${number}[[:space:]]+${units}\b//g"
  ''
  's/[[:alnum:]_$-]*[-_]specificatio[n]s?\b//gI; s/\b(grid|type|material|domain) specificatio[n]s?\b//gI;
   s/\bspecificatio[n]s? of (interfaces|the alloy|optics)\b//gI; s/\b(missing in|inconsistency with) specificatio[n]s?\b//gI'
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
  case_flag=()
  [ "${rule_case[$i]}" = i ] && case_flag=(-i)
  while IFS=$'\t' read -r file n text; do
    if [ -n "$allowed" ] && ! grep -q "${case_flag[@]}" -E "$pattern" <<<"$(sed -E "$allowed" <<<"$text")"; then
      continue
    fi
    fail "$file:$n: the text $what (rule 3 of scripts/check-sources.sh): $text"
  done < <(awk -F '\t' -v OFS='\t' '{ t = $0; sub(/^[^\t]*\t[^\t]*\t/, "", t); print $1, $2, t }' "$comments" |
    grep "${case_flag[@]}" -E $'^[^\t]*\t[^\t]*\t.*('"$pattern"')' || true)
done

# The names: every file name the list holds (its folders included), every
# name of the C++ code, and every compound name of the other text (a name
# with "_", a digit or an inner capital: "read_alloy_info", "x2",
# "materialInfo"; a plain word is the text rules' own). A name is read as its
# words, split at "_", ".", "-", "/", at a capital after a small letter and
# between letters and digits, in any letter case: a word of a numbered
# section followed by a number, or the word of the document itself, breaks
# the rule. The optics reader that reads the descriptions of its data files
# keeps its name. In awk, whose regular expressions have no back references,
# the words are split character by character.
names_awk='
function words(t,   i, n, c, p, q, w) {
    w = ""; n = length(t)
    for (i = 1; i <= n; i++) {
        c = substr(t, i, 1)
        if (c ~ /[^A-Za-z0-9]/) { w = w " "; continue }
        p = i > 1 ? substr(t, i - 1, 1) : ""; q = substr(t, i + 1, 1)
        if ((p ~ /[a-z]/ && c ~ /[A-Z]/) || (p ~ /[A-Za-z]/ && c ~ /[0-9]/) || (p ~ /[0-9]/ && c ~ /[A-Za-z]/) ||
            (p ~ /[A-Z]/ && c ~ /[A-Z]/ && q ~ /[a-z]/))
            w = w " "
        w = w c
    }
    gsub(/ +/, " ", w)
    return " " tolower(w) " "
}
function breach(w) {
    if (w ~ (" (" sections ")s? [0-9]+ ")) return "a numbered section"
    if (w ~ (" " document "s? ") && w !~ (" read " document "s? ")) return "the document"
    return ""
}'
# The words in lower case, as the names are compared.
name_words=(-v "sections=${w_part,,}|${w_piece}|${w_issue}" -v "document=${w_spec}"
  -v "candidates=${w_part,,}|${w_piece}|${w_issue}|${w_spec}")
while IFS= read -r hit; do
  fail "$hit (rule 3 of scripts/check-sources.sh)"
done < <(printf '%s\n' "${listed[@]}" | awk "${name_words[@]}" "$names_awk"'
  { why = breach(words($0)); if (why != "") print $0 ": the file name names " why }' || true)
while IFS= read -r hit; do
  fail "$hit (rule 3 of scripts/check-sources.sh)"
done < <(awk -F '\t' -v code="$code" "${name_words[@]}" "$names_awk"'
  {
      t = $0; sub(/^[^\t]*\t[^\t]*\t/, "", t)
      in_code = FILENAME == code
      while (match(t, /[A-Za-z0-9_]+/)) {
          name = substr(t, RSTART, RLENGTH); t = substr(t, RSTART + RLENGTH)
          if (tolower(name) !~ candidates) continue
          if (!in_code && name !~ /_|[0-9]|[a-z][A-Z]/) continue
          why = breach(words(name))
          if (why != "") print $1 ":" $2 ": the name \"" name "\" names " why
      }
  }' "$comments" "$code" || true)

if [ "$status" -eq 0 ]; then
  echo "check-sources: ${#files[@]} files, include direction and no command interpreter; ${#text_files[@]} text files, whose text and names, and ${#listed[@]} file names, name no outside document: OK"
fi
exit "$status"
