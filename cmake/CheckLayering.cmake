# The layering of the tree, checked on what the build compiles and links.
#
# A file may include headers of its own folder and of the folders its row below names, nothing
# else; a target may link (or compile in the objects of) targets of those folders only. A
# folder is the longest row name that starts a path. Files under tests/, bench/ and fuzz/ (and
# targets with such sources) may also use the test support named below. Besides the table:
#  - a header under <dir>/src/ is private: only files under <dir>/ or of its folder include it;
#  - an include found relative to the including file stays in that file's folder; across
#    folders it goes through an include directory the build declares.
# Includes are resolved as the compiler does: "…" first beside the including file, then, like
# <…>, through the include directories of the target that compiles it (its own and those it
# gets from what it links), in order. Headers outside the tree are not looked at. Every file
# of the tree with a C or C++ suffix is checked: those the build does not compile are resolved
# through the targets of the nearest folder that defines some, and then through the one
# include directory of the tree that holds a header of the name, where only one does. The table itself must run one
# way: no chain of rows may lead back to where it started.
#
# In the project: include(cmake/CheckLayering.cmake) and call sd_check_layering() after the
# last target; the configure fails on a crossing. It writes <build>/layering-model.cmake,
# which the check reads on its own to look at the files again:
#   cmake -DMODEL=<build>/layering-model.cmake -P cmake/CheckLayering.cmake

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(SD_LAYERING_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  # An entry of a target's link or include list with generator expressions taken off: what
  # the build always uses, or nothing.
  function(_sd_layering_plain item out)
    set(value "")
    if(item MATCHES "^\\$<(LINK_ONLY|BUILD_INTERFACE|BUILD_LOCAL_INTERFACE|TARGET_OBJECTS):([^$<>]*)>$")
      set(value "${CMAKE_MATCH_2}")
    elseif(NOT item MATCHES "\\$<" AND NOT item MATCHES "^::@")
      set(value "${item}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
  endfunction()

  # Writes what the build knows of the project's own targets, then runs the check on it.
  function(sd_check_layering)
    set(root ${PROJECT_SOURCE_DIR})
    set(dirs ${root})
    set(targets "")
    while(dirs)
      list(POP_FRONT dirs dir)
      get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
      list(APPEND dirs ${sub})
      get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
      list(APPEND targets ${own})
    endwhile()

    set(model "set(ROOT [==[${root}]==])\nset(BINARY [==[${PROJECT_BINARY_DIR}]==])\n")
    string(APPEND model "set(targets [==[${targets}]==])\n")
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(home ${target} SOURCE_DIR)
      set(sources "")
      set(includes "")
      set(links "")
      set(objects "")
      set(publicIncludes "")
      set(publicLinks "")
      set(lists INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND lists SOURCES INCLUDE_DIRECTORIES LINK_LIBRARIES)
      endif()
      foreach(property IN LISTS lists)
        get_target_property(values ${target} ${property})
        if(NOT values)
          continue()
        endif()
        foreach(value IN LISTS values)
          if(property MATCHES "SOURCES$")
            if(value MATCHES "^\\$<TARGET_OBJECTS:([^$<>]+)>$")
              list(APPEND objects "${CMAKE_MATCH_1}")
              continue()
            endif()
            _sd_layering_plain("${value}" value)
            if(value STREQUAL "")
              continue()
            endif()
            if(NOT IS_ABSOLUTE "${value}")
              set(value "${home}/${value}")
            endif()
            list(APPEND sources "${value}")
          elseif(property MATCHES "INCLUDE_DIRECTORIES$")
            _sd_layering_plain("${value}" value)
            if(NOT value STREQUAL "")
              if(property MATCHES "^INTERFACE")
                list(APPEND publicIncludes "${value}")
              else()
                list(APPEND includes "${value}")
              endif()
            endif()
          else()
            set(linkOnly FALSE)
            if(value MATCHES "^\\$<TARGET_OBJECTS:([^$<>]+)>$")
              set(value "${CMAKE_MATCH_1}")
              set(linkOnly TRUE)
            elseif(value MATCHES "^\\$<LINK_ONLY:")
              set(linkOnly TRUE)
            endif()
            _sd_layering_plain("${value}" value)
            if(value STREQUAL "" OR NOT TARGET "${value}")
              continue()
            endif()
            get_target_property(aliased "${value}" ALIASED_TARGET)
            if(aliased)
              set(value "${aliased}")
            endif()
            get_target_property(imported "${value}" IMPORTED)
            if(imported)
              continue()
            endif()
            if(linkOnly)
              list(APPEND objects "${value}")
            elseif(property MATCHES "^INTERFACE")
              list(APPEND publicLinks "${value}")
            else()
              list(APPEND links "${value}")
            endif()
          endif()
        endforeach()
      endforeach()
      foreach(name type home sources includes publicIncludes links publicLinks objects)
        string(APPEND model "set(${name}_${target} [==[${${name}}]==])\n")
      endforeach()
    endforeach()
    set(modelFile ${PROJECT_BINARY_DIR}/layering-model.cmake)
    file(WRITE ${modelFile} "${model}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMODEL=${modelFile} -P ${SD_LAYERING_SCRIPT}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "The layering check failed: see above, and the table in "
                          "${SD_LAYERING_SCRIPT}")
    endif()
  endfunction()
  return()
endif()

cmake_minimum_required(VERSION 3.25)

set(base "platform/win32 platform/win32/gdi platform/mfc")
set(rows
  "platform/win32:"
  "platform/win32/fontface: platform/win32"
  "platform/win32/gdi: platform/win32 platform/win32/fontface"
  "platform/win32/ole: platform/win32"
  "platform/mfc: platform/win32 platform/win32/gdi platform/win32/ole"
  "services/xcb: services/imaging rasterkit guardalloc pathkit ${base}"
  "platform/testing: ${base}"
  "platform/comm32: ${base}"
  "platform/cutterlink: platform/comm32 ${base}"
  "platform/compressor: ${base}"
  "services/imaging: rasterkit guardalloc pathkit ${base}"
  "platform/appmain: ${base}"
  "imgfilters: services/imaging ${base}"
  "platform/pcutlib: platform/cutterlink ${base}"
  "platform/summausb: platform/cutterlink ${base}"
  "platform/hhctrl: platform/win32"
  "platform/scanner: platform/win32 platform/win32/gdi"
  "platform/typemanager: platform/win32 platform/win32/fontface platform/win32/gdi"
  "services/outline/contract:"
  "services/outline: services/outline/contract pathkit ${base}"
  "guardalloc: ${base}"
  "pathkit: guardalloc services/outline/contract ${base}"
  "geomkit: ${base}"
  "rasterkit: guardalloc pathkit ${base}"
  "traceconv: pathkit ${base}"
  "converters/common: pathkit ${base}"
  "converters: converters/common pathkit ${base}"
  "settings: pathkit ${base}"
  "plotterdriver: ${base}"
  "plot: plotterdriver settings geomkit pathkit ${base}"
  "drivers/gpglcheck:"
  "drivers/frame: plotterdriver settings platform/comm32 ${base}"
  "drivers: drivers/frame plotterdriver settings platform/comm32 platform/pcutlib platform/summausb ${base}"
  "cutterman: platform/appmain services/imaging plot plotterdriver settings pathkit ${base}"
  "signdesk/support: settings rasterkit guardalloc pathkit ${base}"
  "signdesk/frame/sheet: signdesk/support settings guardalloc pathkit ${base}"
  "signdesk/frame/filters: signdesk/support settings rasterkit guardalloc pathkit ${base}"
  "signdesk/frame/output: signdesk/support plot plotterdriver settings rasterkit geomkit guardalloc pathkit ${base}"
  "signdesk/design/shared: rasterkit services/imaging guardalloc ${base}"
  "signdesk/design/model: signdesk/design/shared signdesk/support settings rasterkit pathkit ${base}"
  "signdesk/design/text: signdesk/design/model signdesk/design/shared signdesk/support settings rasterkit pathkit ${base}"
  "signdesk/design/dimension: signdesk/design/text signdesk/design/model signdesk/design/shared signdesk/support settings rasterkit pathkit ${base}"
  "signdesk/design/content: signdesk/design/model signdesk/design/shared signdesk/frame/filters signdesk/support settings rasterkit pathkit services/imaging platform/compressor guardalloc ${base}"
  "signdesk/document/doc: platform/win32/ole signdesk/frame/sheet signdesk/design/model signdesk/design/shared signdesk/support settings rasterkit guardalloc pathkit services/imaging ${base}"
  "signdesk/document/dialogs: signdesk/document/doc platform/win32/ole signdesk/frame/sheet signdesk/design/model signdesk/design/shared signdesk/support settings rasterkit guardalloc pathkit services/imaging ${base}"
  "signdesk/document/foreign: converters/common signdesk/document/doc signdesk/design/content signdesk/design/text platform/win32/ole signdesk/frame/sheet signdesk/design/model signdesk/design/shared signdesk/frame/filters signdesk/support settings rasterkit guardalloc pathkit services/imaging platform/compressor ${base}"
  "signdesk/program/app: signdesk/design/dimension signdesk/design/text signdesk/document/doc signdesk/frame/sheet signdesk/frame/filters signdesk/support signdesk/design/model signdesk/design/shared signdesk/frame/output settings rasterkit guardalloc pathkit services/imaging ${base}"
  "signdesk/program/view: signdesk/design/dimension signdesk/program/app signdesk/document/foreign signdesk/design/content signdesk/document/doc signdesk/frame/sheet signdesk/frame/filters signdesk/support signdesk/design/model signdesk/design/shared signdesk/frame/output plot plotterdriver settings rasterkit guardalloc pathkit services/imaging ${base}"
  "signdesk/program/view/bench: signdesk/design/dimension signdesk/program/view signdesk/design/text signdesk/program/app signdesk/document/doc signdesk/frame/sheet signdesk/support signdesk/design/model settings pathkit ${base}"
  "signdesk/tools/kit: signdesk/program/view signdesk/program/app signdesk/document/doc signdesk/frame/sheet signdesk/design/dimension signdesk/design/text signdesk/design/model signdesk/design/shared signdesk/support settings pathkit ${base}"
  "signdesk/tools/testsupport: signdesk/tools/kit signdesk/program/view signdesk/program/app signdesk/document/doc signdesk/frame/sheet signdesk/design/text signdesk/design/model signdesk/design/shared signdesk/support settings pathkit platform/testing ${base}"
  "signdesk/tools: signdesk/tools/kit signdesk/design/dimension signdesk/program/view signdesk/program/app signdesk/document/foreign signdesk/design/content signdesk/document/dialogs signdesk/document/doc platform/win32/ole signdesk/frame/sheet signdesk/design/text signdesk/design/model signdesk/design/shared signdesk/frame/output signdesk/support settings traceconv rasterkit guardalloc pathkit services/imaging signdesk/frame/filters ${base}"
  "signdesk/src: signdesk/design/dimension platform/appmain signdesk/tools signdesk/program/view signdesk/program/app signdesk/document/foreign signdesk/design/content signdesk/document/dialogs signdesk/document/doc signdesk/frame/sheet signdesk/design/text signdesk/support signdesk/design/model signdesk/design/shared signdesk/frame/output settings pathkit signdesk/frame/filters ${base}"
  "signdesk/bench: signdesk/design/dimension signdesk/src signdesk/tools signdesk/program/view signdesk/document/foreign signdesk/design/content signdesk/document/dialogs signdesk/design/shared signdesk/frame/output signdesk/design/text signdesk/program/app signdesk/document/doc signdesk/frame/sheet signdesk/support signdesk/design/model settings pathkit ${base}"
  "signdesk/help: ${base}"
  "signdesk/tests: signdesk/design/dimension signdesk/src signdesk/tools signdesk/program/view signdesk/document/foreign signdesk/design/content signdesk/design/text signdesk/program/app signdesk/document/doc signdesk/frame/sheet signdesk/support signdesk/design/model signdesk/design/shared signdesk/frame/output settings rasterkit guardalloc pathkit services/imaging signdesk/frame/filters ${base}"
)


if(NOT MODEL)
  message(FATAL_ERROR "MODEL is not set: run the check through sd_check_layering()")
endif()
include("${MODEL}")

set(folders "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${row}")
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  set("allowed_${folder}" ${allowed})
  list(APPEND folders "${folder}")
endforeach()

# The table itself runs one way: every folder named has a row, and the rows can be ordered so
# that each names only folders before it.
set(placed "")
set(waiting ${folders})
foreach(folder IN LISTS folders)
  foreach(below IN LISTS allowed_${folder})
    if(NOT below IN_LIST folders)
      message(FATAL_ERROR "The row of ${folder} names ${below}, which has no row")
    endif()
  endforeach()
endforeach()
while(waiting)
  set(progress FALSE)
  foreach(folder IN LISTS waiting)
    set(ready TRUE)
    foreach(below IN LISTS allowed_${folder})
      if(NOT below IN_LIST placed)
        set(ready FALSE)
      endif()
    endforeach()
    if(ready)
      list(APPEND placed "${folder}")
      list(REMOVE_ITEM waiting "${folder}")
      set(progress TRUE)
    endif()
  endforeach()
  if(NOT progress)
    message(FATAL_ERROR "The rows run in a circle among: ${waiting}")
  endif()
endwhile()

# The folder of a path relative to the tree (a directory ends in "/"): the longest row name
# that starts it; empty when there is none. Kept per directory.
macro(folder_of path out)
  set(_dir "")
  if("${path}" MATCHES "^(.*/)")
    set(_dir "${CMAKE_MATCH_1}")
  endif()
  if(NOT DEFINED "folder_of_${_dir}")
    set(_best "")
    set(_bestLength 0)
    foreach(_folder IN LISTS folders)
      string(FIND "${_dir}" "${_folder}/" _at)
      string(LENGTH "${_folder}" _length)
      if(_at EQUAL 0 AND _length GREATER _bestLength)
        set(_best "${_folder}")
        set(_bestLength ${_length})
      endif()
    endforeach()
    set("folder_of_${_dir}" "${_best}")
  endif()
  set(${out} "${folder_of_${_dir}}")
endmacro()

# A path of the tree, relative to it; empty when it lies outside.
macro(in_tree path out)
  set(${out} "")
  if("${path}/" MATCHES "^${rootPattern}/(.*)/$")
    set(${out} "${CMAKE_MATCH_1}")
  elseif(path STREQUAL ROOT)
    set(${out} ".")
  endif()
endmacro()
string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" rootPattern "${ROOT}")

set(suffixes "h|hh|hpp|hxx|h\\+\\+|inl|ipp|tpp|tcc|ixx|cppm|c|cc|cpp|cxx|c\\+\\+|C|H")
set(testPattern "(^|/)(tests|bench|fuzz)/")
# What test code may use besides its row: the platform's test hooks and the stream reader of
# the cutter tests.
set(testSupport platform/testing drivers/gpglcheck)
# What the test code of one folder may use besides: the tools' shared fixture.
set(testSupport_signdesk/tools signdesk/tools/testsupport)
set(testSupport_signdesk/tools/kit signdesk/tools/testsupport)

# Every C and C++ file of the tree; build folders (by name or by their cache) and hidden ones
# left out.
set(skip "")
in_tree("${BINARY}" skip)
set(files "")
file(GLOB tops RELATIVE "${ROOT}" "${ROOT}/*")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top MATCHES "^(build|\\.)" OR top STREQUAL skip
     OR EXISTS "${ROOT}/${top}/CMakeCache.txt")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*")
  list(FILTER found INCLUDE REGEX "\\.(${suffixes})$")
  list(APPEND files ${found})
endforeach()
if(NOT skip STREQUAL "")
  list(FILTER files EXCLUDE REGEX "^${skip}/")
endif()
foreach(file IN LISTS files)
  set("isfile_${file}" TRUE)
endforeach()

# Per target: its files of the tree and its include directories of the tree. The model also
# names the project's targets it links (links: its own, publicLinks: those it passes on) and
# those whose objects or archives it takes in without their headers (objects).
foreach(target IN LISTS targets)
  set(list "")
  foreach(source IN LISTS sources_${target})
    in_tree("${source}" source)
    if(NOT source STREQUAL "" AND DEFINED "isfile_${source}")
      list(APPEND list "${source}")
    endif()
  endforeach()
  set(files_${target} ${list})
  foreach(kind includes publicIncludes)
    set(list "")
    foreach(dir IN LISTS ${kind}_${target})
      in_tree("${dir}" dir)
      if(NOT dir STREQUAL "")
        list(APPEND list "${dir}")
      endif()
    endforeach()
    set(${kind}_${target} ${list})
  endforeach()
endforeach()

# The include directories a target compiles with: its own, then those of what it links, in
# the order they reach it.
function(closure target out)
  if(type_${target} STREQUAL "INTERFACE_LIBRARY")
    set(result ${publicIncludes_${target}})
    set(stack ${publicLinks_${target}})
  else()
    set(result ${includes_${target}})
    set(stack ${links_${target}})
  endif()
  set(visited "")
  while(stack)
    list(POP_FRONT stack dep)
    if(dep IN_LIST visited)
      continue()
    endif()
    list(APPEND visited ${dep})
    list(APPEND result ${publicIncludes_${dep}})
    list(PREPEND stack ${publicLinks_${dep}})
  endwhile()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()
set(allDirs "")
foreach(target IN LISTS targets)
  closure(${target} dirs_${target})
  list(APPEND allDirs ${dirs_${target}})
endforeach()
list(REMOVE_DUPLICATES allDirs)

# Which include directories hold a file of a name.
foreach(dir IN LISTS allDirs)
  if(dir STREQUAL ".")
    set(found ${files})
  else()
    file(GLOB_RECURSE found RELATIVE "${ROOT}/${dir}" "${ROOT}/${dir}/*")
    list(FILTER found INCLUDE REGEX "\\.(${suffixes})$")
  endif()
  foreach(name IN LISTS found)
    if(dir STREQUAL "." OR DEFINED "isfile_${dir}/${name}")
      list(APPEND "where_${name}" "${dir}")
    endif()
  endforeach()
endforeach()

set(failures 0)
macro(fail)
  string(CONCAT _text ${ARGV})
  message(NOTICE "${_text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# One include of one file, once: the rules above.
macro(check_include file header relative)
  if(NOT DEFINED "checked_${file}>${header}")
    set("checked_${file}>${header}" TRUE)
    folder_of("${file}" from)
    folder_of("${header}" to)
    if(NOT from STREQUAL "" AND NOT to STREQUAL "")
      set(mayInclude ${allowed_${from}} ${from})
      if(file MATCHES "${testPattern}")
        list(APPEND mayInclude ${testSupport} ${testSupport_${from}})
      endif()
      string(FIND "${header}" "/src/" at)
      if(header MATCHES "^src/")
        set(at 0)
      endif()
      if(at GREATER -1)
        string(SUBSTRING "${header}" 0 ${at} owner)
        if(NOT (owner STREQUAL "" OR file MATCHES "^${owner}/" OR to STREQUAL from))
          fail("${file} (${from}) includes ${header}: inside the src/ of ${owner}, not allowed")
        endif()
      endif()
      if(NOT to IN_LIST mayInclude)
        fail("${file} (${from}) includes ${header} (${to}): not allowed")
      elseif(${relative} AND NOT to STREQUAL from)
        fail("${file} (${from}) includes ${header} (${to}) by a relative path: "
             "not allowed, name an include directory")
      endif()
    endif()
  endif()
endmacro()

# Follows the includes of the files on `queue`, resolved through `dirs`, and checks each.
macro(walk)
  string(MD5 key "${dirs}")
  while(queue)
    list(POP_FRONT queue file)
    if(DEFINED "seen_${key}_${file}")
      continue()
    endif()
    set("seen_${key}_${file}" TRUE)
    set("reached_${file}" TRUE)
    if(NOT DEFINED "includes_of_${file}")
      file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      set(list "")
      foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          list(APPEND list "\"${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
          list(APPEND list "<${CMAKE_MATCH_1}")
        endif()
      endforeach()
      set("includes_of_${file}" "${list}")
      folder_of("${file}" from)
      if(from STREQUAL "")
        fail("${file}: its folder has no row in cmake/CheckLayering.cmake")
      endif()
    endif()
    set(here "")
    if("${file}" MATCHES "^(.*/)")
      set(here "${CMAKE_MATCH_1}")
    endif()
    foreach(entry IN LISTS "includes_of_${file}")
      string(SUBSTRING "${entry}" 1 -1 name)
      set(header "")
      set(relative FALSE)
      if(entry MATCHES "^\"")
        cmake_path(SET beside NORMALIZE "${here}${name}")
        if(DEFINED "isfile_${beside}")
          set(header "${beside}")
          set(there "")
          if("${header}" MATCHES "^(.*/)")
            set(there "${CMAKE_MATCH_1}")
          endif()
          if(NOT there STREQUAL here)
            set(relative TRUE)
          endif()
        endif()
      endif()
      if(header STREQUAL "" AND DEFINED "where_${name}")
        foreach(dir IN LISTS dirs)
          if(dir IN_LIST "where_${name}")
            if(dir STREQUAL ".")
              set(header "${name}")
            else()
              set(header "${dir}/${name}")
            endif()
            break()
          endif()
        endforeach()
      endif()
      # A file no target compiles gets its include path from the nearest folder's targets
      # only: a header of the tree those miss is still looked at when one directory alone
      # holds it, so that an include upward in such a file does not pass unseen.
      if(header STREQUAL "" AND anyDir AND DEFINED "where_${name}")
        list(LENGTH "where_${name}" _holders)
        if(_holders EQUAL 1)
          set(_holder ${where_${name}})
          if(_holder STREQUAL ".")
            set(header "${name}")
          else()
            set(header "${_holder}/${name}")
          endif()
        endif()
      endif()
      if(NOT header STREQUAL "")
        check_include("${file}" "${header}" ${relative})
        list(APPEND queue "${header}")
      endif()
    endforeach()
  endwhile()
endmacro()

# What the build compiles, target by target.
set(anyDir FALSE)
foreach(target IN LISTS targets)
  set(dirs ${dirs_${target}})
  set(queue ${files_${target}})
  walk()
endforeach()

# The rest, through the targets of the nearest folder that defines some.
foreach(target IN LISTS targets)
  in_tree("${home_${target}}" home)
  if(NOT home STREQUAL "")
    list(APPEND "defines_${home}" ${target})
  endif()
endforeach()
foreach(file IN LISTS files)
  if(DEFINED "reached_${file}")
    continue()
  endif()
  set(dir "${file}")
  set(dirs "")
  while(NOT dir STREQUAL "")
    set(home ".")
    if(dir MATCHES "^(.*)/[^/]*$")
      set(dir "${CMAKE_MATCH_1}")
      set(home "${dir}")
    else()
      set(dir "")
    endif()
    if(DEFINED "defines_${home}")
      foreach(target IN LISTS "defines_${home}")
        list(APPEND dirs ${dirs_${target}})
      endforeach()
      list(REMOVE_DUPLICATES dirs)
      break()
    endif()
  endwhile()
  set(queue "${file}")
  set(anyDir TRUE)
  walk()
endforeach()

# The folders a target's code comes from: those of its files, else those of the include
# directories it offers, else that of the folder defining it.
foreach(target IN LISTS targets)
  set(list "")
  set(testing_${target} FALSE)
  foreach(file IN LISTS files_${target})
    folder_of("${file}" folder)
    list(APPEND list "${folder}")
    if(file MATCHES "${testPattern}")
      set(testing_${target} TRUE)
    endif()
  endforeach()
  if(NOT list)
    foreach(dir IN LISTS publicIncludes_${target})
      folder_of("${dir}/" folder)
      list(APPEND list "${folder}")
    endforeach()
  endif()
  if(NOT list)
    in_tree("${home_${target}}" home)
    folder_of("${home}/" folder)
    list(APPEND list "${folder}")
  endif()
  list(REMOVE_ITEM list "")
  list(REMOVE_DUPLICATES list)
  set(folders_${target} ${list})
endforeach()

# Every link, and every library whose objects are compiled in, is allowed to every folder of
# the target.
foreach(target IN LISTS targets)
  set(deps ${links_${target}} ${publicLinks_${target}} ${objects_${target}})
  list(REMOVE_DUPLICATES deps)
  foreach(dep IN LISTS deps)
    if(NOT DEFINED "folders_${dep}")
      continue()
    endif()
    foreach(from IN LISTS folders_${target})
      set(mayLink ${allowed_${from}} ${from})
      if(testing_${target})
        list(APPEND mayLink ${testSupport} ${testSupport_${from}})
      endif()
      foreach(to IN LISTS folders_${dep})
        if(NOT to IN_LIST mayLink)
          fail("target ${target} (${from}) links ${dep} (${to}): not allowed")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

list(LENGTH files count)
list(LENGTH targets targetCount)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) or link(s) cross the layering")
endif()
message(STATUS "Layering: ${count} files and ${targetCount} targets, every include and link "
               "within its row")
