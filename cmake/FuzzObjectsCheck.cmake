# The fuzz build, checked from the tests: configures the Clang build with SIGNDESK_FUZZ and the
# sanitizers (and no tests) in WORK, then compiles the objects of every fuzz target, without
# linking. WORK is kept from run to run, so a run after the first compiles only what changed
# since (and a compiler cache, when given, serves sources that several targets compile).
#   cmake -DSOURCE=<tree> -DWORK=<folder> -DCLANG=<clang++> -DCLANG_C=<clang>
#         [-DLAUNCHER=<ccache>] [-DJOBS=<n>] -P FuzzObjectsCheck.cmake
foreach(var SOURCE WORK CLANG CLANG_C)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FuzzObjectsCheck: ${var} not given")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  set(JOBS 2)
endif()

set(options -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=${CLANG_C}
            -DCMAKE_CXX_COMPILER=${CLANG} -DSIGNDESK_FUZZ=ON -DSIGNDESK_SANITIZE=ON
            -DSIGNDESK_TESTS=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link"
            "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link")
if(LAUNCHER)
  list(APPEND options -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
                      -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${options}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz build does not configure:\n${out}\n${err}")
endif()

# Every object of a target whose name says fuzz.
execute_process(COMMAND ninja -C ${WORK} -t targets all RESULT_VARIABLE result
                OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja cannot list the fuzz build's targets:\n${err}")
endif()
string(REGEX MATCHALL "[^\n]*CMakeFiles/[A-Za-z0-9_]*fuzz[A-Za-z0-9_]*\\.dir/[^\n:]*\\.o:"
       lines "${listing}")
set(objects)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ":$" "" object "${line}")
  list(APPEND objects ${object})
endforeach()
list(LENGTH objects count)
if(count EQUAL 0)
  message(FATAL_ERROR "The fuzz build has no fuzz targets")
endif()
message(STATUS "Compiling ${count} objects of the fuzz targets")
execute_process(COMMAND ninja -C ${WORK} -j ${JOBS} ${objects} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz targets' objects do not compile")
endif()
