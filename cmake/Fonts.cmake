# SPDX-License-Identifier: GPL-2.0-or-later
# The code page 437 fonts come from Debian's console-data and are converted
# into C++ tables at build time; no font file is read at run time.
set(TU_CONSOLEFONTS_DIR /usr/share/consolefonts CACHE PATH "Folder of console-data's PSF fonts")
foreach(f cp865-8x8 cp850-8x8 default8x16)
  if(NOT EXISTS ${TU_CONSOLEFONTS_DIR}/${f}.psf.gz)
    message(FATAL_ERROR "Font ${TU_CONSOLEFONTS_DIR}/${f}.psf.gz is missing: "
                        "install Debian's console-data package (apt-get install console-data).")
  endif()
endforeach()
if(CMAKE_CROSSCOMPILING)
  # fontgen runs on the build machine: a native build of it, made now.
  set(native_dir ${CMAKE_BINARY_DIR}/native-fontgen)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
            ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/cmake/fontgen -B ${native_dir}
            -DCMAKE_BUILD_TYPE=Release -DTU_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    OUTPUT_QUIET RESULT_VARIABLE native_result)
  if(native_result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${native_dir}
                    OUTPUT_QUIET RESULT_VARIABLE native_result)
  endif()
  if(NOT native_result EQUAL 0)
    message(FATAL_ERROR "The native build of fontgen in ${native_dir} failed")
  endif()
  set(TU_FONTGEN ${native_dir}/fontgen)
  set(TU_FONTGEN_DEPENDS ${TU_FONTGEN})
else()
  find_package(ZLIB REQUIRED)
  add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen.cpp)
  target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
  set(TU_FONTGEN fontgen)
  set(TU_FONTGEN_DEPENDS fontgen)
endif()
set(TU_FONTS_CPP ${CMAKE_BINARY_DIR}/generated/fonts.cpp)
add_custom_command(
  OUTPUT ${TU_FONTS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TU_FONTGEN} ${TU_CONSOLEFONTS_DIR}/cp865-8x8.psf.gz ${TU_CONSOLEFONTS_DIR}/cp850-8x8.psf.gz
          ${TU_CONSOLEFONTS_DIR}/default8x16.psf.gz ${TU_FONTS_CPP}
  DEPENDS ${TU_FONTGEN_DEPENDS}
  COMMENT "Converting console-data fonts")
add_custom_target(tu_fonts DEPENDS ${TU_FONTS_CPP})
set_source_files_properties(${TU_FONTS_CPP} PROPERTIES GENERATED TRUE)
