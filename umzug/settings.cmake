# SPDX-License-Identifier: GPL-2.0-or-later
# The announced address (NewAddress): five build-time texts. Each value has a
# fixed place in the notice box and must fit it without touching the frame or
# the labels "Tel." and "oder":
#   Name    columns 22..76 (the frame is in column 77)     at most 55 characters
#   Street  columns 22..47 (a blank, then "Tel." from 49)  at most 26
#   Town    columns 22..47 (a blank, then "oder" from 49)  at most 26
#   Phone1  columns 55..76                                 at most 22
#   Phone2  columns 55..76                                 at most 22
# Values are given in UTF-8 and stored in code page 437: printable ASCII and
# the German letters below. Anything else, an empty value or a value that is
# too long stops the configuration with a message naming the setting.
#
# Used by umzug/CMakeLists.txt; also runs on its own in script mode
# (cmake -DUMZUG_NAME=... [all five] -P settings.cmake) to check values.

# UTF-8 letters accepted, and their code page 437 bytes as octal escapes.
set(UMZUG_UTF8_LETTERS "ä" "ö" "ü" "Ä" "Ö" "Ü" "ß" "é")
set(UMZUG_CP437_OCTAL "204" "224" "201" "216" "231" "232" "341" "202")

# Checks the setting `var` against `max` characters (`where`: its place in the
# box) and sets `var`_CXX to the value as the body of a C++ string literal.
function(umzug_setting var max where)
  set(value "${${var}}")
  set(plain "${value}")  # one byte per character, for counting
  string(REPLACE "\\" "\\\\" cxx "${value}")
  string(REPLACE "\"" "\\\"" cxx "${cxx}")
  foreach(letter octal IN ZIP_LISTS UMZUG_UTF8_LETTERS UMZUG_CP437_OCTAL)
    string(REPLACE "${letter}" "\\${octal}" cxx "${cxx}")
    string(REPLACE "${letter}" "#" plain "${plain}")
  endforeach()
  if(plain MATCHES "[^ -~]")
    message(FATAL_ERROR "${var} (\"${value}\") contains a character that the notice cannot "
                        "show: use printable ASCII and the letters ä ö ü Ä Ö Ü ß é.")
  endif()
  string(LENGTH "${plain}" len)
  if(len EQUAL 0)
    message(FATAL_ERROR "${var} must not be empty.")
  endif()
  if(len GREATER ${max})
    message(FATAL_ERROR "${var} (\"${value}\") has ${len} characters; ${where} holds at most ${max}.")
  endif()
  set(${var}_CXX "${cxx}" PARENT_SCOPE)
endfunction()

umzug_setting(UMZUG_NAME 55 "its place in the notice box (columns 22..76)")
umzug_setting(UMZUG_STREET 26 "its place in the notice box before \"Tel.\" (columns 22..47)")
umzug_setting(UMZUG_TOWN 26 "its place in the notice box before \"oder\" (columns 22..47)")
umzug_setting(UMZUG_PHONE1 22 "its place in the notice box (columns 55..76)")
umzug_setting(UMZUG_PHONE2 22 "its place in the notice box (columns 55..76)")

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(var UMZUG_NAME UMZUG_STREET UMZUG_TOWN UMZUG_PHONE1 UMZUG_PHONE2)
    message("${var}_CXX=${${var}_CXX}")
  endforeach()
endif()
