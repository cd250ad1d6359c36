# The fuzz build, checked from the tests: configures the Clang build with SIGNDESK_FUZZ and the
# sanitizers (and no tests) in WORK, then compiles fuzz targets' objects, without linking:
#   - every object whose source lies in a library folder with a file changed since the branch
#     left main (on main, changed in the working tree), working tree included;
#   - else each fuzz target's own sources (its fuzz/ folder): the configuration, the targets'
#     include folders and their drivers, at little cost.
# ALL=ON compiles every object. WORK is kept from run to run, so a later run compiles only what
# changed since (and a compiler cache, when given, serves the sources several targets share).
#   cmake -DSOURCE=<tree> -DWORK=<folder> -DCLANG=<clang++> -DCLANG_C=<clang>
#         [-DLAUNCHER=<ccache>] [-DJOBS=<n>] [-DALL=ON] [-DLIST_ONLY=ON] -P FuzzObjectsCheck.cmake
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
            -DSIGNDESK_UNITY=OFF -DSIGNDESK_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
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

# The fuzz targets' objects, by their sources (from the compile commands: -o object -c source).
file(STRINGS ${WORK}/compile_commands.json commands REGEX "\"command\": ")
set(objects)
foreach(command IN LISTS commands)
  if(NOT command MATCHES " -o ([^ ]*CMakeFiles/[A-Za-z0-9_]*fuzz[A-Za-z0-9_]*\\.dir/[^ ]*) -c ([^ \"]*)")
    continue()
  endif()
  set(output ${CMAKE_MATCH_1})
  file(RELATIVE_PATH source ${SOURCE} ${CMAKE_MATCH_2})
  set(take ${ALL})
  if(source MATCHES "(^|/)fuzz/")
    set(take ON)
  endif()
  foreach(folder IN LISTS folders)
    if(source MATCHES "^${folder}/")
      set(take ON)
    endif()
  endforeach()
  if(take)
    list(APPEND objects ${output})
  endif()
endforeach()
list(REMOVE_DUPLICATES objects)
list(LENGTH objects taken)
message(STATUS "Compiling ${taken} objects of the fuzz targets (changed folders: ${folders})")
if(LIST_ONLY)
  string(REPLACE ";" "\n" shown "${objects}")
  message(STATUS "${shown}")
  return()
endif()
execute_process(COMMAND ninja -C ${WORK} -j ${JOBS} ${objects} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz targets' objects do not compile")
endif()
