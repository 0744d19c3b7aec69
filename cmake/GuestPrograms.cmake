# Assembles the test suite's own guest programs into flat binaries.
#
#   skyrend_add_guest(<target> CPU SH2|M68K ADDRESS <hex> SOURCES <file.s> ...)
#
# Each source becomes <stem>.bin (the flat image, linked at ADDRESS),
# <stem>.sym (its symbol table, "address type name" per line) and
# <stem>.load (the processor and ADDRESS, "SH2 0x06004000") in
# SKYREND_GUEST_OUTPUT_DIR, built before <target>. Tests load them through
# tests/support/guest.h.

set(SKYREND_GUEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/guest CACHE INTERNAL "")

find_program(SKYREND_SH2_AS sh4-linux-gnu-as REQUIRED)
find_program(SKYREND_SH2_LD sh4-linux-gnu-ld REQUIRED)
find_program(SKYREND_SH2_OBJCOPY sh4-linux-gnu-objcopy REQUIRED)
find_program(SKYREND_SH2_NM sh4-linux-gnu-nm REQUIRED)
find_program(SKYREND_M68K_AS m68k-linux-gnu-as REQUIRED)
find_program(SKYREND_M68K_LD m68k-linux-gnu-ld REQUIRED)
find_program(SKYREND_M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)
find_program(SKYREND_M68K_NM m68k-linux-gnu-nm REQUIRED)

function(skyrend_add_guest target)
  cmake_parse_arguments(G "" "CPU;ADDRESS" "SOURCES" ${ARGN})
  if(G_CPU STREQUAL "SH2")
    set(as ${SKYREND_SH2_AS})
    set(as_flags --isa=sh2 --big)
    set(ld ${SKYREND_SH2_LD})
    set(ld_flags -EB)
    set(objcopy ${SKYREND_SH2_OBJCOPY})
    set(nm ${SKYREND_SH2_NM})
  elseif(G_CPU STREQUAL "M68K")
    set(as ${SKYREND_M68K_AS})
    set(as_flags -m68000)
    set(ld ${SKYREND_M68K_LD})
    set(ld_flags)
    set(objcopy ${SKYREND_M68K_OBJCOPY})
    set(nm ${SKYREND_M68K_NM})
  else()
    message(FATAL_ERROR "skyrend_add_guest: CPU must be SH2 or M68K")
  endif()
  if(NOT G_ADDRESS)
    message(FATAL_ERROR "skyrend_add_guest: ADDRESS is required")
  endif()
  set(out ${SKYREND_GUEST_OUTPUT_DIR})
  set(outputs)
  foreach(src ${G_SOURCES})
    get_filename_component(stem ${src} NAME_WE)
    get_filename_component(abs ${src} ABSOLUTE)
    set(obj ${out}/${stem}.o)
    set(elf ${out}/${stem}.elf)
    set(bin ${out}/${stem}.bin)
    set(sym ${out}/${stem}.sym)
    set(load ${out}/${stem}.load)
    add_custom_command(
      OUTPUT ${bin} ${sym} ${load}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${as} ${as_flags} -I ${CMAKE_SOURCE_DIR}/tests/guest -o ${obj} ${abs}
      COMMAND ${ld} ${ld_flags} -Ttext=${G_ADDRESS} -e ${G_ADDRESS} -o ${elf} ${obj}
      COMMAND ${objcopy} -O binary -j .text -j .data ${elf} ${bin}
      COMMAND ${nm} ${elf} > ${sym}
      COMMAND ${CMAKE_COMMAND} -E echo "${G_CPU} ${G_ADDRESS}" > ${load}
      DEPENDS ${abs}
      COMMENT "Assembling guest program ${stem}"
      VERBATIM)
    list(APPEND outputs ${bin} ${sym} ${load})
  endforeach()
  string(MAKE_C_IDENTIFIER "${target}_guest_${G_CPU}_${G_ADDRESS}" guest_target)
  add_custom_target(${guest_target} DEPENDS ${outputs})
  add_dependencies(${target} ${guest_target})
endfunction()
