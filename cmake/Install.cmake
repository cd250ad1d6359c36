# What `cmake --install` and `cpack -G DEB` deliver, all in this one file: the program folder
# with everything that runs or is read at run time, the two programs on the PATH, the desktop
# entries, the icon, the design file types and the manual pages.
#
#   <prefix>/<libdir>/signdesk/   the program folder, as build/bin/ holds it: programs, shared
#                                 libraries, plug-ins, resource modules and the shipped
#                                 defaults side by side, found through RPATH $ORIGIN
#   <prefix>/<bindir>/signdesk, cutterman   relative links into the program folder (each
#                                 program takes its folder from /proc/self/exe, which the
#                                 link resolves to)
#   <prefix>/share/applications, icons/hicolor, mime/packages, man/man1
#
# The program folder lives under libdir, not libexec: it holds shared libraries, plug-ins and
# data besides the programs, as a program's private folder under /usr/lib does. Only what is
# named below is installed, so no test program, test module, benchmark or fuzz target ever
# is; packaging/installed-files.txt lists every file an installation holds, and the test
# `install_tree` compares an installation with it.
#
# Included from the top CMakeLists.txt after every target exists.

include(GNUInstallDirs)

set(SD_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/signdesk)
set(SD_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The programs, then the shared libraries they link, then the modules loaded by file name:
# the platform's services, the cutter drivers, the import converters, the raster filters and
# the resource modules.
set(SD_INSTALL_PROGRAMS signdesk cutterman)
set(SD_INSTALL_LIBRARIES win32 gdi ole mfc compressor guardalloc pathkit geomkit Plot rasterkit
                         traceconv imaging sdxcb)
set(SD_INSTALL_MODULES
    comm32 hhctrl eztw32 sdatm pcutlib summausb outline kovakern kovafax kovafile
    cutdrv_coral cutdrv_dune cutdrv_flint cutdrv_garnet cutdrv_beryl cutdrv_ember cutdrv_amber
    cutdrv_heath
    conv_fot conv_dxf conv_plt conv_kb conv_tm
    imgflt_lma imgflt_ras imgflt_cals imgflt_wfx imgflt_wpg imgflt_avi
    signdesk_res cutterman_res jobsheet_res cutdrv_coral_res cutdrv_dune_res cutdrv_flint_res
    cutdrv_garnet_res cutdrv_beryl_res cutdrv_ember_res cutdrv_amber_res cutdrv_heath_res)
# Links in the program folder made by the build: the port library under its older name and
# the converters under the names the binding rule looks for.
set(SD_INSTALL_LINKS COMM32S.so FOT2BEZ.so DXF2BEZ.so KB2BEZ.so TM2BEZ.so PLT2WPF.so
                     HPGL2WPF.so HPG2WPF.so)
# The shipped defaults and data, as the build copies them into the program folder.
set(SD_INSTALL_DATA Devices.ini Devices.mst Cutters.txt Plot.ini marker.mlb PLTPENS.INI
                    Adobe4.hdr Sample.wtp signdesk.bmp)
set(SD_INSTALL_DATA_FOLDERS Palettes signdesk.chm)

install(TARGETS ${SD_INSTALL_PROGRAMS} RUNTIME DESTINATION ${SD_INSTALL_FOLDER})
install(TARGETS ${SD_INSTALL_LIBRARIES} ${SD_INSTALL_MODULES}
        LIBRARY DESTINATION ${SD_INSTALL_FOLDER} NAMELINK_SKIP)
list(TRANSFORM SD_INSTALL_LINKS PREPEND ${SIGNDESK_BIN_DIR}/ OUTPUT_VARIABLE sd_links)
list(TRANSFORM SD_INSTALL_DATA PREPEND ${SIGNDESK_BIN_DIR}/ OUTPUT_VARIABLE sd_data)
list(TRANSFORM SD_INSTALL_DATA_FOLDERS PREPEND ${SIGNDESK_BIN_DIR}/ OUTPUT_VARIABLE sd_folders)
install(FILES ${sd_links} ${sd_data} DESTINATION ${SD_INSTALL_FOLDER})
install(DIRECTORY ${sd_folders} DESTINATION ${SD_INSTALL_FOLDER})

# The links on the PATH, relative so that DESTDIR and a moved prefix keep them right.
foreach(dir BINDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(sd_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(sd_${dir} "/prefix/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH sd_bin_to_folder "${sd_BINDIR}" "${sd_LIBDIR}/signdesk")
set(sd_path_links ${PROJECT_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${sd_path_links})
foreach(program IN LISTS SD_INSTALL_PROGRAMS)
  file(CREATE_LINK "${sd_bin_to_folder}/${program}" "${sd_path_links}/${program}" SYMBOLIC)
  install(FILES "${sd_path_links}/${program}" DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop integration by the freedesktop.org conventions.
install(FILES ${SD_PACKAGING_DIR}/signdesk.desktop ${SD_PACKAGING_DIR}/cutterman.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SD_PACKAGING_DIR}/signdesk-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME signdesk.xml)
# The icon at every size of the theme, each drawn at its size by
# signdesk/res/images/make_app_icon.py.
set(SD_ICON_SIZES 16 32 48 64 128 256)
foreach(size IN LISTS SD_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/signdesk/res/images/app-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME signdesk.png)
endforeach()

# The manual pages: roff sources whose @PROGRAM_FOLDER@ and @VERSION@ are filled in when they
# are installed (the prefix is known only then: cpack installs under /usr), then compressed.
set(SD_MAN_PAGES signdesk cutterman)
foreach(page IN LISTS SD_MAN_PAGES)
  install(CODE "
    if(IS_ABSOLUTE [[${CMAKE_INSTALL_LIBDIR}]])
      set(PROGRAM_FOLDER [[${CMAKE_INSTALL_LIBDIR}/signdesk]])
    else()
      set(PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/signdesk\")
    endif()
    set(VERSION [[${PROJECT_VERSION}]])
    # A folder of this installation's own: installations may run side by side.
    string(RANDOM LENGTH 12 run)
    set(page \"${PROJECT_BINARY_DIR}/man/\${run}/${page}.1\")
    configure_file([[${SD_PACKAGING_DIR}/man/${page}.1.in]] \"\${page}\" @ONLY)
    execute_process(COMMAND gzip -9nf \"\${page}\" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"gzip could not compress \${page}\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
         TYPE FILE FILES \"\${page}.gz\")
    file(REMOVE_RECURSE \"${PROJECT_BINARY_DIR}/man/\${run}\")
  ")
endforeach()

# The Debian package: `cpack -G DEB` in the optimised build packages what the build made.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME signdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design signs and cut them on vinyl cutters")
set(CPACK_PACKAGE_DESCRIPTION
    "signdesk designs signs and produces them on vinyl cutting plotters and printers: "
    "lettering in outline fonts, drawn and edited shapes, imported vector art, bitmaps traced "
    "into outlines, and cut jobs sent to cutters in their own command languages. cutterman "
    "installs cutter definitions.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(SIGNDESK_PACKAGE_CONTACT "signdesk maintainers <signdesk@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SIGNDESK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the packages of the libraries the installed files link; the program
# folder's own libraries are found there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${SD_INSTALL_FOLDER}")
# The face of windows and controls, and the desktop's viewer for the help and opened files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(SIGNDESK_TESTS)
  # An installation into a DESTDIR: its files against packaging/installed-files.txt, and the
  # installed programs run from there.
  add_test(NAME install_tree
           COMMAND ${SD_TEST_RUNNER} ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/packaging/install-tree
                   -DEXPECTED=${SD_PACKAGING_DIR}/installed-files.txt
                   -DPREFIX=${CMAKE_INSTALL_PREFIX} -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DDATADIR=${CMAKE_INSTALL_DATADIR}
                   -DMANDIR=${CMAKE_INSTALL_MANDIR}
                   -P ${SD_PACKAGING_DIR}/tests/InstallTree.cmake)
  # The desktop entries and the file types, checked by the desktop's own tools where they are
  # installed; the types as a file manager sees them.
  add_test(NAME desktop_files
           COMMAND ${SD_TEST_RUNNER} ${CMAKE_COMMAND} -DSOURCE=${SD_PACKAGING_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/packaging/desktop
                   -DSAMPLE=${SIGNDESK_BIN_DIR}/Sample.wtp
                   -P ${SD_PACKAGING_DIR}/tests/DesktopFiles.cmake)
  set_tests_properties(desktop_files PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
  # The package of the optimised build (a sanitizer build is no package to ship).
  if(NOT SIGNDESK_SANITIZE)
    add_test(NAME package_deb
             COMMAND ${SD_TEST_RUNNER} ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                     -DWORK=${PROJECT_BINARY_DIR}/packaging/deb
                     -DEXPECTED=${SD_PACKAGING_DIR}/installed-files.txt
                     -DBINDIR=${CMAKE_INSTALL_BINDIR} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                     -DDATADIR=${CMAKE_INSTALL_DATADIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
                     -DVERSION=${PROJECT_VERSION}
                     -P ${SD_PACKAGING_DIR}/tests/PackageDeb.cmake)
    set_tests_properties(package_deb PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
  endif()
endif()
