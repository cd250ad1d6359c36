# Unity batches join up to eight sources of a target into one translation unit. A source
# whose file-local names (anonymous namespaces, constants, using-declarations, macros)
# repeat a neighbour's, whose system headers clash with a neighbour's, or whose classes hold
# file-local types (which GCC warns of outside the main file), is compiled on its own.
# Paths are from the project's root. The mark holds in the library's folder and in the folders
# of the fuzz programs, which compile the library's sources again in batches of their own.
function(sd_compile_alone target)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  get_property(fuzzers GLOBAL PROPERTY SD_FUZZ_TARGETS)
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} ${fuzzers}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

if(NOT SIGNDESK_UNITY)
  return()
endif()

sd_compile_alone(win32 platform/win32/src/WindowGeometry.cpp platform/win32/src/Heap.cpp)
sd_compile_alone(comm32core platform/comm32/src/SerialLine.cpp platform/comm32/src/SerialSettings.cpp)
sd_compile_alone(gdi platform/win32/gdi/src/MetaRecorder.cpp)
sd_compile_alone(mfc platform/mfc/src/CMemFile.cpp platform/mfc/src/CMenu.cpp
                 platform/mfc/src/CArchive.cpp)
sd_compile_alone(pathkit pathkit/src/WPFWriter.cpp pathkit/src/SubPathRepair.cpp
                 pathkit/src/MarkContainment.cpp pathkit/src/MemberRefitter.cpp pathkit/src/NodeCleanup.cpp pathkit/src/NodeEdit.cpp)
sd_compile_alone(Plot plot/src/PlotFields.cpp)
sd_compile_alone(imaging services/imaging/src/Effects.cpp services/imaging/src/Msp.cpp services/imaging/src/Pcd.cpp
                 services/imaging/src/BilevelCoder.cpp)
sd_compile_alone(cuttermancore cutterman/src/InstallerSettings.cpp)
sd_compile_alone(sheet signdesk/frame/sheet/src/COleSheetView.cpp
                 signdesk/frame/sheet/src/COleSheetViewPaint.cpp)
sd_compile_alone(output signdesk/frame/output/src/CPrintOptionsPage.cpp)
sd_compile_alone(text signdesk/design/text/src/WftFormat.cpp signdesk/design/text/src/CTextLine.cpp
                 signdesk/design/text/src/CTextObj.cpp)
sd_compile_alone(content signdesk/design/content/src/CBitmapSaveOptionsDlg.cpp)
sd_compile_alone(foreign signdesk/document/foreign/src/COleObj.cpp)
sd_compile_alone(view signdesk/program/view/src/SignViewPrint.cpp)
sd_compile_alone(distorttools signdesk/tools/distort/src/PerspectiveMode.cpp
                 signdesk/tools/distort/src/SphereMode.cpp)
sd_compile_alone(effecttools signdesk/tools/effects/src/TransparencyMode.cpp
                 signdesk/tools/effects/src/ColoringMode.cpp)
