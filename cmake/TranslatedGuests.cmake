# Translates guest programs the way a player's translated build is made:
# each program goes on a test disc, the game program runs every disc
# headless and records the blocks it reaches into one block database, and
# the translator turns that database into a block set, built into a table
# library.
#
#   skyrend_translate_guests(<tables> STEMS <stem> ... FRAMES <n>)
#
# <stem> names a guest program of tests/guest/sh2 (linked at
# SKYREND_SH2_GUEST_ADDRESS).
# The work files go to ${CMAKE_CURRENT_BINARY_DIR}/<tables>; the disc of a
# stem is <that folder>/discs/<stem>/game.iso. Needs the targets skyrend_app,
# skyrend-recomp and skyrend-make-test-disc.
function(skyrend_translate_guests tables)
  cmake_parse_arguments(T "" "FRAMES" "STEMS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${tables})
  set(discs)
  set(record)
  foreach(stem ${T_STEMS})
    set(program ${SKYREND_GUEST_OUTPUT_DIR}/${stem}.bin)
    set(disc ${out}/discs/${stem}/game.iso)
    add_custom_command(
      OUTPUT ${disc}
      COMMAND skyrend-make-test-disc --program ${program} --load-address ${SKYREND_SH2_GUEST_ADDRESS} ${out}/discs/${stem} game
      DEPENDS skyrend-make-test-disc ${program}
      COMMENT "Making the disc of ${stem}"
      VERBATIM)
    list(APPEND discs ${disc})
    list(APPEND record COMMAND skyrend_app --disc ${disc} --headless --frames ${T_FRAMES}
         --record-blocks ${out}/blocks.txt)
  endforeach()
  list(GET discs 0 first_disc)
  # The block database starts empty each time, so that it holds exactly what
  # these guests reach.
  add_custom_command(
    OUTPUT ${out}/translated/blocks_000.cpp
    COMMAND ${CMAKE_COMMAND} -E rm -f ${out}/blocks.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/translated
    COMMAND skyrend_app --disc ${first_disc} --dump-decode ${out}/decode.txt
    ${record}
    COMMAND skyrend-recomp --decode ${out}/decode.txt --blocks ${out}/blocks.txt --output ${out}/translated
    DEPENDS skyrend_app skyrend-recomp ${discs}
    COMMENT "Recording and translating the blocks of ${T_STEMS}"
    VERBATIM)
  include(BlockTables)
  skyrend_add_block_tables(${tables} SETS ${out}/translated/blocks_000.cpp)
endfunction()
