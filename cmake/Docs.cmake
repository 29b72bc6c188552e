# SPDX-License-Identifier: GPL-2.0-or-later
# What README.md and the manual pages say of the host options comes from the
# option table, the key table and the project's version (tools/option_docs):
# `cmake --build BUILD --target update_docs` writes those parts into the
# sources, and the test option_docs.up_to_date fails while they differ.
add_executable(option_docs ${CMAKE_SOURCE_DIR}/tools/option_docs.cpp)
target_link_libraries(option_docs PRIVATE platform_host)
add_custom_target(update_docs
  COMMAND option_docs write ${CMAKE_SOURCE_DIR}
  COMMENT "Writing the option parts of README.md and share/man from the option table"
  VERBATIM)
