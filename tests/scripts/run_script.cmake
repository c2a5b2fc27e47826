# Runs one automation script and compares its report with the expected one.
#
#   cmake -DQUILVANE=... -DSCRIPT=NAME.qvs -DEXPECTED=NAME.expected -DWORK=dir -DSOURCE_DIR=...
#         -P run_script.cmake
#
# WORK is emptied, then filled as the script's header says, and becomes the current directory
# of `QUILVANE --headless --module WORK/quilvane --script SCRIPT -- ARGS`, with QV_SOURCE_DIR
# set to SOURCE_DIR. The report (standard output) must equal EXPECTED byte for byte; on a
# mismatch a unified diff is printed and the test fails. The exit code must agree with the
# report's last line (`exit N`, or 2 after a `script error`).
#
# The header is the block of comment and blank lines at the top of the script. These lines in
# it set up the run (the automation mode itself skips them as comments):
#
#   # args: WORDS...            the command-line words (shell-like quoting: "a b" is one word)
#   # module: PATH              the module path, relative to WORK (default: quilvane)
#   # file NAME "BYTES"         creates WORK/NAME with BYTES, written with the script's escapes
#                               \\ \" \n \r \t \xHH (directories are created as needed)
#   # copy NAME FROM            copies SOURCE_DIR/FROM to WORK/NAME
#   # generate NAME SIZE PATTERN
#                               creates WORK/NAME of SIZE bytes after PATTERN:
#                                 lines  numbered text lines "0000000 text line\n" (18 bytes each,
#                                        numbered from 0; the last one is cut at SIZE)
#                                 zeros  all 0x00
#                                 bytes  0x00, 0x01 ... 0xFF, 0x00 ... repeating
#                                 lf     all LF (0x0A)
#
# The absolute path of WORK is written as WORK in the report before it is compared, so the
# expected reports do not depend on where the build lies.

cmake_minimum_required(VERSION 3.25)

foreach(var QUILVANE SCRIPT EXPECTED WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_script.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED SOURCE_DIR)
  set(SOURCE_DIR "")
endif()

if(WORK MATCHES "\\.")
  message(WARNING "WORK (${WORK}) holds a '.': the program cuts its module path there")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Writes bytes given with the script's escapes to a file (printf %b knows \\ \n \r \t \xHH).
function(write_escaped path escaped)
  string(REPLACE "\\\\" "@QV-BACKSLASH@" text "${escaped}")
  string(REPLACE "\\\"" "\"" text "${text}")
  string(REPLACE "@QV-BACKSLASH@" "\\\\" text "${text}")
  get_filename_component(dir "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND printf "%b" "${text}" OUTPUT_FILE "${path}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run_script.cmake: cannot write ${path}")
  endif()
endfunction()

function(generate path size pattern)
  get_filename_component(dir "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  if(pattern STREQUAL "zeros")
    set(command "head -c \"$1\" /dev/zero > \"$2\"")
  elseif(pattern STREQUAL "lf")
    set(command "head -c \"$1\" /dev/zero | tr '\\000' '\\n' > \"$2\"")
  elseif(pattern STREQUAL "lines")
    set(command "seq -f '%07.0f text line' 0 $(( $1 / 18 + 1 )) | head -c \"$1\" > \"$2\"")
  elseif(pattern STREQUAL "bytes")
    set(all "")
    foreach(i RANGE 255)
      math(EXPR hex "${i}" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${hex}" 2 -1 digits)
      string(LENGTH "${digits}" n)
      if(n EQUAL 1)
        set(digits "0${digits}")
      endif()
      string(APPEND all "\\x${digits}")
    endforeach()
    write_escaped("${path}.256" "${all}")
    set(command "b=\"$2.256\"; while [ $(stat -c %s \"$b\") -lt \"$1\" ]; do cat \"$b\" \"$b\" > \"$b.2\"; mv \"$b.2\" \"$b\"; done; head -c \"$1\" \"$b\" > \"$2\"; rm -f \"$b\"")
  else()
    message(FATAL_ERROR "run_script.cmake: unknown pattern ${pattern}")
  endif()
  execute_process(COMMAND sh -c "${command}" sh "${size}" "${path}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run_script.cmake: cannot generate ${path}")
  endif()
endfunction()

# Read the header; semicolons and brackets would split CMake lists, so they travel masked.
file(READ "${SCRIPT}" script_text)
string(REPLACE ";" "@QV-SEMI@" script_text "${script_text}")
string(REPLACE "[" "@QV-LB@" script_text "${script_text}")
string(REPLACE "]" "@QV-RB@" script_text "${script_text}")
string(REPLACE "\r" "" script_text "${script_text}")
string(REPLACE "\n" ";" script_lines "${script_text}")

set(args "")
set(module "quilvane")
foreach(line IN LISTS script_lines)
  if(NOT line MATCHES "^[ \t]*(#.*)?$")
    break()
  endif()
  string(REPLACE "@QV-LB@" "[" line "${line}")
  string(REPLACE "@QV-RB@" "]" line "${line}")
  if(line MATCHES "^# args:(.*)$")
    string(REPLACE "@QV-SEMI@" ";" words "${CMAKE_MATCH_1}")
    separate_arguments(args UNIX_COMMAND "${words}")
  elseif(line MATCHES "^# module:[ \t]*(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" module)
  elseif(line MATCHES "^# file[ \t]+([^ \t]+)[ \t]+\"(.*)\"[ \t]*$")
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "@QV-SEMI@" "\\x3b" bytes "${CMAKE_MATCH_2}")
    write_escaped("${WORK}/${name}" "${bytes}")
  elseif(line MATCHES "^# copy[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]*$")
    set(name "${CMAKE_MATCH_1}")
    set(from "${SOURCE_DIR}/${CMAKE_MATCH_2}")
    get_filename_component(dir "${WORK}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${from}" "${WORK}/${name}" RESULT copied)
    if(NOT copied EQUAL 0)
      message(FATAL_ERROR "run_script.cmake: cannot copy ${from}: ${copied}")
    endif()
  elseif(line MATCHES "^# generate[ \t]+([^ \t]+)[ \t]+([0-9]+)[ \t]+([a-z]+)[ \t]*$")
    generate("${WORK}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}")
  elseif(line MATCHES "^# (args|module|file|copy|generate)")
    message(FATAL_ERROR "run_script.cmake: cannot read the header line: ${line}")
  endif()
endforeach()

set(ENV{QV_SOURCE_DIR} "${SOURCE_DIR}")
execute_process(
  COMMAND "${QUILVANE}" --headless --module "${WORK}/${module}" --script "${SCRIPT}" -- ${args}
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE report
  ERROR_VARIABLE errors
  RESULT_VARIABLE code
  TIMEOUT 100)

string(REPLACE "${WORK}" "WORK" report "${report}")
get_filename_component(name "${SCRIPT}" NAME_WE)
set(actual "${WORK}/../${name}.actual")
file(WRITE "${actual}" "${report}")
file(READ "${EXPECTED}" expected)

if(NOT report STREQUAL expected)
  execute_process(COMMAND diff -u "${EXPECTED}" "${actual}" OUTPUT_VARIABLE difference)
  message("${difference}")
  if(errors)
    message("standard error:\n${errors}")
  endif()
  message(FATAL_ERROR "The report of ${name} differs from ${EXPECTED} (the whole report is in ${actual})")
endif()

# The exit code must be the one the report ends with.
if(report MATCHES "exit (-?[0-9]+)\n$")
  set(reported "${CMAKE_MATCH_1}")
elseif(report MATCHES "script error [0-9]+: [^\n]*\n$")
  set(reported 2)
else()
  message(FATAL_ERROR "The report of ${name} ends with neither exit nor a script error")
endif()
if(NOT code STREQUAL "${reported}")
  message(FATAL_ERROR "${name} ended with ${code}, its report says ${reported}")
endif()
