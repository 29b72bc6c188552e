# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a program binary (BIN, named NAME, version VERSION) the way a user
# does and checks the host's command line: help, version, a bad option, no
# display, and a short headless run. Usage:
#   cmake -DBIN=... -DNAME=... -DVERSION=... -DWORK=... -P check_cli.cmake

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: expected [${expected}], got [${actual}]")
  endif()
endfunction()

function(expect_contains what text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: [${part}] missing in [${text}]")
  endif()
endfunction()

execute_process(COMMAND ${BIN} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("--help exit code" "${rc}" "0")
expect("--help stderr" "${err}" "")
string(FIND "${out}" "Usage: ${NAME} [HOST OPTION]..." at)
expect("--help synopsis at the start" "${at}" "0")
expect_contains("--help" "${out}" "--screenshot=MS:FILE")

execute_process(COMMAND ${BIN} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("--version exit code" "${rc}" "0")
expect("--version" "${out}" "${NAME} ${VERSION}\n")

execute_process(COMMAND ${BIN} --bogus RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("bad option exit code" "${rc}" "2")
expect("bad option stdout" "${out}" "")
expect("bad option stderr" "${err}" "${NAME}: unknown option '--bogus'\nTry '${NAME} --help'.\n")

unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{SDL_VIDEODRIVER})
execute_process(COMMAND ${BIN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("no display exit code" "${rc}" "2")
expect("no display stdout" "${out}" "")
expect_contains("no display" "${err}" "--headless")
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines count)
expect("no display: lines on stderr" "${count}" "1")

file(MAKE_DIRECTORY ${WORK})
set(dump ${WORK}/${NAME}-dump.bin)
file(REMOVE ${dump})
execute_process(
  COMMAND ${BIN} --headless --date=1995-03-05 --time=09:04 --key=3000:Esc --dump-screen=${dump}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("headless run exit code" "${rc}" "0")
expect("headless run stderr" "${err}" "")
# The dump holds binary cells after its first line: compare bytes.
file(READ ${dump} head LIMIT 17 HEX)
string(HEX "TEXTSCREEN 80 25 " expected)
expect("dump header" "${head}" "${expected}")
