# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's hardening flags (dpkg-buildflags with hardening=+all: stack
# protector, _FORTIFY_SOURCE, format checks, read-only relocations, immediate
# binding) for optimised builds wherever dpkg-buildflags is there (dpkg-dev),
# so that the Debian package of such a build carries them. The optimisation
# and debug flags of dpkg-buildflags are left out: the build type chooses
# those. Not under the sanitizers and the fuzzers, nor without optimisation
# (where _FORTIFY_SOURCE has no effect and warns), nor for other targets than
# the build machine (the browser pages).
option(TU_HARDENING "Compile and link with the hardening flags of dpkg-buildflags when it is there"
       ON)
find_program(TU_DPKG_BUILDFLAGS dpkg-buildflags)
set(TU_HARDENED OFF CACHE INTERNAL "Whether the hardening flags are in use")
if(NOT TU_HARDENING OR NOT TU_DPKG_BUILDFLAGS OR TU_SANITIZE OR TU_FUZZ OR CMAKE_CROSSCOMPILING
   OR EMSCRIPTEN OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()

function(tu_buildflags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TU_DPKG_BUILDFLAGS}
            --get ${variable}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
tu_buildflags(CPPFLAGS _tu_cppflags)
tu_buildflags(CXXFLAGS _tu_cxxflags)
tu_buildflags(CFLAGS _tu_cflags)
tu_buildflags(LDFLAGS _tu_ldflags)
add_compile_options(${_tu_cppflags})
foreach(flag ${_tu_cxxflags})
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
foreach(flag ${_tu_cflags})
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
add_link_options(${_tu_ldflags})
set(TU_HARDENED ON CACHE INTERNAL "Whether the hardening flags are in use")
