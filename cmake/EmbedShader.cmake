# cmake -DNAME= -DNAMESPACE= -DSPIRV= -DMSL= -DOUTPUT= -P EmbedShader.cmake
# Writes one shader's SPIR-V module and Metal text as C++ constants.

function(bytes_of file var)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

bytes_of(${SPIRV} spirv)
bytes_of(${MSL} msl)
file(SIZE ${SPIRV} spirv_size)
math(EXPR spirv_words "${spirv_size} % 4")
if(NOT spirv_words EQUAL 0 OR spirv_size EQUAL 0)
  message(FATAL_ERROR "${SPIRV}: not a SPIR-V module (${spirv_size} bytes)")
endif()

set(body "alignas(4) extern unsigned char const k_${NAME}_spirv[] = {${spirv}};\n")
string(APPEND body "extern std::size_t const k_${NAME}_spirv_size = sizeof(k_${NAME}_spirv);\n")
string(APPEND body "extern char const k_${NAME}_msl[] = {${msl}0};\n")
if(NAMESPACE)
  set(body "namespace ${NAMESPACE} {\n${body}} // namespace ${NAMESPACE}\n")
endif()
file(WRITE ${OUTPUT} "// Generated from ${NAME}; do not edit.\n#include <cstddef>\n\n${body}")
