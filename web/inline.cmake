# Puts the page's script, the compiled program and its icon into the page:
#   cmake -DPAGE= -DSCRIPTS=<a.js|b.js...> -DPROGRAM= -DWASM= -DICON= -DOUTPUT=
#         [-DSITE=<folder> -DSITE_FILES=<folder>] -P inline.cmake
# SCRIPTS are the page script's files, in the order they run; PROGRAM is the program's
# script and WASM its WebAssembly, packed (web/pack_program.mjs).
# OUTPUT is the one file that also works from disk. SITE, when given, gets the page that
# installs: the same page with a manifest and a service worker, beside SITE_FILES' files.
file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
file(READ ${WASM} wasm)
set(script "")
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
foreach(file IN LISTS SCRIPTS)
  file(READ ${file} part)
  string(APPEND script "${part}")
endforeach()
file(READ ${ICON} icon)
# A script element ends at the first "</script", wherever it stands.
string(REPLACE "</script" "<\\/script" program "${program}")
string(REPLACE "</script" "<\\/script" script "${script}")
foreach(placeholder @KAVOR_PAGE@ @KAVOR_PROGRAM@ @KAVOR_WASM@ @KAVOR_ICON@ <!--@KAVOR_SITE@-->)
  string(FIND "${page}" "${placeholder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${placeholder} placeholder")
  endif()
endforeach()
string(REPLACE "@KAVOR_PAGE@" "${script}" page "${page}")
string(REPLACE "@KAVOR_PROGRAM@" "${program}" page "${page}")
string(REPLACE "@KAVOR_WASM@" "${wasm}" page "${page}")

# The icon as a data URL, for a favicon that needs no request.
set(url "${icon}")
foreach(pair "%;%25" "#;%23" "<;%3C" ">;%3E" "\";%22" "\n;%0A")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" url "${url}")
endforeach()
string(REPLACE "@KAVOR_ICON@" "data:image/svg+xml,${url}" page "${page}")

string(REPLACE "<!--@KAVOR_SITE@-->" "" single "${page}")
file(WRITE ${OUTPUT} "${single}")

if(DEFINED SITE)
  set(head "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<meta name=\"theme-color\" content=\"#0000AA\">\n<script>\nif (\"serviceWorker\" in navigator) navigator.serviceWorker.register(\"service-worker.js\").catch(() => {});\n</script>")
  string(REPLACE "<!--@KAVOR_SITE@-->" "${head}" site "${page}")
  file(WRITE ${SITE}/index.html "${site}")
  file(WRITE ${SITE}/icon.svg "${icon}")
  configure_file(${SITE_FILES}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
  # A new page or icon is a new cache.
  string(MD5 version "${site}${icon}")
  file(READ ${SITE_FILES}/service_worker.js worker)
  string(REPLACE "@KAVOR_VERSION@" "${version}" worker "${worker}")
  file(WRITE ${SITE}/service-worker.js "${worker}")
endif()
