# The browser build (em++, the `web` preset). The C libraries come from the wasm prefix that
# scripts/build-web.sh fills from Debian's sources (HOPFILL_WEB_PREFIX); the header-only ones are
# the machine's own Debian headers, reached through links to just their folders so that nothing
# else under /usr/include (glibc's headers) can shadow emscripten's.
set(HOPFILL_WEB_PREFIX "$ENV{HOPFILL_WEB_PREFIX}" CACHE PATH "The wasm libraries' prefix")
if(NOT EXISTS "${HOPFILL_WEB_PREFIX}/lib/libSDL2_mixer.a")
  message(FATAL_ERROR "No wasm libraries in '${HOPFILL_WEB_PREFIX}': build with scripts/build-web.sh")
endif()

set(host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_include}")
foreach(dir glm nlohmann fmt spdlog CLI)
  if(NOT EXISTS "${host_include}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${host_include}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(hopfill_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${host_include}")
endfunction()
hopfill_web_headers(glm::glm)
hopfill_web_headers(nlohmann_json::nlohmann_json)
hopfill_web_headers(CLI11::CLI11)
hopfill_web_headers(spdlog::spdlog)
hopfill_web_headers(fmt::fmt)
# Debian's fmt is a compiled library; its header-only form needs nothing linked.
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

function(hopfill_web_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${HOPFILL_WEB_PREFIX}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${HOPFILL_WEB_PREFIX}/include;${ARGN}")
endfunction()
hopfill_web_library(ZLIB::ZLIB libz.a)
hopfill_web_library(PNG::PNG libpng16.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
hopfill_web_library(OpenSSL::Crypto libcrypto.a)
hopfill_web_library(Freetype::Freetype libfreetype.a "${HOPFILL_WEB_PREFIX}/include/freetype2")
hopfill_web_library(SDL2::SDL2 libSDL2.a "${HOPFILL_WEB_PREFIX}/include/SDL2")
hopfill_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a)
set_property(TARGET SDL2_ttf::SDL2_ttf PROPERTY INTERFACE_LINK_LIBRARIES
  Freetype::Freetype SDL2::SDL2)
hopfill_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a)
set_property(TARGET SDL2_mixer::SDL2_mixer PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Debian's libc++ 13 keeps coroutines under <experimental/coroutine>; a header of ours named
# <coroutine> brings them into std. Its float std::to_chars is missing too (see input_script.cpp).
add_compile_options(-fexceptions "SHELL:-isystem ${CMAKE_SOURCE_DIR}/cmake/web/include")
add_link_options(-fexceptions)
