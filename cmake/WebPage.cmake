# The page: the game linked for the browser, its data folder and font preloaded into the in-memory
# file system, and web/'s page beside it, all in build/web/web-out/ (target hopfill-web).
set(web_out "${CMAKE_BINARY_DIR}/web-out")
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set_target_properties(hopfill PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${web_out}")
# -O2 at the link: binaryen optimises the wasm and the JS is minified (the page is our own, so
# emscripten's HTML minifier, broken in Debian's packaging, never runs).
target_link_options(hopfill PRIVATE -O2
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_hopfill_state_dump,_hopfill_hold_game_time"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,UTF8ToString,addRunDependency,removeRunDependency"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  # The same font the desktop draws with, at the same path.
  "SHELL:--preload-file ${web_font}@${web_font}")
# The data folder's files are not sources CMake sees: relink when any of them changes.
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
set_property(TARGET hopfill APPEND PROPERTY LINK_DEPENDS ${web_data})

file(GLOB web_page CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
list(REMOVE_ITEM web_page "${CMAKE_SOURCE_DIR}/web/page.js")  # written with the sizes, below
set(web_page_out)
foreach(file ${web_page})
  get_filename_component(name "${file}" NAME)
  add_custom_command(OUTPUT "${web_out}/${name}" DEPENDS "${file}"
    COMMAND ${CMAKE_COMMAND} -E copy "${file}" "${web_out}/${name}")
  list(APPEND web_page_out "${web_out}/${name}")
endforeach()
# The page's script with the download sizes, and a gzip copy of every file (cmake/WebCompress.cmake).
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web-compressed.stamp"
  DEPENDS hopfill "${CMAKE_SOURCE_DIR}/web/page.js" ${web_page_out}
    "${CMAKE_SOURCE_DIR}/cmake/WebCompress.cmake"
  COMMAND ${CMAKE_COMMAND} -DOUT=${web_out} -DPAGE_JS=${CMAKE_SOURCE_DIR}/web/page.js
    -P "${CMAKE_SOURCE_DIR}/cmake/WebCompress.cmake"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/web-compressed.stamp"
  BYPRODUCTS "${web_out}/page.js")
add_custom_target(hopfill-web ALL DEPENDS hopfill ${web_page_out} "${CMAKE_BINARY_DIR}/web-compressed.stamp")
