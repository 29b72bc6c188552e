# SPDX-License-Identifier: GPL-2.0-or-later
# What `cmake --install` puts beside the two programs (their own install rules
# stand with their targets): manual pages, desktop entries, icons drawn at
# build time, the copyright file and the changelog. Then the Debian package
# that `cpack -G DEB` makes from the same install rules, installing under /usr.
include(GNUInstallDirs)

set(TU_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TU_DIRECTORY_PERMISSIONS})

# ---- Icons ------------------------------------------------------------------
# tika's icon is the walking figure drawn from its own pixel table, umzug's the
# first letters of its message as the marquee draws them. Each tool writes one
# square PNG per size into the build tree.
set(TU_ICON_SIZES 32 48 64 128 256)

add_executable(icongen_tika ${CMAKE_SOURCE_DIR}/tools/icongen_tika.cpp)
target_link_libraries(icongen_tika PRIVATE tika_program platform_host)
add_executable(icongen_umzug ${CMAKE_SOURCE_DIR}/tools/icongen_umzug.cpp)
target_link_libraries(icongen_umzug PRIVATE umzug_program platform_host)

set(TU_SHARE_OUTPUTS)
foreach(program tika umzug)
  set(arguments)
  set(outputs)
  set(folders)
  foreach(size ${TU_ICON_SIZES})
    set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
    list(APPEND folders ${folder})
    list(APPEND outputs ${folder}/${program}.png)
    list(APPEND arguments ${size} ${folder}/${program}.png)
    install(FILES ${folder}/${program}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    COMMAND icongen_${program} ${arguments}
    DEPENDS icongen_${program}
    COMMENT "Drawing the icons of ${program}"
    VERBATIM)
  list(APPEND TU_SHARE_OUTPUTS ${outputs})
endforeach()

# ---- Manual pages and the changelog -----------------------------------------
# Written by hand (share/man, CHANGELOG; the manual pages' options, keys and
# version by tools/option_docs, cmake/Docs.cmake); installed compressed, as
# Debian has them (without a time stamp in the gzip header, so the build is
# repeatable).
find_program(TU_GZIP gzip)
set(TU_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tika-umzug)
foreach(entry "share/man/tika.1|man/tika.1|${CMAKE_INSTALL_MANDIR}/man1"
              "share/man/umzug.1|man/umzug.1|${CMAKE_INSTALL_MANDIR}/man1"
              "CHANGELOG|doc/changelog|${TU_DOC_DIR}")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 copy)
  list(GET entry 2 destination)
  set(source ${CMAKE_SOURCE_DIR}/${source})
  set(copy ${CMAKE_BINARY_DIR}/${copy})
  if(TU_GZIP)
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${TU_GZIP} -9nf ${copy}
      DEPENDS ${source}
      COMMENT "Compressing ${copy}"
      VERBATIM)
    list(APPEND TU_SHARE_OUTPUTS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${destination})
  else()
    get_filename_component(name ${copy} NAME)
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endforeach()

# ---- Copyright --------------------------------------------------------------
# Machine-readable (DEP-5): the project's licence, and the fonts' origin and
# licence.
install(FILES ${CMAKE_SOURCE_DIR}/share/doc/copyright DESTINATION ${TU_DOC_DIR})

add_custom_target(share_files ALL DEPENDS ${TU_SHARE_OUTPUTS})

# ---- Desktop entries --------------------------------------------------------
install(FILES ${CMAKE_SOURCE_DIR}/share/applications/tika.desktop
              ${CMAKE_SOURCE_DIR}/share/applications/umzug.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

# The checks of tests/install read the icons from the build tree.
if(TARGET test_install)
  add_dependencies(test_install share_files)
endif()

# ---- Debian package ---------------------------------------------------------
set(TU_PACKAGE_MAINTAINER "tika-umzug developers <tika-umzug@users.noreply.invalid>" CACHE STRING
    "Maintainer line of the Debian package: a name and an address in angle brackets")

set(CPACK_PACKAGE_NAME tika-umzug)
set(CPACK_PACKAGE_VENDOR "tika-umzug developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "German year calendar and address-change notice from the DOS days")
set(CPACK_PACKAGE_DESCRIPTION
    "Two small DOS programs with a German user interface, running on a virtual
PC of their own (memory, VGA adapter, video and keyboard BIOS, DOS services,
clock), shown in an SDL2 window or run headless with scripted keys and PNG
screenshots.

tika shows the calendar of a year from 1901 to 2099 on a 640x480, 16-colour
VGA screen: twelve month panels, a header with the date written out, a clock
and a small walking figure, then an info box in text mode.

umzug scrolls an address-change message in big striped letters across a
320x200, 256-colour screen until a key is pressed, then leaves a boxed notice
with the new address in text mode.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TU_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TU_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The run-time dependencies come from the libraries that the binaries link
# (dpkg-shlibdeps, of dpkg-dev); without that tool, the same list by hand with
# the versions of Debian 12 as the minimum.
find_program(TU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The window loads SDL2 at run time, where dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.26.5)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.36), libgcc-s1 (>= 3.0), libpng16-16 (>= 1.6.39), libsdl2-2.0-0 (>= 2.26.5), libstdc++6 (>= 12), zlib1g (>= 1:1.2.13)")
endif()

# `make package_source`: the sources without the version control data and
# without build folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
