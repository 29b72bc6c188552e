# SPDX-License-Identifier: GPL-2.0-or-later
# Tests beyond the GoogleTest executables.

# The real program binaries on the command line, as a user runs them.
foreach(program tika umzug)
  add_test(NAME cli_${program}
           COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:${program}> -DNAME=${program}
                   -DVERSION=${PROJECT_VERSION} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/cli
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/host/check_cli.cmake)
endforeach()

# README.md and the manual pages say of the options what the tables say.
add_test(NAME option_docs.up_to_date COMMAND option_docs check ${CMAKE_SOURCE_DIR})
