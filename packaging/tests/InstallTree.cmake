# Installs the build into a DESTDIR as `cmake --install` does for a user, and checks what
# arrived: every file under the prefix, exactly the files of installed-files.txt (each file
# extra or missing named), the programs on the PATH linked into the program folder; then runs
# the installed signdesk on the installed sample design and the installed cutterman, without
# a display, with settings in a fresh folder, and checks that the runs left the installation
# as it was.
#   cmake -DBUILD=… -DWORK=… -DEXPECTED=… -DPREFIX=… -DBINDIR=… -DLIBDIR=… -DDATADIR=…
#         -DMANDIR=… -P InstallTree.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake)

file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/root")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{DESTDIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
string(REGEX REPLACE "^/" "" prefix "${PREFIX}")
set(outside "")
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^${prefix}/")
    string(APPEND outside "\n  ${file}")
  endif()
endforeach()
if(outside)
  message(FATAL_ERROR "installed outside the prefix ${PREFIX}:${outside}")
endif()
list(TRANSFORM installed REPLACE "^${prefix}/" "")
sd_expected_files("${EXPECTED}" expected)
sd_compare_files("${installed}" "${expected}" "the installation")

# The programs on the PATH are links into the program folder.
set(usr "${root}/${prefix}")
if(IS_ABSOLUTE "${LIBDIR}")
  set(folder "${root}${LIBDIR}/signdesk")
else()
  set(folder "${usr}/${LIBDIR}/signdesk")
endif()
foreach(program signdesk cutterman)
  set(link "${usr}/${BINDIR}/${program}")
  file(REAL_PATH "${link}" target)
  file(REAL_PATH "${folder}/${program}" real)
  if(NOT IS_SYMLINK "${link}" OR NOT target STREQUAL real)
    message(FATAL_ERROR "${link} is no link to ${folder}/${program} (it leads to ${target})")
  endif()
endforeach()

# The installed programs and libraries look for what they load beside themselves only, never
# in the build folder (whose files would make the runs below pass without the installation).
find_program(READELF readelf)
if(READELF)
  file(GLOB modules "${folder}/*.so" "${folder}/signdesk" "${folder}/cutterman")
  foreach(module IN LISTS modules)
    if(IS_SYMLINK "${module}")
      continue()
    endif()
    execute_process(COMMAND "${READELF}" -d "${module}" OUTPUT_VARIABLE dynamic)
    string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*" paths "${dynamic}")
    foreach(path IN LISTS paths)
      if(NOT path MATCHES "\\[\\$ORIGIN\\]$")
        message(FATAL_ERROR "${module} searches ${path}")
      endif()
    endforeach()
  endforeach()
endif()

# The manual pages read without a warning of the formatter, the program folder filled in.
find_program(MAN man)
if(MAN)
  set(ENV{MANWIDTH} 1000) # no line breaks inside the folder names
  foreach(page signdesk cutterman)
    execute_process(COMMAND "${MAN}" --warnings -E UTF-8 -l "${usr}/${MANDIR}/man1/${page}.1.gz"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT text MATCHES "EXIT STATUS"
       OR NOT text MATCHES "${PREFIX}/${LIBDIR}/signdesk/Devices")
      message(FATAL_ERROR "the manual page ${page}(1): exit ${rc}\n${err}\n${text}")
    endif()
  endforeach()
endif()

# The installed programs, started through their links from another folder, with no display
# and settings of their own.
file(MAKE_DIRECTORY "${WORK}/config" "${WORK}/run")
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
set(ENV{XDG_CONFIG_DIRS} "${WORK}/shared")
unset(ENV{DISPLAY})
execute_process(COMMAND "${usr}/${BINDIR}/signdesk" --snapshot "${WORK}/sample.png"
                        "${folder}/Sample.wtp"
                WORKING_DIRECTORY "${WORK}/run" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"Sample.wtp - signdesk\" written to .*sample.png")
  message(FATAL_ERROR "the installed signdesk on the installed Sample.wtp: exit ${rc}\n"
                      "${out}\n${err}")
endif()
file(READ "${WORK}/sample.png" head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the installed signdesk's picture is no PNG: ${head}")
endif()
# Its first run took the default palette from the program folder into the settings folder.
set(settings "${WORK}/config/signdesk")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${folder}/Palettes/Default.wpl"
                        "${settings}/Palettes/Default.wpl" RESULT_VARIABLE differ)
if(differ OR NOT EXISTS "${settings}/Application.ini")
  message(FATAL_ERROR "the installed signdesk's first run did not set up ${settings} from "
                      "${folder}")
endif()

# cutterman's maintenance run: the user's Devices.ini taken from the program folder's
# defaults; without a display its dialog has no answer, which ends the run with status 3 and
# no lock left.
execute_process(COMMAND "${usr}/${BINDIR}/cutterman" --snapshot "${WORK}/cutterman.png"
                WORKING_DIRECTORY "${WORK}/run" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 300)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${folder}/Devices.ini"
                        "${settings}/Devices.ini" RESULT_VARIABLE differ)
if(NOT rc EQUAL 3 OR NOT err MATCHES "class CuttermanMaintenance" OR differ
   OR EXISTS "${settings}/cutterman.lock")
  message(FATAL_ERROR "the installed cutterman: exit ${rc}\n${out}\n${err}")
endif()

# Nothing was written into the installation.
file(GLOB_RECURSE after LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
list(TRANSFORM after REPLACE "^${prefix}/" "")
sd_compare_files("${after}" "${expected}" "the installation after the runs")

file(REMOVE_RECURSE "${WORK}")
message(STATUS "install tree: ok")
