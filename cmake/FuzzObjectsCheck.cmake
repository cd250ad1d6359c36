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
#     configuration, the targets' include folders and their drivers, at little cost;
#   - before these, every source and batch of the build's libraries, programs and modules (the
#     fuzz programs compile the same sources again), checked by Clang without generating code
#     (-fsyntax-only, each with its own flags): a source Clang refuses fails the check wherever
#     it lies and whatever changed, at a fraction of a build's cost. Sources the build
#     generates are left out until they exist. The checks run from a ninja file of their own
#     in WORK/syntax, a stamp per object, so that a later run checks again only what changed.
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

# Every source and batch of the libraries, programs and modules, checked without code.
file(READ ${WORK}/compile_commands.json json)
string(JSON count LENGTH "${json}")
string(CONCAT edges "rule syntax\n"
       "  command = cd '$dir' && $compile -w -fsyntax-only -MD -MT $out -MF $out.d \"$source\""
       " && touch $out\n"
       "  depfile = $out.d\n  deps = gcc\n  description = Clang checks $source\n")
set(checked 0)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON entry GET "${json}" ${i})
    string(JSON command GET "${entry}" command)
    string(JSON directory GET "${entry}" directory)
    string(JSON source GET "${entry}" file)
    if(NOT command MATCHES " -o ([^ ]*CMakeFiles/([A-Za-z0-9_]+)\\.dir/[^ ]*) -c ")
      continue()
    endif()
    set(object ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 MATCHES "fuzz")
      continue()
    endif()
    set(inputs ${source})
    if(source MATCHES "/Unity/unity_[0-9]+_(c|cxx)\\.(c|cxx)$" AND EXISTS ${source})
      file(STRINGS ${source} includes REGEX "^#include \"")
      list(TRANSFORM includes REPLACE "^#include \"(.*)\"$" "\\1" OUTPUT_VARIABLE inputs)
    endif()
    set(generated OFF)
    foreach(input IN LISTS inputs)
      if(NOT EXISTS ${input})
        set(generated ON)
      endif()
    endforeach()
    if(generated)
      continue()
    endif()
    string(REGEX REPLACE " -o [^ ]+ -c [^ ]+" "" command "${command}")
    string(REGEX REPLACE "^[^ ]*ccache " "" command "${command}")
    # Ninja's escapes: '$' in values, and blanks and colons in paths as well.
    foreach(value command directory source)
      string(REPLACE "$" "$$" ${value} "${${value}}")
    endforeach()
    string(REPLACE " " "$ " path "${source}")
    string(REPLACE ":" "$:" path "${path}")
    # The stamps' paths are whole: the check runs in the compile's folder.
    string(REPLACE " " "$ " stamp "${WORK}/syntax/${object}.syntax")
    string(REPLACE ":" "$:" stamp "${stamp}")
    string(APPEND edges "build ${stamp}: syntax ${path}\n  compile = ${command}\n"
                        "  dir = ${directory}\n  source = ${source}\n")
    math(EXPR checked "${checked} + 1")
  endforeach()
endif()
set(syntax ${WORK}/syntax)
set(previous "")
if(EXISTS ${syntax}/build.ninja)
  file(READ ${syntax}/build.ninja previous)
endif()
if(NOT previous STREQUAL edges)
  file(WRITE ${syntax}/build.ninja "${edges}")
endif()
message(STATUS "Clang checks ${checked} sources and batches")
if(NOT LIST_ONLY)
  execute_process(COMMAND ninja -C ${syntax} -j ${JOBS} -k 0 RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]*(FAILED: |error: )[^\n]*" refusals "${out}")
    string(REPLACE ";" "\n" refusals "${refusals}")
    message(FATAL_ERROR "Clang refuses sources of the fuzz build:\n${refusals}")
  endif()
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
