# Compiles GLSL shaders at build time and embeds them in a target.
#
#   skyrend_add_shaders(<target> [NAMESPACE <ns>] SOURCES <name>.<stage> ...)
#
# Each source (stage from its extension: .vert, .frag, .comp) becomes a
# SPIR-V 1.0 module (glslangValidator, entry point "main", debug names kept)
# and Metal shading-language text made from that module (spirv-cross, entry
# point "main0"). Both are compiled into <target> as constants named after
# the file, "quad.vert" giving
#   unsigned char const k_quad_vert_spirv[];  std::size_t const k_quad_vert_spirv_size;
#   char const k_quad_vert_msl[];             (NUL-terminated)
# declared in the generated header "<target>_shaders.h" on the target's
# include path. Call it once per target, with all of the target's shaders.

set(SKYREND_EMBED_SHADER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedShader.cmake CACHE INTERNAL "")

function(skyrend_add_shaders target)
  cmake_parse_arguments(S "" "NAMESPACE" "SOURCES" ${ARGN})
  if(NOT SKYREND_HAVE_SHADER_TOOLS)
    message(FATAL_ERROR "skyrend_add_shaders: glslangValidator and spirv-cross are required")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_shaders)
  file(MAKE_DIRECTORY ${out})
  set(declarations)
  set(sources)
  foreach(src ${S_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(file ${src} NAME)
    string(MAKE_C_IDENTIFIER ${file} name)
    set(spv ${out}/${name}.spv)
    set(msl ${out}/${name}.msl)
    set(cpp ${out}/${name}.cpp)
    add_custom_command(
      OUTPUT ${spv}
      COMMAND ${SKYREND_GLSLANG} -V --target-env vulkan1.0 --quiet -o ${spv} ${abs}
      DEPENDS ${abs}
      COMMENT "Compiling shader ${file} to SPIR-V"
      VERBATIM)
    add_custom_command(
      OUTPUT ${msl}
      COMMAND ${SKYREND_SPIRV_CROSS} ${spv} --msl --output ${msl}
      DEPENDS ${spv}
      COMMENT "Translating shader ${file} to Metal shading language"
      VERBATIM)
    add_custom_command(
      OUTPUT ${cpp}
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DNAMESPACE=${S_NAMESPACE} -DSPIRV=${spv} -DMSL=${msl}
              -DOUTPUT=${cpp} -P ${SKYREND_EMBED_SHADER_SCRIPT}
      DEPENDS ${spv} ${msl} ${SKYREND_EMBED_SHADER_SCRIPT}
      COMMENT "Embedding shader ${file}"
      VERBATIM)
    list(APPEND sources ${cpp})
    string(APPEND declarations
      "extern unsigned char const k_${name}_spirv[];\n"
      "extern std::size_t const k_${name}_spirv_size;\n"
      "extern char const k_${name}_msl[];\n")
  endforeach()
  if(S_NAMESPACE)
    set(declarations "namespace ${S_NAMESPACE} {\n${declarations}} // namespace ${S_NAMESPACE}\n")
  endif()
  file(GENERATE OUTPUT ${out}/${target}_shaders.h CONTENT
    "#pragma once\n// Generated from the shader sources of ${target}.\n#include <cstddef>\n\n${declarations}")
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PRIVATE ${out})
endfunction()
