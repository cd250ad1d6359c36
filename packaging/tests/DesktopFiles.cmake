# The desktop entries and the design file types: checked by desktop-file-validate and xmllint,
# the types installed into a data folder of their own with update-mime-database and asked for
# through xdg-mime as a file manager asks (by name, and by the first bytes of a file without
# one). A tool that is not installed leaves its check out; the test is then reported skipped.
#   cmake -DSOURCE=<packaging folder> -DWORK=… -DSAMPLE=<Sample.wtp> -P DesktopFiles.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(missing "")

# Runs a checker, which must pass without a word (desktop-file-validate's hints included).
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${what}: exit ${rc}\n${out}\n${err}")
  endif()
endfunction()

set(entries "${SOURCE}/signdesk.desktop" "${SOURCE}/cutterman.desktop")
set(types "${SOURCE}/signdesk-mime.xml")

# Every type the program's entry offers to open is one the type file defines.
file(STRINGS "${SOURCE}/signdesk.desktop" offered REGEX "^MimeType=")
string(REPLACE "\\;" ";" offered "${offered}")
string(REGEX REPLACE "^MimeType=|;$" "" offered "${offered}")
file(READ "${types}" definitions)
foreach(type IN LISTS offered)
  if(NOT definitions MATCHES "<mime-type type=\"${type}\"")
    message(FATAL_ERROR "signdesk.desktop offers ${type}, which signdesk-mime.xml does not define")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  foreach(entry IN LISTS entries)
    run("desktop-file-validate ${entry}" "${VALIDATE}" "${entry}")
  endforeach()
else()
  list(APPEND missing desktop-file-validate)
endif()

find_program(XMLLINT xmllint)
if(XMLLINT)
  run("xmllint ${types}" "${XMLLINT}" --noout "${types}")
else()
  list(APPEND missing xmllint)
endif()

find_program(UPDATE_MIME update-mime-database)
find_program(XDG_MIME xdg-mime)
find_program(MIMETYPE mimetype)
if(UPDATE_MIME AND XDG_MIME AND MIMETYPE)
  set(data "${WORK}/data")
  file(MAKE_DIRECTORY "${data}/mime/packages")
  file(COPY_FILE "${types}" "${data}/mime/packages/signdesk.xml")
  set(ENV{XDG_DATA_HOME} "${data}")
  set(ENV{XDG_DATA_DIRS} "${data}:/usr/share")
  run("update-mime-database" "${UPDATE_MIME}" "${data}/mime")
  # A design with its preview names itself in its first bytes, whatever its name.
  set(identifier "\\x31\\x3d\\x69\\x84\\x26\\xda\\x11\\xd2\\x83\\x5f\\xc4\\x14\\x06\\xc1\\x00\\xfe")
  file(COPY_FILE "${SAMPLE}" "${WORK}/Sample.wtp")
  execute_process(COMMAND printf "\\xea\\x03${identifier}\\x00\\x00\\x00\\x00"
                  OUTPUT_FILE "${WORK}/design-with-preview")
  execute_process(COMMAND printf "design objects\\xee\\x03${identifier}\\x00\\x00"
                  OUTPUT_FILE "${WORK}/wmp-with-preview")
  file(WRITE "${WORK}/empty.wmp" "")
  execute_process(COMMAND printf "\\x02\\x00\\x00\\x00plain text" OUTPUT_FILE "${WORK}/not-a-design")
  # xdg-mime's own rules, as outside any desktop environment.
  unset(ENV{XDG_CURRENT_DESKTOP})
  unset(ENV{DESKTOP_SESSION})
  unset(ENV{KDE_FULL_SESSION})
  unset(ENV{GNOME_DESKTOP_SESSION_ID})
  foreach(case "Sample.wtp=application/x-signdesk-wtp"
               "design-with-preview=application/x-signdesk-wtp"
               "wmp-with-preview=application/x-signdesk-wmp"
               "empty.wmp=application/x-signdesk-wmp")
    string(REPLACE "=" ";" case "${case}")
    list(GET case 0 file)
    list(GET case 1 type)
    execute_process(COMMAND "${XDG_MIME}" query filetype "${WORK}/${file}"
                    OUTPUT_VARIABLE found ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT found STREQUAL type)
      message(FATAL_ERROR "xdg-mime takes ${file} for '${found}', not ${type}\n${err}")
    endif()
  endforeach()
  execute_process(COMMAND "${XDG_MIME}" query filetype "${WORK}/not-a-design"
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(found MATCHES "signdesk")
    message(FATAL_ERROR "xdg-mime takes a file of a small number and text for ${found}")
  endif()
else()
  list(APPEND missing "update-mime-database, xdg-mime or mimetype")
endif()

file(REMOVE_RECURSE "${WORK}")
if(missing)
  list(JOIN missing ", " missing)
  message("skipped: the checks that need ${missing}, which are not installed")
else()
  message(STATUS "desktop files: ok")
endif()
