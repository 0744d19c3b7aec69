# Builds a library of translated guest code: the given block-set units plus
# the index unit generated/blocks_index.cpp over exactly those sets.
#
#   skyrend_add_block_tables(<target> SETS <dir>/blocks_NNN.cpp ...)
#
# Set units are named blocks_ and three digits; the sets must be numbered
# 0, 1, 2, ... without gaps, since row N of the table is set N. No sets at
# all gives an empty table. The target's SKYREND_BLOCK_SET_COUNT property
# holds the number of sets.

function(skyrend_add_block_tables target)
  cmake_parse_arguments(B "" "" "SETS" ${ARGN})
  set(numbers)
  foreach(src ${B_SETS})
    get_filename_component(stem ${src} NAME_WE)
    if(NOT stem MATCHES "^blocks_([0-9][0-9][0-9])$")
      message(FATAL_ERROR "skyrend_add_block_tables: ${src} is not named blocks_NNN.cpp")
    endif()
    string(REGEX REPLACE "^0+([0-9])" "\\1" number "${CMAKE_MATCH_1}")
    list(APPEND numbers ${number})
  endforeach()
  list(SORT numbers COMPARE NATURAL)
  set(expected 0)
  set(sets_macro "")
  foreach(number ${numbers})
    if(NOT number EQUAL expected)
      message(FATAL_ERROR "skyrend_add_block_tables: block set ${expected} is missing (sets must run from 0 without gaps)")
    endif()
    string(APPEND sets_macro " X(${number})")
    math(EXPR expected "${expected} + 1")
  endforeach()

  set(list_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_sets)
  file(CONFIGURE OUTPUT ${list_dir}/block_sets.h
       CONTENT "// Written by the build: the block sets compiled into ${target}.\n#pragma once\n#define VANTOR_BLOCK_SETS(X)${sets_macro}\n"
       @ONLY)
  add_library(${target} STATIC ${B_SETS} ${PROJECT_SOURCE_DIR}/generated/blocks_index.cpp)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${list_dir})
  target_link_libraries(${target} PUBLIC skyrend_machine)
  list(LENGTH numbers set_count)
  set_property(TARGET ${target} PROPERTY SKYREND_BLOCK_SET_COUNT ${set_count})
endfunction()

# Links a table library into a program that links the runtime:
#
#   skyrend_link_block_tables(<target> <tables>)
#
# The runtime reads the index unit's g_blockTables and the set units call
# back into the runtime (vantor::Call, the host pointers), so the two static
# libraries need each other. The tables go in whole, which defines the index
# wherever the linker meets them, and the runtime follows them for their
# calls.
function(skyrend_link_block_tables target tables)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${tables}>" skyrend_runtime)
endfunction()
