# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's window under Wine, watched by this Linux build's X
# client (tests/support, tests/window). Not a ctest test: tests/windows/run.sh
# runs it with the Windows programs and Wine named in its environment.
add_executable(test_wine_window ${CMAKE_CURRENT_LIST_DIR}/wine_window/window_test.cpp
               ${CMAKE_SOURCE_DIR}/tests/faults/process.cpp ${CMAKE_SOURCE_DIR}/tests/window/real_window.cpp
               ${CMAKE_SOURCE_DIR}/tests/window/screen_match.cpp)
target_link_libraries(test_wine_window PRIVATE platform_window test_support GTest::gtest_main)
target_compile_definitions(test_wine_window PRIVATE
  TU_BINARY_DIR="${CMAKE_BINARY_DIR}" TU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(test_wine_window tika umzug)
