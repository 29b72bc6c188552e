# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's programs under Wine, watched from this Linux build: the
# window through the tests' X client (tests/support, tests/window), the
# console through a terminal of the test's own. Not a ctest test:
# tests/windows/run.sh runs it with the Windows programs and Wine named in
# its environment.
add_executable(test_wine_runs ${CMAKE_CURRENT_LIST_DIR}/wine_runs/window_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/wine_runs/console_test.cpp
               ${CMAKE_SOURCE_DIR}/tests/faults/process.cpp ${CMAKE_SOURCE_DIR}/tests/window/real_window.cpp
               ${CMAKE_SOURCE_DIR}/tests/window/screen_match.cpp)
target_link_libraries(test_wine_runs PRIVATE platform_window test_support GTest::gtest_main)
target_compile_definitions(test_wine_runs PRIVATE
  TU_BINARY_DIR="${CMAKE_BINARY_DIR}" TU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(test_wine_runs tika umzug)
