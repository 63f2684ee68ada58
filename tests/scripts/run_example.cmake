# Runs one shipped example the way a user runs it, in a fresh folder, and
# checks how it ended. Called by the tests of the label "examples"
# (tests/CMakeLists.txt) as
#   cmake -DPROGRAM=... -DINPUT=... -DDATA=... -DWORK=... -DTIMEOUT=... -P run_example.cmake
# PROGRAM  the built semquill3 or semquill
# INPUT    the example's input file
# DATA     the folder whose contents a semquill3 run needs in its working
#          directory (keywords.in, db_keys.in, database.in, the NEGF tables);
#          empty for semquill, which finds its validators and databases itself
# WORK     the run folder: removed and made anew
# TIMEOUT  seconds after which the run is ended and the test fails
#
# The run folder gets a copy of DATA's contents and of the example's files:
# for an input D/D.in, the main input of its own folder D, every file and
# folder of D; for any other input, the input and every file beside it that
# is not an input (such as the .dat files that examples import). The program
# runs there on its copy: semquill3 with "-inputfile NAME", semquill with
# NAME as its argument. Standard output and error go to WORK/run.log.
#
# The test asserts:
# - the exit status is the one that the header of the input (its leading
#   comment lines) states in a line "Exit status: N", else 0;
# - no line of the log begins with "Error" or "ERROR" (after blanks),
#   unless the header has a line "Error lines: ..." that says why.
# A semquill input whose header has a line "Parse-only: ..." is an input
# meant for "semquill -p", which a full run cannot complete: it is first
# run with -p (log WORK/parse.log), which must end with status 0 and print
# no such line; then the full run is checked as above.
cmake_minimum_required(VERSION 3.20)

foreach(arg PROGRAM INPUT WORK TIMEOUT)
  if(NOT DEFINED ${arg} OR "${${arg}}" STREQUAL "")
    message(FATAL_ERROR "run_example.cmake: -D${arg}=... is missing")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(DATA)
  file(COPY "${DATA}/" DESTINATION "${WORK}")
endif()

cmake_path(GET INPUT FILENAME name)
cmake_path(GET INPUT STEM stem)
cmake_path(GET INPUT PARENT_PATH folder)
cmake_path(GET folder FILENAME folder_name)
if(stem STREQUAL folder_name)
  file(COPY "${folder}/" DESTINATION "${WORK}")
else()
  file(GLOB beside LIST_DIRECTORIES false "${folder}/*")
  list(FILTER beside EXCLUDE REGEX "\\.in$")
  file(COPY "${INPUT}" ${beside} DESTINATION "${WORK}")
endif()

# The header: the comment lines ("!" or "#") and blank lines before the
# first line of input.
# (A ";" would split a line of a CMake list: it becomes a ",".)
file(READ "${INPUT}" text)
string(REPLACE ";" "," text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" input_lines "${text}")
set(expected_status 0)
set(error_lines_explained OFF)
set(parse_only OFF)
foreach(line IN LISTS input_lines)
  if(line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*[!#]")
    break()
  endif()
  if(line MATCHES "^[ \t]*[!#][ \t]*Exit status:[ \t]*([0-9]+)")
    set(expected_status ${CMAKE_MATCH_1})
  elseif(line MATCHES "^[ \t]*[!#][ \t]*Error lines:[ \t]*[^ \t]")
    set(error_lines_explained ON)
  elseif(line MATCHES "^[ \t]*[!#][ \t]*Parse-only:[ \t]*[^ \t]")
    set(parse_only ON)
  endif()
endforeach()

# Runs the program with the further arguments, its log in WORK/`log_name`;
# sets `status` to its exit status and `error_lines` to the lines of the log
# that begin with "Error" or "ERROR".
function(run_program log_name)
  set(log "${WORK}/${log_name}")
  string(TIMESTAMP start "%s")
  execute_process(
    COMMAND "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_FILE "${log}"
    ERROR_FILE "${log}"
    RESULT_VARIABLE result
    TIMEOUT ${TIMEOUT})
  string(TIMESTAMP end "%s")
  math(EXPR seconds "${end} - ${start}")
  message(STATUS "${name} ${ARGN}: exit status ${result} after ${seconds} s; log: ${log}")
  file(STRINGS "${log}" errors REGEX "^[ \t]*(Error|ERROR)" ENCODING UTF-8)
  set(status "${result}" PARENT_SCOPE)
  set(error_lines "${errors}" PARENT_SCOPE)
endfunction()

# Ends the test with `faults`, followed by the last lines of WORK/`log_name`.
function(fail log_name faults)
  set(log "${WORK}/${log_name}")
  file(STRINGS "${log}" log_lines ENCODING UTF-8)
  list(LENGTH log_lines count)
  set(first 0)
  if(count GREATER 40)
    math(EXPR first "${count} - 40")
  endif()
  list(SUBLIST log_lines ${first} 40 tail)
  list(JOIN tail "\n" tail)
  message(FATAL_ERROR "${INPUT}:\n${faults}The last lines of ${log}:\n${tail}")
endfunction()

cmake_path(GET PROGRAM STEM program_name)
set(semquill3_run OFF)
if(program_name MATCHES "^semquill3")
  set(semquill3_run ON)
endif()

if(parse_only)
  if(semquill3_run)
    message(FATAL_ERROR "${INPUT}: \"Parse-only:\" is for semquill inputs (semquill -p)")
  endif()
  run_program(parse.log -p "${name}")
  if(NOT status STREQUAL "0" OR error_lines)
    list(JOIN error_lines "\n  " shown)
    fail(parse.log "semquill -p: exit status ${status}, expected 0\n  ${shown}\n")
  endif()
endif()

if(semquill3_run)
  run_program(run.log -inputfile "${name}")
else()
  run_program(run.log "${name}")
endif()
set(faults "")
if(NOT status STREQUAL expected_status)
  string(APPEND faults "exit status ${status}, expected ${expected_status}\n")
endif()
if(error_lines AND NOT error_lines_explained)
  list(JOIN error_lines "\n  " shown)
  string(APPEND faults "lines beginning with \"Error\", which the header does not explain:\n  ${shown}\n")
endif()
if(faults)
  fail(run.log "${faults}")
endif()
