# SPDX-License-Identifier: GPL-2.0-or-later
# Build-time text settings. Each program's folder declares and checks its own;
# this helper fails the build with a clear message when a value is too long.
function(tu_check_length var max what)
  string(LENGTH "${${var}}" len)
  if(len GREATER ${max})
    message(FATAL_ERROR "${var} (\"${${var}}\") has ${len} characters; ${what} holds at most ${max}.")
  endif()
  if(len EQUAL 0)
    message(FATAL_ERROR "${var} must not be empty.")
  endif()
endfunction()
