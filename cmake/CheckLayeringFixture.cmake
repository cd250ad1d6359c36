# A test of the layering check: writes a small project of real folder names with one crossing
# (CASE) and one allowed use beside it, configures it, and passes when the configure fails on
# that crossing alone.
#   cmake -DCASE=<src|relative|link|hpp|uncompiled> -DWORK=<dir> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<its build program> -P cmake/CheckLayeringFixture.cmake

cmake_minimum_required(VERSION 3.25)
get_filename_component(check "${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake" ABSOLUTE)
set(tree "${WORK}/${CASE}")
file(REMOVE_RECURSE "${tree}")

# files: pairs of path and text; targets: the CMake lines; expect: the one refusal; allowed:
# what must not be refused.
if(CASE STREQUAL "src")
  # The cutter line reaching into the port library's private headers through a directory
  # it names, beside its public header.
  set(files
    platform/comm32/src/Hidden.h "#pragma once\n"
    platform/comm32/src/Port.cpp "#include \"Hidden.h\"\n"
    platform/comm32/include/comm32/Open.h "#pragma once\n"
    platform/cutterlink/src/Link.cpp "#include <comm32/Open.h>\n#include \"Hidden.h\"\n")
  set(targets
    "add_library(comm32core STATIC platform/comm32/src/Port.cpp)"
    "target_include_directories(comm32core PUBLIC platform/comm32/include PRIVATE platform/comm32/src)"
    "add_library(cutterlink STATIC platform/cutterlink/src/Link.cpp)"
    "target_include_directories(cutterlink PRIVATE platform/comm32/src)"
    "target_link_libraries(cutterlink PRIVATE comm32core)")
  set(expect "platform/cutterlink/src/Link.cpp \\(platform/cutterlink\\) includes[ \n]+platform/comm32/src/Hidden.h: inside the src/ of platform/comm32")
  set(allowed "Open.h|Port.cpp")
elseif(CASE STREQUAL "relative")
  # A filter's test reaching the toolkit's test helpers by a path of its own.
  set(files
    services/imaging/tests/Support.h "#pragma once\n"
    services/imaging/include/imaging/Kern.h "#pragma once\n"
    services/imaging/src/Kern.cpp "#include <imaging/Kern.h>\n"
    imgfilters/lma/tests/LmaTest.cpp
      "#include <imaging/Kern.h>\n#include \"../../../services/imaging/tests/Support.h\"\n")
  set(targets
    "add_library(imaging STATIC services/imaging/src/Kern.cpp)"
    "target_include_directories(imaging PUBLIC services/imaging/include)"
    "add_executable(lma_tests imgfilters/lma/tests/LmaTest.cpp)"
    "target_link_libraries(lma_tests PRIVATE imaging)")
  set(expect "LmaTest.cpp \\(imgfilters\\) includes services/imaging/tests/Support.h[ \n]+\\(services/imaging\\) by a relative path")
  set(allowed "Kern")
elseif(CASE STREQUAL "link")
  # The driver frame linking the plot library above it, beside the driver contract below.
  set(files
    plot/src/Plot.cpp "\n"
    plotterdriver/src/Contract.cpp "\n"
    drivers/frame/src/Frame.cpp "\n")
  set(targets
    "add_library(Plot STATIC plot/src/Plot.cpp)"
    "add_library(plotterdriver STATIC plotterdriver/src/Contract.cpp)"
    "add_library(driverframe STATIC drivers/frame/src/Frame.cpp)"
    "target_link_libraries(driverframe PUBLIC plotterdriver PRIVATE Plot)")
  set(expect "target driverframe \\(drivers/frame\\) links Plot \\(plot\\): not allowed")
  set(allowed "plotterdriver")
elseif(CASE STREQUAL "hpp")
  # A public .hpp of the driver frame including the plot library's header, beside the
  # driver contract's; the source that includes it is in order.
  set(files
    plot/include/plot/Plotter.hpp "#pragma once\n"
    plotterdriver/include/plotterdriver/Driver.hpp "#pragma once\n"
    drivers/frame/include/driverframe/Frame.hpp
      "#pragma once\n#include <plotterdriver/Driver.hpp>\n#include <plot/Plotter.hpp>\n"
    drivers/frame/src/Frame.cc "#include <driverframe/Frame.hpp>\n")
  set(targets
    "add_library(driverframe STATIC drivers/frame/src/Frame.cc)"
    "target_include_directories(driverframe PUBLIC drivers/frame/include plotterdriver/include"
    "                                       PRIVATE plot/include)")
  set(expect "drivers/frame/include/driverframe/Frame.hpp \\(drivers/frame\\) includes[ \n]+plot/include/plot/Plotter.hpp \\(plot\\): not allowed")
  set(allowed "Driver.hpp|Frame.cc")
elseif(CASE STREQUAL "uncompiled")
  # A fuzz source of the path library that no target compiles, including the bitmap classes
  # above it beside its own header.
  set(files
    pathkit/include/pathkit/Path.h "#pragma once\n"
    pathkit/src/Path.cpp "#include <pathkit/Path.h>\n"
    rasterkit/include/rasterkit/Bitmap.h "#pragma once\n#include <pathkit/Path.h>\n"
    rasterkit/src/Bitmap.cpp "#include <rasterkit/Bitmap.h>\n"
    pathkit/fuzz/PathFuzz.cpp "#include <pathkit/Path.h>\n#include <rasterkit/Bitmap.h>\n")
  set(targets
    "add_library(pathkit STATIC pathkit/src/Path.cpp)"
    "target_include_directories(pathkit PUBLIC pathkit/include)"
    "add_library(rasterkit STATIC rasterkit/src/Bitmap.cpp)"
    "target_include_directories(rasterkit PUBLIC rasterkit/include)"
    "target_link_libraries(rasterkit PUBLIC pathkit)")
  set(expect "pathkit/fuzz/PathFuzz.cpp \\(pathkit\\) includes[ \n]+rasterkit/include/rasterkit/Bitmap.h \\(rasterkit\\): not allowed")
  set(allowed "Path.h|Path.cpp|Bitmap.cpp")
else()
  message(FATAL_ERROR "Unknown CASE '${CASE}'")
endif()

while(files)
  list(POP_FRONT files path text)
  file(WRITE "${tree}/src/${path}" "${text}")
endwhile()
string(JOIN "\n" targets ${targets})
file(WRITE "${tree}/src/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(fixture LANGUAGES NONE)\n"
     "include([==[${check}]==])\n"
     "${targets}\n"
     "sd_check_layering()\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S "${tree}/src" -B "${tree}/build" -G "${GENERATOR}"
                        "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "The configure passed:\n${out}")
endif()
if(NOT out MATCHES "${expect}")
  message(FATAL_ERROR "The configure failed, but not on the crossing:\n${out}")
endif()
if(NOT out MATCHES "[^0-9]1 include\\(s\\) or link\\(s\\) cross the layering")
  message(FATAL_ERROR "Not one crossing alone:\n${out}")
endif()
string(REGEX MATCHALL "[^\n]*(${allowed})[^\n]*not allowed" wrong "${out}")
if(wrong)
  message(FATAL_ERROR "An allowed use was refused:\n${out}")
endif()
message(STATUS "Refused as it should be: ${CASE}")
