# Run by the hopfill-web target after the link (cmake -DOUT=... -DPAGE_JS=... -P WebCompress.cmake):
# writes the page's script with the sizes of the game's three downloads filled in, so its bar can
# follow them however the server sends them, then a gzip copy beside every file of the page, which
# scripts/serve_web.py sends to a browser that accepts it.
foreach(name hopfill.js hopfill.wasm hopfill.data)
  file(SIZE "${OUT}/${name}" size)
  list(APPEND sizes "\"${name}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
file(READ "${PAGE_JS}" page)
string(REPLACE "/*@DOWNLOAD_SIZES@*/{}" "{${sizes}}" page "${page}")
file(WRITE "${OUT}/page.js" "${page}")

find_program(GZIP gzip REQUIRED)
file(GLOB files "${OUT}/*")
foreach(file ${files})
  if(file MATCHES "\\.gz$" OR IS_DIRECTORY "${file}")
    continue()
  endif()
  # -n: no name or time stamp inside, so an unchanged file compresses to the same bytes.
  execute_process(COMMAND "${GZIP}" -9 -n -k -f "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
