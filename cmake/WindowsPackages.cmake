# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's packages (target windows_packages), in
# <build>/packages:
#   tika-umzug-VERSION-windows-x64.zip        a folder to unpack and run
#   tika-umzug-VERSION-windows-x64-setup.exe  the installer (NSIS, share/windows)
# Both hold the programs and SDL2.dll stripped, README.txt for Windows users
# (with CR LF line ends, as Notepad wants them), COPYING, SDL2's licence and
# those of what the programs have built in (libpng, zlib, mingw-w64).
find_program(TU_ZIP zip)
find_program(TU_MAKENSIS makensis)
set(TU_PACKAGE_NAME tika-umzug-${PROJECT_VERSION}-windows-x64)
set(TU_PACKAGES_DIR ${CMAKE_BINARY_DIR}/packages)
file(MAKE_DIRECTORY ${TU_PACKAGES_DIR})
set(stage ${TU_PACKAGES_DIR}/${TU_PACKAGE_NAME})
set(sdl2 ${TU_WINDOWS_DEPS}/sdl2)

# Text files, written now with CR LF line ends.
function(tu_windows_text out)
  set(text "")
  foreach(part ${ARGN})
    file(READ ${part} content)
    string(APPEND text "${content}")
  endforeach()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()
set(texts ${CMAKE_BINARY_DIR}/windows-texts)
configure_file(${CMAKE_SOURCE_DIR}/share/windows/README.txt ${texts}/README.in @ONLY)
file(WRITE ${texts}/third-party-head
     "What tika.exe and umzug.exe have built in besides their own code, with the licence of each.\n"
     "\n======== libpng ========\n\n")
file(WRITE ${texts}/zlib-head "\n======== zlib (Debian's libz-mingw-w64) ========\n\n")
file(WRITE ${texts}/mingw-head
     "\n======== the mingw-w64 runtime (winpthreads and the C runtime's start-up code) ========\n\n")
tu_windows_text(${texts}/README.txt ${texts}/README.in)
tu_windows_text(${texts}/COPYING ${CMAKE_SOURCE_DIR}/COPYING)
tu_windows_text(${texts}/SDL2-LICENSE.txt ${sdl2}/licence/LICENSE.txt)
tu_windows_text(${texts}/THIRD-PARTY.txt ${texts}/third-party-head ${TU_WINDOWS_DEPS}/libpng/licence/LICENSE
                ${texts}/zlib-head /usr/share/doc/libz-mingw-w64-dev/copyright ${texts}/mingw-head
                /usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(text_files README.txt COPYING SDL2-LICENSE.txt THIRD-PARTY.txt)
list(TRANSFORM text_files PREPEND ${texts}/ OUTPUT_VARIABLE text_paths)

set(zip ${TU_PACKAGES_DIR}/${TU_PACKAGE_NAME}.zip)
set(setup ${TU_PACKAGES_DIR}/${TU_PACKAGE_NAME}-setup.exe)
add_custom_command(
  OUTPUT ${zip} ${setup}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip} ${setup}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stage}/tika.exe $<TARGET_FILE:tika>
  COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stage}/umzug.exe $<TARGET_FILE:umzug>
  COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stage}/SDL2.dll ${sdl2}/bin/SDL2.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${text_paths} ${stage}
  COMMAND ${TU_ZIP} -q -9 -X -r ${zip} ${TU_PACKAGE_NAME}
  COMMAND ${TU_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
          -DOUTFILE=${setup} ${CMAKE_SOURCE_DIR}/share/windows/installer.nsi
  WORKING_DIRECTORY ${TU_PACKAGES_DIR}
  DEPENDS tika umzug ${sdl2}/bin/SDL2.dll ${text_paths} ${CMAKE_SOURCE_DIR}/share/windows/installer.nsi
  COMMENT "Packing ${TU_PACKAGE_NAME}.zip and ${TU_PACKAGE_NAME}-setup.exe"
  VERBATIM)
add_custom_target(windows_packages DEPENDS ${zip} ${setup})
if(NOT TU_ZIP OR NOT TU_MAKENSIS)
  message(STATUS "zip or makensis is missing: windows_packages will fail (apt-get install zip nsis)")
endif()
