# Installs what comes with the program besides the binary (whose rule lives in app/), and
# makes the Debian package: `cpack -G DEB` in the build directory gives
# quorbix_<version>_<arch>.deb.

install(FILES ${PROJECT_SOURCE_DIR}/readme.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbix)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorbix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/quorbix.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbix)
set(CPACK_PACKAGE_VENDOR "Quorbix developers")
set(CPACK_PACKAGE_CONTACT "Quorbix developers <quorbix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename many files of one directory in one go")
# One line of the description per line of the control file, each under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Quorbix is a Qt desktop tool that renames a batch of files of one directory"
       "from a name template: the old base name, a sequence number with a chosen"
       "digit count and an optional new extension. Every planned rename is shown"
       "for confirmation first, no rename ever replaces an existing file, and each"
       "batch can be undone, at once or later from a saved undo file.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The X11 platform plugin is loaded at run time, so no library dependency names it: without
# qt6-qpa-plugins the program would not start on a desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# dpkg-shlibdeps (dpkg-dev, with `file`) reads the Qt 6, C++ and C libraries the binary links,
# with their versions. Where it is missing, name the libraries by hand rather than ship a
# package whose Depends line lacks them.
find_program(QUORBIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QUORBIX_FILE_UTILITY file)
if(QUORBIX_DPKG_SHLIBDEPS AND QUORBIX_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps or file not found: the .deb gets a fixed Depends line")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6widgets6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6core6 (>= 6.2)"
         ", libstdc++6, libgcc-s1, libc6")
endif()
# ReadMe opens readme.txt with xdg-open where there is no notepad on PATH.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")

include(CPack)
