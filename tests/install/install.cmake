# SPDX-License-Identifier: GPL-2.0-or-later
# Checks of the installation (see check.sh): the manual pages and desktop
# entries of the sources, the tree that `cmake --install` makes, and the Debian
# package of CPack. A check whose tool is missing here counts as skipped.
find_program(TU_BASH bash REQUIRED)
set(_tu_check ${CMAKE_CURRENT_LIST_DIR}/check.sh)

add_test(NAME install.man_pages
         COMMAND ${TU_BASH} ${_tu_check} man ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tika> $<TARGET_FILE:umzug>)
add_test(NAME install.licence_lines COMMAND ${TU_BASH} ${_tu_check} licence ${CMAKE_SOURCE_DIR})
add_test(NAME install.desktop_entries
         COMMAND ${TU_BASH} ${_tu_check} desktop ${CMAKE_SOURCE_DIR})
add_test(NAME install.tree
         COMMAND ${TU_BASH} ${_tu_check} tree ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
add_test(NAME install.debian_package
         COMMAND ${TU_BASH} ${_tu_check} deb ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
                 ${PROJECT_VERSION})
set_tests_properties(install.man_pages install.licence_lines install.desktop_entries install.tree install.debian_package
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
# Both install from the build folder and write its install manifest.
set_tests_properties(install.tree install.debian_package PROPERTIES RESOURCE_LOCK build_install_manifest)
