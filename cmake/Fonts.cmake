# The code page 437 fonts come from Debian's console-data and are converted
# into C++ tables at build time; no font file is read at run time.
set(TU_CONSOLEFONTS_DIR /usr/share/consolefonts CACHE PATH "Folder of console-data's PSF fonts")
foreach(f cp865-8x8 cp850-8x8 default8x16)
  if(NOT EXISTS ${TU_CONSOLEFONTS_DIR}/${f}.psf.gz)
    message(FATAL_ERROR "Font ${TU_CONSOLEFONTS_DIR}/${f}.psf.gz is missing: "
                        "install Debian's console-data package (apt-get install console-data).")
  endif()
endforeach()
find_package(ZLIB REQUIRED)
add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen.cpp)
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
set(TU_FONTS_CPP ${CMAKE_BINARY_DIR}/generated/fonts.cpp)
add_custom_command(
  OUTPUT ${TU_FONTS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${TU_CONSOLEFONTS_DIR}/cp865-8x8.psf.gz ${TU_CONSOLEFONTS_DIR}/cp850-8x8.psf.gz
          ${TU_CONSOLEFONTS_DIR}/default8x16.psf.gz ${TU_FONTS_CPP}
  DEPENDS fontgen
  COMMENT "Converting console-data fonts")
add_custom_target(tu_fonts DEPENDS ${TU_FONTS_CPP})
set_source_files_properties(${TU_FONTS_CPP} PROPERTIES GENERATED TRUE)
