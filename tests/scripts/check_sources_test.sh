#!/usr/bin/env bash
# Runs scripts/check-sources.sh on small source trees, one file each, and
# checks that it passes or fails them as it should.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/check-sources.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# expected result | file | its text (\n between lines)
# The words the rule looks for, put together here so that this file reads as
# what it is: cases of the rule, not references of its own.
word_part=P
word_part+=art
word_short=sp
word_short+=ec
word_piece=pie
word_piece+=ce
word_issue=iss
word_issue+=ue
word_long=Specificatio
word_long+=n
word_section=Sec
word_section+=tion
number=31
number+=.415
cases=(
  'fail|common/datetime.cpp|#include "common/stop.hpp"\n#include "input_parser/auxiliaries_input_parser/convert_int_character.hpp"'
  'fail|numerical_library/newton/solver.hpp|#include "output/write.hpp"'
  'fail|output/writer.cpp|#include "control_routines/flow_control.hpp"'
  'pass|output/output_raw_data.cpp|#include "control_routines/flow_control.hpp"'
  'pass|input_parser/input_driver.cpp|#include "control_routines/control_optics.hpp"\n#include "output/get_control_output.hpp"'
  'fail|input_parser/input_driver.cpp|#include "setup_structure/allocate_one.hpp"'
  'pass|grid_and_geometry/mesh.cpp|#include "discretization/boxes.hpp"\n#include "interface_to_input_parser/a.hpp"'
  'pass|discretization/boxes.cpp|#include "grid_and_geometry/gitter.hpp"'
  'pass|main.cpp|#include "main/main_program.hpp"\n#include "strain/voigt.hpp"'
  'pass|strain/voigt.cpp|  #  include "common/output.hpp"\n#include <vector>\n#include "local.hpp"'
  'fail|strain/strain_matrix.cpp|#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"'
  'fail|densities/dopant_density.cpp|#include "CBR/cbr_data.hpp"'
  'fail|densities/a.cpp|#include "poisson_block/poisson_control.hpp"'
  'pass|densities/densities.cpp|#include "poisson_block/poisson_control.hpp"'
  'pass|profiles/a.cpp|#include "CBR/cbr_data.hpp"\n#include "densities/densities.hpp"\n#include "strain/voigt.hpp"'
  'pass|current_block/a.cpp|#include "current_poisson/current_poisson.hpp"'
  'pass|current_poisson/a.cpp|#include "current_block/current.hpp"'
  'fail|CBR/a.cpp|#include "main/main_program.hpp"'
  'fail|unplaced_folder/a.cpp|#include "common/output.hpp"'
  'fail|common/a.cpp|#include "unplaced_folder/a.hpp"'
  'fail|common/environment.cpp|int f() { return std::system("mkdir x"); }'
  'fail|output/pipe.cpp|auto* p = popen ("ls", "r");'
  'pass|output/names.cpp|const char* s = "operatingsystem"; int currentsystem(int);'
  "fail|common/records.cpp|// nev states per valley, as in ${number} of the text."
  "fail|common/bands.cpp|int n = 19; // bands 1..19, from the ${number} model."
  "fail|common/rule.hpp|/* The step\\n   follows ${word_part} 7.5 of the method. */\\nint f();"
  "fail|common/steps.hpp|// The ${word_piece}s of the set-up, in the order it calls them."
  "fail|common/share.hpp|// ${word_part} of the box of a node."
  "fail|common/quote.cpp|// The sheet density the ${word_issue} quotes."
  "fail|common/floor.cpp|double r = 1e-10; // the rounding floor, as ${word_issue} 137 asks"
  "fail|scripts/setup.sh|x=1 # as the ${word_short} says"
  "fail|notes.md|The solver follows ${word_part}s 4 to 6."
  "fail|example.in|! the gate of ${word_piece} 12"
  "pass|common/numbers.cpp|// A mass of 0.067, a gap of 26.543 nm and a scale 1.009 give\\n// the real part of a wave function, and peaks 2.5 nm apart.\\nconst char* s = \"real part of psi\"; // \`${word_short}\` names the key"
  "fail|common/label.cpp|const char* s = \"Real ${word_part} 3\"; // a column label"
  "fail|common/url.cpp|const char* s = \"http://host/${word_short}\"; int n = 1'000;"
  "fail|common/raw.cpp|const char* s = R\"x(the first line\\nas the ${word_long,,} says)x\";"
  "pass|common/quotes.cpp|char q = '\"'; int ${word_part} = 2; double x = 1'5; int ${word_piece} = 3;\\nconst char* t = \"a \\\\\" quote\"; int ${word_short} = 4;"
  "fail|scripts/echo.sh|echo \"${word_part} 3 of \${#names[@]}\" # prints the header"
  "fail|common/upper_long.cpp|// The ${word_long^^} asks for two steps."
  "fail|common/upper_short.cpp|// as the ${word_short^^} says"
  "fail|common/upper_part.cpp|// see ${word_part^^} 15.141"
  "fail|common/upper_piece.cpp|// ${word_piece^^} 3 of the set-up"
  "fail|common/upper_issue.cpp|// as ${word_issue^^} 156 asks"
  "fail|common/mixed.cpp|const char* s = \"the ${word_long} of the run\";"
  "fail|numerical_library/unit.f90|! the ${word_short} of the routine"
  "fail|data/input.val|x { TYPE = real } # ${word_part} 12.345"
  "fail|tests/table.dat|1.0 2.0 ${word_issue^} 12"
  "pass|common/printed.cpp|const char* a = \"Amplitude Real ${word_part}\", *b = \"Unknown type ${word_long,,}\";\\nconst char* c = \"add a ${word_piece} of code\", *d = \"GRID ${word_long^^}S\";"
  "fail|common/said.cpp|// The step is taken as the ${word_long} says."
  "fail|common/per.cpp|// Order of the terms per ${word_long,,}."
  "fail|common/device.hpp|// The ${word_long,,}s of the device, one per region."
  "fail|common/see.cpp|// see ${word_section} ${number} of the document"
  "fail|common/lead.cpp|// ${number}: the rule for the contacts"
  "fail|scripts/run.sh|y=2 # see ${word_issue}-148"
  "pass|common/grid.cpp|// A ${word_piece}-wise linear grid between the planes of the grid ${word_long,,}.\n// The \$grid-${word_long,,} section; a density of 2.718 eV: the scale."
  # Names: file names (folders too) and the names of the code and of other text, in any letter case.
  "fail|common/${word_long,,}_${word_piece}_03.cpp|int step = 1;"
  "fail|common/${word_short^^}${word_piece^}3.hpp|int step = 1;"
  "fail|tests/${word_issue^}-156.md|Notes on the solver."
  "fail|${word_long^^}S/notes.md|Notes on the solver."
  "fail|common/steps.cpp|int ${word_part,,}_30_103_step = 1;"
  "fail|common/upper_name.cpp|const int ${word_part^^}_15_141 = 2;"
  "fail|common/camel.cpp|void ${word_part}30Step(); int ${word_issue}156Count = 0;"
  "fail|common/reader.hpp|struct ${word_long}Notes {};"
  "fail|common/named.cpp|// the count of ${word_piece}_3, read by the set-up"
  "fail|data/input.val|${word_part,,}_12_345 { TYPE = real  OPT = yes }"
  "pass|optics/reader.cpp|void read_${word_long,,}s1d(); int real_${word_part,,} = 1, ${word_part,,}s_of = 2;\nint ${word_piece}wise = 3; // the ${word_short}_found flag, ${word_part}Count and read_${word_long,,}s1D"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r expected file text <<<"$row"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%b\n' "$text" >"$tree/$file"
  if out="$(bash "$check" "$tree" 2>&1)"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $file should $expected, did $got: $out"
    failures=$((failures + 1))
  elif [ "$got" = fail ] && [[ "$out" != *"$file"* ]]; then
    echo "FAILED: the report does not name $file: $out"
    failures=$((failures + 1))
  fi
done

# A source folder given relative to the working directory: the checker
# changes into the folder more than once and must find it each time.
rm -rf "$work/tree"
mkdir -p "$work/tree/common"
printf '%s\n' '#include "output/write.hpp"' >"$work/tree/common/a.cpp"
if out="$(cd "$work" && bash "$check" tree 2>&1)" || [[ "$out" != *"common/a.cpp:1: common/ includes"* ]]; then
  echo "FAILED: a relative folder with a breach: $out"
  failures=$((failures + 1))
fi
printf '%s\n' '#include <vector>' >"$work/tree/common/a.cpp"
if ! out="$(cd "$work" && bash "$check" tree 2>&1)"; then
  echo "FAILED: a relative folder without a breach: $out"
  failures=$((failures + 1))
fi

# The mode without an argument reads the files that git lists, of every
# kind: a scratch repository whose listed .md and .val files hold a breach
# each, beside an unlisted file that holds one too.
repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/semquill3/common" "$repo/data"
cp "$check" "$repo/scripts/check-sources.sh"
printf '%s\n' '#include <vector>' >"$repo/semquill3/common/a.cpp"
printf '%s\n' "The solver follows ${word_part}s 4 to 6." >"$repo/notes.md"
printf '%s\n' "x { TYPE = real } # ${word_part} 12.345" >"$repo/data/input.val"
if git -C "$repo" init -q && git -C "$repo" add scripts semquill3 notes.md data; then
  printf '%s\n' "As the ${word_short} says." >"$repo/unlisted.md"
  out="$(cd "$work" && bash "$repo/scripts/check-sources.sh" 2>&1)" && got=pass || got=fail
  if [ "$got" != fail ] || [[ "$out" != *"notes.md:1:"* ]] || [[ "$out" != *"data/input.val:1:"* ]] ||
    [[ "$out" == *unlisted.md* ]]; then
    echo "FAILED: the git-listed mode on a scratch repository ($got): $out"
    failures=$((failures + 1))
  fi
else
  echo "FAILED: no scratch repository could be made"
  failures=$((failures + 1))
fi

# The sources of this tree keep every rule, this file among them.
if ! out="$(bash "$check" 2>&1)"; then
  echo "FAILED: the sources break a rule:"
  echo "$out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "check_sources_test: every case as expected"
[ "$failures" -eq 0 ]
