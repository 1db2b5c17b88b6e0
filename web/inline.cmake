# Puts the compiled program into the page: cmake -DPAGE= -DPROGRAM= -DOUTPUT= -P inline.cmake
file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
# A script element ends at the first "</script", wherever it stands.
string(REPLACE "</script" "<\\/script" program "${program}")
string(FIND "${page}" "@KAVOR_PROGRAM@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no @KAVOR_PROGRAM@ placeholder")
endif()
string(REPLACE "@KAVOR_PROGRAM@" "${program}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
