# Finds the libraries and tools that the programs, the launcher and the smoke
# test need: SDL3 and Dear ImGui from the deps prefix that scripts/setup
# fills, FreeType, zlib, the Inter font, the CJK fallback font and the shader
# compilers from Debian.
#
# With SKYREND_REQUIRE_DEPS=ON a missing one stops the configure step;
# otherwise the targets that need it are skipped, so the machine model and
# its tests still build without them. Results:
#   SKYREND_HAVE_SDL3, SKYREND_HAVE_IMGUI, SKYREND_HAVE_FREETYPE,
#   SKYREND_HAVE_ZLIB, SKYREND_HAVE_SHADER_TOOLS, SKYREND_HAVE_INTER,
#   SKYREND_HAVE_FALLBACK_FONT
#   targets SDL3::SDL3, imgui, Freetype::Freetype, ZLIB::ZLIB
#   SKYREND_GLSLANG, SKYREND_SPIRV_CROSS (programs)
#   SKYREND_INTER_REGULAR, SKYREND_INTER_SEMIBOLD, SKYREND_FALLBACK_FONT (font files)

option(SKYREND_REQUIRE_DEPS "Fail when a dependency of the programs is missing" OFF)

if(DEFINED ENV{SKYREND_DEPS} AND NOT "$ENV{SKYREND_DEPS}" STREQUAL "")
  set(skyrend_default_deps "$ENV{SKYREND_DEPS}")
else()
  set(skyrend_default_deps "${PROJECT_SOURCE_DIR}/.deps")
endif()
set(SKYREND_DEPS_PREFIX "${skyrend_default_deps}" CACHE PATH "Prefix holding SDL3 and the Dear ImGui sources")
list(APPEND CMAKE_PREFIX_PATH "${SKYREND_DEPS_PREFIX}")

set(skyrend_missing_deps)
macro(skyrend_dependency_found name found)
  if(${found})
    set(SKYREND_HAVE_${name} ON)
  else()
    set(SKYREND_HAVE_${name} OFF)
    list(APPEND skyrend_missing_deps ${name})
  endif()
endmacro()

find_package(SDL3 3.2 CONFIG QUIET COMPONENTS SDL3-shared)
skyrend_dependency_found(SDL3 SDL3_FOUND)

find_package(Freetype QUIET)
skyrend_dependency_found(FREETYPE FREETYPE_FOUND)

find_package(ZLIB QUIET)
skyrend_dependency_found(ZLIB ZLIB_FOUND)

find_program(SKYREND_GLSLANG glslangValidator)
find_program(SKYREND_SPIRV_CROSS spirv-cross)
if(SKYREND_GLSLANG AND SKYREND_SPIRV_CROSS)
  skyrend_dependency_found(SHADER_TOOLS ON)
else()
  skyrend_dependency_found(SHADER_TOOLS OFF)
endif()

set(skyrend_inter_dirs /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter)
find_file(SKYREND_INTER_REGULAR NAMES Inter-Regular.otf Inter-Regular.ttf PATHS ${skyrend_inter_dirs} NO_DEFAULT_PATH)
find_file(SKYREND_INTER_SEMIBOLD NAMES Inter-SemiBold.otf Inter-SemiBold.ttf PATHS ${skyrend_inter_dirs} NO_DEFAULT_PATH)
if(SKYREND_INTER_REGULAR AND SKYREND_INTER_SEMIBOLD)
  skyrend_dependency_found(INTER ON)
else()
  skyrend_dependency_found(INTER OFF)
endif()

# Droid Sans Fallback (Debian's fonts-droid-fallback): the kana, CJK
# ideographs and Hangul that Inter lacks, for file names in those scripts.
# The package's smaller file, not the "Full" one: that lacks Hangul.
# Without it the launcher still builds and shows such characters as "?".
find_file(SKYREND_FALLBACK_FONT NAMES DroidSansFallback.ttf PATHS /usr/share/fonts-droid-fallback/truetype
          NO_DEFAULT_PATH)
if(SKYREND_FALLBACK_FONT)
  skyrend_dependency_found(FALLBACK_FONT ON)
else()
  skyrend_dependency_found(FALLBACK_FONT OFF)
endif()

# Dear ImGui: its core, the SDL3 and SDL_Renderer back ends and the FreeType
# loader, as one static library.
find_path(SKYREND_IMGUI_DIR imgui.h PATHS "${SKYREND_DEPS_PREFIX}/src/imgui" NO_DEFAULT_PATH)
if(SKYREND_IMGUI_DIR AND SKYREND_HAVE_SDL3 AND SKYREND_HAVE_FREETYPE AND NOT TARGET imgui)
  add_library(imgui STATIC
    ${SKYREND_IMGUI_DIR}/imgui.cpp
    ${SKYREND_IMGUI_DIR}/imgui_draw.cpp
    ${SKYREND_IMGUI_DIR}/imgui_tables.cpp
    ${SKYREND_IMGUI_DIR}/imgui_widgets.cpp
    ${SKYREND_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
    ${SKYREND_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp
    ${SKYREND_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp)
  target_include_directories(imgui SYSTEM PUBLIC ${SKYREND_IMGUI_DIR} ${SKYREND_IMGUI_DIR}/backends)
  target_compile_definitions(imgui PUBLIC IMGUI_ENABLE_FREETYPE)
  target_link_libraries(imgui PUBLIC SDL3::SDL3 Freetype::Freetype)
  # Third-party code: its warnings are not ours to fix.
  target_compile_options(imgui PRIVATE -w)
endif()
if(TARGET imgui)
  skyrend_dependency_found(IMGUI ON)
else()
  skyrend_dependency_found(IMGUI OFF)
endif()

if(skyrend_missing_deps)
  list(JOIN skyrend_missing_deps ", " skyrend_missing_text)
  if(SKYREND_REQUIRE_DEPS)
    message(FATAL_ERROR "Missing dependencies: ${skyrend_missing_text} (deps prefix ${SKYREND_DEPS_PREFIX}); run scripts/setup")
  endif()
  message(STATUS "Missing dependencies: ${skyrend_missing_text}; the targets that need them are skipped")
endif()
