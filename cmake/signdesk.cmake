# sd_shared_library(<target> SOURCES ... [LIBS ...] [OUTPUT <file name without lib/.so>])
# A shared library with public headers in include/ and private sources in src/.
function(sd_shared_library target)
  cmake_parse_arguments(A "" "OUTPUT" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(A_LIBS)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  endif()
  if(A_OUTPUT)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT})
  endif()
endfunction()

set(SD_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# Every CTest test's command starts with this: the test runs with a temp folder (TMPDIR) and a
# settings folder (XDG_CONFIG_HOME) of its own, made before and removed after it.
set(SD_TEST_RUN_SCRIPT ${SD_CMAKE_DIR}/sd_test_run.sh)
set(SD_TEST_RUNNER /bin/sh ${SD_TEST_RUN_SCRIPT})

option(SIGNDESK_UNITY_TESTS "Compile each test program's sources in batches" ON)
option(SIGNDESK_TEST_PCH "Precompile the headers every test source parses" ON)
option(SIGNDESK_FUZZ "Build the fuzz targets (Clang only)" OFF)
set(SD_FUZZ OFF)
if(SIGNDESK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(SD_FUZZ ON)
endif()

# The link option that makes a shared object name every symbol it needs: a module that
# must reach its host only through a table (the raster filters) fails to link on a call by
# name. GCC links its sanitizer runtimes into shared objects, Clang into programs only: with
# Clang and any -fsanitize (the sanitizer build, the fuzzer's coverage) a shared object keeps
# the runtime's entries undefined until it is loaded, and the check is left out there.
string(TOUPPER "${CMAKE_BUILD_TYPE}" SD_BUILD_TYPE)
set(SD_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang"
   AND (SIGNDESK_SANITIZE OR "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${SD_BUILD_TYPE}} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}"
                              MATCHES "-fsanitize="))
  set(SD_NO_UNDEFINED)
endif()

# sd_fuzz(<target> SOURCES ... [LIBRARIES ...] [LIBS ...] [INCLUDES ...] [DEFINES ...])
# A libFuzzer program with AddressSanitizer and UndefinedBehaviorSanitizer; made only in a
# Clang build with SIGNDESK_FUZZ, never run by the tests. Sources compiled in carry the
# coverage instrumentation, libraries linked do not. LIBRARIES names the libraries whose
# sources are among SOURCES: the program takes their include folders and definitions and links
# what they link (their own lists, read here, so that the two never drift), but not themselves.
# Call it after the libraries' target_link_libraries.
function(sd_fuzz target)
  if(NOT SD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBRARIES;LIBS;INCLUDES;DEFINES" ${ARGN})
  set(flags -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  add_executable(${target} ${A_SOURCES})
  set(libs ${A_LIBS})
  foreach(library IN LISTS A_LIBRARIES)
    get_target_property(links ${library} LINK_LIBRARIES)
    if(links)
      list(APPEND libs ${links})
    endif()
    target_include_directories(${target} PRIVATE
                               $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
                               $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  endforeach()
  if(A_LIBRARIES)
    list(REMOVE_ITEM libs ${A_LIBRARIES})
  endif()
  list(REMOVE_DUPLICATES libs)
  # The driver (in a fuzz/ folder) compiles on its own, so that the check from the tests
  # compiles it alone at little cost.
  set(own)
  foreach(source IN LISTS A_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND own ${source})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative MATCHES "(^|/)fuzz/")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # A static library linked whose sources are compiled in too keeps those out of its batches:
  # the linker, pulling in a batch for another of its sources, would define them twice.
  foreach(library IN LISTS A_LIBS)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    get_target_property(imported ${library} IMPORTED)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR imported)
      continue()
    endif()
    get_target_property(folder ${library} SOURCE_DIR)
    get_target_property(theirs ${library} SOURCES)
    foreach(source IN LISTS theirs)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
      if(source IN_LIST own)
        set_source_files_properties(${source} TARGET_DIRECTORY ${library}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  target_include_directories(${target} PRIVATE ${A_INCLUDES})
  target_link_libraries(${target} PRIVATE ${libs})
  target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  target_compile_options(${target} PRIVATE ${flags})
  target_link_options(${target} PRIVATE ${flags})
  set_property(GLOBAL APPEND PROPERTY SD_FUZZ_TARGETS ${target})
endfunction()

# sd_test(<target> SOURCES ... LIBS ... [SEPARATE ...])
# One GoogleTest program per deliverable, registered with CTest as one test per test suite
# ("<target>:<suite>"), each suite run in a process of its own. Its sources compile in batches
# of eight (SIGNDESK_UNITY_TESTS) from precompiled GoogleTest and standard headers
# (SIGNDESK_TEST_PCH, below); a source named under SEPARATE (relative to the folder)
# compiles alone, for file-local helpers whose names another source of the program uses too.
function(sd_test target)
  if(NOT SIGNDESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;SEPARATE" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE SD_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Compiling the tests is most of the build; line tables are enough to place a failure.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  # GCC 12 optimising reports copies out of bounds inside std::string's and std::vector's own
  # inlined code, where tests build strings and byte blocks: false alarms. The sanitizer build
  # checks the tests' reads and writes for real.
  target_compile_options(${target} PRIVATE
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
  # Most of a test source's compile time is parsing the same headers: compile them in batches.
  if(SIGNDESK_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in an anonymous namespace is as local in a batch as in its own source.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # Sources whose file-local helpers share names with another source's compile alone.
    foreach(source IN LISTS A_SEPARATE)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${source} PROPERTIES
                                  SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()

  if(SIGNDESK_TEST_PCH)
    set_property(GLOBAL APPEND PROPERTY SD_TEST_TARGETS ${target})
  endif()

  # The suites are listed after each link; CTest reads the list through a stub that stands
  # for the program until it is built.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D NAME=${target}
                             -D RUNNER=${SD_TEST_RUN_SCRIPT}
                             -D WORKING_DIRECTORY=${SIGNDESK_BIN_DIR} -D TIMEOUT=600
                             -D OUTPUT=${suites} -P ${SD_CMAKE_DIR}/sd_test_suites.cmake
                     BYPRODUCTS ${suites}
                     VERBATIM)
  file(WRITE ${stub} "if(EXISTS [==[${suites}]==])\n"
                     "  include([==[${suites}]==])\n"
                     "else()\n"
                     "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
                     "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${stub})
endfunction()

# sd_tool(<target> SOURCES ... LIBS ... [RESOURCES ...] [TESTS ...] [TEST_LIBS ...]
#         [TEST_DEFINES ...] [TEST_INCLUDES ...] [SEPARATE ...])
# One tool of the sign view: the static library <target> (public headers in include/) over the
# tools' kit, its resource sources (RESOURCES, joined into the program's resource module), and
# its test program <target>_tests from TESTS over the shared program-in-a-view
# fixture, run with the program's resources (SIGNDESK_RES names the module) and the sample
# design (SAMPLE_DESIGN). The program takes the tool by one line in signdesk/src/ProgramWiring.cpp.
function(sd_tool target)
  cmake_parse_arguments(A "" ""
                        "SOURCES;LIBS;RESOURCES;TESTS;TEST_LIBS;TEST_DEFINES;TEST_INCLUDES;SEPARATE"
                        ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  foreach(part IN LISTS A_RESOURCES)
    set_property(GLOBAL APPEND PROPERTY SD_TOOL_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${part})
  endforeach()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC toolkit ${A_LIBS})
  if(NOT A_TESTS)
    return()
  endif()
  sd_test(${target}_tests SOURCES ${A_TESTS} LIBS ${target} tooltestsupport ${A_TEST_LIBS}
          SEPARATE ${A_SEPARATE})
  if(TARGET ${target}_tests)
    add_dependencies(${target}_tests signdesk_res)
    target_include_directories(${target}_tests PRIVATE ${A_TEST_INCLUDES})
    target_compile_definitions(${target}_tests PRIVATE
        SIGNDESK_RES="$<TARGET_FILE:signdesk_res>"
        SAMPLE_DESIGN="${PROJECT_SOURCE_DIR}/signdesk/program/app/data/Sample.wtp" ${A_TEST_DEFINES})
  endif()
endfunction()

# The headers every test program parses: GoogleTest and the standard headers the tests and the
# platform's headers pull in (about 110,000 lines; a test source of its own is a few hundred).
# They are precompiled once for all test programs that compile with the same options, and each
# test source starts from that state (a sixth less compile time). Our own headers stay out: the
# platform's are small beside what they include, and a test sees none of our declarations it
# does not include itself.
set(SD_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <any> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <iomanip> <iostream> <map> <memory> <mutex>
    <optional> <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility>
    <variant> <vector>)

# The options a target compiles with that come from what it links (INTERFACE_COMPILE_OPTIONS and
# _DEFINITIONS of its link closure), into <out>_OPTIONS and <out>_DEFINITIONS.
function(_sd_interface_flags target out)
  set(OPTIONS "")
  set(DEFINITIONS "")
  get_target_property(stack ${target} LINK_LIBRARIES)
  set(visited "")
  while(stack)
    list(POP_FRONT stack item)
    if(NOT TARGET "${item}" OR item IN_LIST visited)
      continue() # a plain library, a $<LINK_ONLY:> (which carries no compile flags) or seen
    endif()
    list(APPEND visited ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(PREPEND stack ${aliased})
      continue()
    endif()
    foreach(property OPTIONS DEFINITIONS)
      get_target_property(values ${item} INTERFACE_COMPILE_${property})
      if(values)
        list(APPEND ${property} ${values})
      endif()
    endforeach()
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(PREPEND stack ${links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES OPTIONS)
  list(REMOVE_DUPLICATES DEFINITIONS)
  set(${out}_OPTIONS "${OPTIONS}" PARENT_SCOPE)
  set(${out}_DEFINITIONS "${DEFINITIONS}" PARENT_SCOPE)
endfunction()

# Run once all targets exist: the test programs are grouped by the options they compile with (a
# precompiled header is valid only under the options it was made with, e.g. the drivers' tests
# inherit -fno-sanitize=vptr), and each group reuses the header of one small program made with
# the same options. Definitions of the test programs' own (SD_TEST_DATA_DIR, ...) do not reach
# the headers; GCC checks that and parses the headers instead if one did. The test-support
# libraries (platformtesting, ...) stay without: loading the header costs a source that includes
# little of it more than it saves.
function(sd_precompile_test_headers)
  get_property(tests GLOBAL PROPERTY SD_TEST_TARGETS)
  set(groups "")
  set(source ${PROJECT_BINARY_DIR}/sd_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the test programs' precompiled header.\n")
  foreach(test IN LISTS tests)
    _sd_interface_flags(${test} flags)
    get_target_property(own ${test} COMPILE_OPTIONS)
    if(NOT own)
      set(own "")
    endif()
    get_target_property(pic ${test} POSITION_INDEPENDENT_CODE)
    string(MD5 key "${pic}|${own}|${flags_OPTIONS}|${flags_DEFINITIONS}")
    list(FIND groups ${key} index)
    if(index EQUAL -1)
      list(LENGTH groups index)
      list(APPEND groups ${key})
      set(holder sd_test_pch_${index})
      add_executable(${holder} EXCLUDE_FROM_ALL ${source})
      set_target_properties(${holder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
      set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE "${pic}")
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gtest_main)
      target_compile_options(${holder} PRIVATE ${own} ${flags_OPTIONS})
      target_compile_definitions(${holder} PRIVATE ${flags_DEFINITIONS})
      target_precompile_headers(${holder} PRIVATE ${SD_TEST_PCH_HEADERS})
    endif()
    target_precompile_headers(${test} REUSE_FROM sd_test_pch_${index})
  endforeach()
endfunction()
if(SIGNDESK_TEST_PCH)
  cmake_language(DEFER CALL sd_precompile_test_headers())
endif()
