# The fuzz build, checked from the tests: configures the Clang build with SIGNDESK_FUZZ and the
# sanitizers (and no tests, unity on) in WORK, as the README gives it, then builds:
#   - the fuzz programs, compiled and linked, with a source in a library folder that has a
#     file changed since the branch left main (on main, changed in the working tree), working
#     tree included: their batches, which mix the library's sources in an order of their own,
#     and a link that takes the library's static archive beside them;
#   - the shared libraries and modules with a source in such a folder, each then checked to
#     export every symbol that the programs and libraries of REFERENCE (the test build's
#     program folder, GCC) take from the same library there: a name its batches leave hidden
#     in the Clang build would stop the program at its start;
#   - always each fuzz program's own driver (its fuzz/ folder, compiled alone): the
#     configuration, the targets' include folders and their drivers, at little cost.
# ALL=ON builds every fuzz program. WORK is kept from run to run, so a later run builds only
# what changed since (and a compiler cache, when given, serves the sources several targets
# share).
#   cmake -DSOURCE=<tree> -DWORK=<folder> -DCLANG=<clang++> -DCLANG_C=<clang>
#         [-DREFERENCE=<bin folder>] [-DLAUNCHER=<ccache>] [-DJOBS=<n>] [-DALL=ON]
#         [-DLIST_ONLY=ON] -P FuzzObjectsCheck.cmake
foreach(var SOURCE WORK CLANG CLANG_C)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FuzzObjectsCheck: ${var} not given")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  set(JOBS 2)
endif()

# SIGNDESK_UNITY is given, so that a folder kept from a run of another setting follows.
set(options -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=${CLANG_C}
            -DCMAKE_CXX_COMPILER=${CLANG} -DSIGNDESK_FUZZ=ON -DSIGNDESK_SANITIZE=ON
            -DSIGNDESK_UNITY=ON -DSIGNDESK_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
            "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link" "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link")
if(LAUNCHER)
  list(APPEND options -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
                      -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${options}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz build does not configure:\n${out}\n${err}")
endif()

# Files changed since the branch left main, working tree included.
set(changed)
execute_process(COMMAND git -C ${SOURCE} merge-base HEAD main RESULT_VARIABLE result
                OUTPUT_VARIABLE base OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(result EQUAL 0)
  execute_process(COMMAND git -C ${SOURCE} rev-parse HEAD OUTPUT_VARIABLE head
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  # On main itself only the working tree's changes count: a run on a clean clone costs the
  # fuzz targets' own sources, whatever the last commit brought.
  if(base STREQUAL head)
    set(base HEAD)
  endif()
  execute_process(COMMAND git -C ${SOURCE} diff --name-only ${base} OUTPUT_VARIABLE names
                  ERROR_QUIET)
  string(REPLACE "\n" ";" changed "${names}")
endif()
# The library folders they lie in: the path before its src/, include/, fuzz/ or tests/.
set(folders)
foreach(name IN LISTS changed)
  if(name MATCHES "^(.*)/(src|include|fuzz|tests)/")
    list(APPEND folders ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)

# Every object by its sources (from the compile commands: -o object -c source; a batch's
# sources are the ones it includes).
file(STRINGS ${WORK}/compile_commands.json commands REGEX "\"command\": ")
set(objects)
set(programs)
set(libraries)
foreach(command IN LISTS commands)
  if(NOT command MATCHES " -o ([^ ]*CMakeFiles/([A-Za-z0-9_]+)\\.dir/[^ ]*) -c ([^ \"]*)")
    continue()
  endif()
  set(output ${CMAKE_MATCH_1})
  set(target ${CMAKE_MATCH_2})
  set(sources ${CMAKE_MATCH_3})
  if(sources MATCHES "/Unity/unity_[0-9]+_(c|cxx)\\.(c|cxx)$")
    file(STRINGS ${sources} includes REGEX "^#include \"")
    list(TRANSFORM includes REPLACE "^#include \"(.*)\"$" "\\1" OUTPUT_VARIABLE sources)
  endif()
  set(driver OFF)
  set(inside OFF)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH source ${SOURCE} ${source})
    if(source MATCHES "(^|/)fuzz/")
      set(driver ON)
    endif()
    foreach(folder IN LISTS folders)
      if(source MATCHES "^${folder}/")
        set(inside ON)
      endif()
    endforeach()
  endforeach()
  if(target MATCHES "fuzz")
    if(ALL OR inside)
      list(APPEND programs ${target})
    elseif(driver)
      list(APPEND objects ${output})
    endif()
  elseif(inside)
    list(APPEND libraries ${output})
  endif()
endforeach()
list(REMOVE_DUPLICATES programs)
list(REMOVE_DUPLICATES objects)

# The shared libraries and modules those objects go into (ninja names what each input makes).
set(shared)
if(libraries)
  execute_process(COMMAND ninja -C ${WORK} -t query ${libraries} OUTPUT_VARIABLE query)
  string(REGEX MATCHALL "[^ \n]+\\.so(\\.[0-9]+)*\n" made "${query}")
  string(REPLACE "\n" "" made "${made}")
  set(shared ${made})
  list(REMOVE_DUPLICATES shared)
endif()

list(LENGTH objects taken)
message(STATUS "Changed folders: ${folders}\nBuilding the fuzz programs ${programs}, "
               "the shared objects ${shared} and ${taken} drivers")
if(LIST_ONLY)
  string(REPLACE ";" "\n" shown "${objects}")
  message(STATUS "${shown}")
  return()
endif()
execute_process(COMMAND ninja -C ${WORK} -j ${JOBS} ${objects} ${programs} ${shared}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz build fails")
endif()

if(shared AND NOT (REFERENCE AND IS_DIRECTORY ${REFERENCE}))
  message(STATUS "No reference program folder: the shared objects' exports are not checked")
  return()
endif()
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/FuzzExportsCheck.sh ${REFERENCE} ${shared}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz build's shared objects do not export what their users take:\n"
                      "${out}")
endif()
