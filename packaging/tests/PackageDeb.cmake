# Makes the Debian package of the build with cpack (from what the build made: nothing is
# built) and checks it: one .deb, its files against installed-files.txt under /usr, every
# entry owned by root, the programs on the PATH linked into the program folder, and the
# control fields, with dependencies found from the libraries the files link.
#   cmake -DBUILD=… -DWORK=… -DEXPECTED=… -DBINDIR=… -DLIBDIR=… -DDATADIR=… -DMANDIR=…
#         -DVERSION=… -P PackageDeb.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message("skipped: dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to make the package")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G DEB --config "${BUILD}/CPackConfig.cmake"
                        -B "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB packages "${WORK}/*.deb")
list(LENGTH packages count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (exit ${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT packages MATCHES "/signdesk_${VERSION}_${arch}\\.deb$")
  message(FATAL_ERROR "the package is named ${packages}, not signdesk_${VERSION}_${arch}.deb")
endif()

# The files: "mode owner/group size date time ./path" and " -> target" for a link.
execute_process(COMMAND "${DPKG_DEB}" --contents "${packages}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE rc)
string(REPLACE "\n" ";" lines "${listing}")
set(files "")
set(links "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([^ ]+) +([^ ]+) +[0-9]+ [^ ]+ [^ ]+ \\./([^ ]*)( -> (.*))?$")
    message(FATAL_ERROR "unexpected line of dpkg-deb --contents: ${line}")
  endif()
  set(mode "${CMAKE_MATCH_1}")
  set(owner "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  set(target "${CMAKE_MATCH_5}")
  if(NOT owner STREQUAL "root/root")
    message(FATAL_ERROR "${path} is owned by ${owner}")
  endif()
  if(mode MATCHES "^d")
    continue()
  endif()
  if(NOT path MATCHES "^usr/")
    message(FATAL_ERROR "the package installs ${path}, outside /usr")
  endif()
  string(REGEX REPLACE "^usr/" "" path "${path}")
  list(APPEND files "${path}")
  if(mode MATCHES "^l")
    list(APPEND links "${path} -> ${target}")
  endif()
endforeach()
list(SORT files)
sd_expected_files("${EXPECTED}" expected)
sd_compare_files("${files}" "${expected}" "the package")
file(RELATIVE_PATH to_folder "/usr/${BINDIR}" "/usr/${LIBDIR}/signdesk")
foreach(program signdesk cutterman)
  if(NOT "${BINDIR}/${program} -> ${to_folder}/${program}" IN_LIST links)
    message(FATAL_ERROR "/usr/${BINDIR}/${program} is no link to ${to_folder}/${program}:\n"
                        "${links}")
  endif()
endforeach()

# The control fields. The dependencies come from what the files link: the C and C++ runtimes,
# the print service's client library, X11's xcb, the image libraries.
execute_process(COMMAND "${DPKG_DEB}" --field "${packages}" OUTPUT_VARIABLE control)
foreach(field "Package: signdesk" "Version: ${VERSION}" "Architecture: ${arch}"
              "Section: graphics" "Priority: optional" "Maintainer: [^\n]+"
              "Recommends: [^\n]*fonts-dejavu-extra" "Description: design signs")
  if(NOT control MATCHES "(^|\n)${field}")
    message(FATAL_ERROR "the control file lacks '${field}':\n${control}")
  endif()
endforeach()
if(NOT control MATCHES "\nDepends: ([^\n]+)")
  message(FATAL_ERROR "the package has no dependencies:\n${control}")
endif()
set(depends "${CMAKE_MATCH_1}")
foreach(library libc6 libstdc\\+\\+6 libcups2 libxcb1 libpng16-16 libfreetype6 libfontconfig1
                libgsf-1-114 libsane1)
  if(NOT depends MATCHES "(^|, )${library}( |,|$)")
    message(FATAL_ERROR "the dependencies lack ${library}: ${depends}")
  endif()
endforeach()
# The program folder's own libraries are in the package, not dependencies of it.
if(depends MATCHES "sdwin32|pathkit|signdesk")
  message(FATAL_ERROR "the dependencies name the package's own libraries: ${depends}")
endif()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "package: ok")
