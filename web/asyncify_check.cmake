# Links the page's program as asked, with Asyncify telling which functions it instruments,
# and fails the link where one that waits is not among them: a name on the list of code
# that never waits (NEVER_WAIT in web/CMakeLists.txt) must never take one that does.
#   cmake -DMUST_WAIT=<a,b...> -P asyncify_check.cmake -- <the link command...>
set(command "")
set(after OFF)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(after AND DEFINED CMAKE_ARGV${i})
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(after ON)
  endif()
endforeach()
execute_process(COMMAND ${command} -sASYNCIFY_ADVISE=1 OUTPUT_VARIABLE advice
                ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(errors)
  message("${errors}")
endif()
if(failed)
  message(FATAL_ERROR "the link failed")
endif()
# Each name is the start of a function's name as Binaryen writes it. Its threads write
# their lines into each other, so a name is looked for anywhere: one named only as the
# reason another changes the state is instrumented too.
string(REPLACE "," ";" MUST_WAIT "${MUST_WAIT}")
foreach(name IN LISTS MUST_WAIT)
  string(FIND "${advice}" "${name}" at)
  if(at EQUAL -1)
    # No program is left that would look built.
    list(FIND command "-o" output)
    if(output GREATER -1)
      math(EXPR output "${output} + 1")
      list(GET command ${output} file)
      file(REMOVE ${file})
    endif()
    message(FATAL_ERROR "Asyncify does not instrument ${name}, which waits: a name on the "
                        "list of code that never waits takes it (web/CMakeLists.txt)")
  endif()
endforeach()
