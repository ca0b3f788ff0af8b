# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what comes with the program besides the binary (whose rule lives in app/): the help
# file, the desktop entry, the AppStream metadata, the icons, the Dolphin service menus, the
# Nautilus script and the Thunar custom action, the manual page, the copyright file and the
# changelog; and makes the Debian package. Build the package with packaging/build-deb, which
# adds Debian's hardening flags; `cpack -G DEB` in any build directory gives
# quorbix_<version>_<arch>.deb from that build as it is.

set(QUORBIX_APP_ID org.quorbix.Quorbix)
set(QUORBIX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUORBIX_PACKAGING_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging)
set(QUORBIX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorbix)

install(FILES ${PROJECT_SOURCE_DIR}/readme.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbix)
install(FILES ${QUORBIX_PACKAGING_DIR}/${QUORBIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORBIX_PACKAGING_DIR}/${QUORBIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Dolphin's actions, one on a folder and one on selected files: KIO offers a file's actions
# where its MimeType and its URL count fit, so each has a file of its own.
install(FILES ${QUORBIX_PACKAGING_DIR}/${QUORBIX_APP_ID}.servicemenu.desktop
              ${QUORBIX_PACKAGING_DIR}/${QUORBIX_APP_ID}.files.servicemenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
# Nautilus finds scripts and Thunar its custom actions in the user's home only, with no
# folder for the whole system: both wait in the program's own folder for the user to link or
# copy them there. The script's file name, blanks and all, is the name its menu shows.
install(PROGRAMS "${QUORBIX_PACKAGING_DIR}/nautilus/Rename with Quorbix"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbix/nautilus)
install(FILES ${QUORBIX_PACKAGING_DIR}/thunar/uca.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbix/thunar)

# One picture per size, drawn for it by packaging/icons/make_icons.py.
foreach(size 16 32 48 64 128 256)
  install(FILES ${QUORBIX_PACKAGING_DIR}/icons/quorbix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quorbix.png)
endforeach()
install(FILES ${QUORBIX_PACKAGING_DIR}/icons/quorbix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page: scdoc turns the source into roff, gzip -n packs it without a name or a
# timestamp. The page's date is the release date of this version (also in debian/changelog and
# the metainfo's <releases>), so the page comes out the same on every build.
set(QUORBIX_RELEASE_EPOCH 1797897600)  # 2026-12-22 00:00 UTC, 1.0.0
find_program(QUORBIX_SCDOC scdoc REQUIRED)
find_program(QUORBIX_GZIP gzip REQUIRED)
set(QUORBIX_MAN_SOURCE ${QUORBIX_PACKAGING_DIR}/quorbix.1.scd)
set(QUORBIX_MAN_PAGE ${QUORBIX_PACKAGING_BINARY_DIR}/quorbix.1)
add_custom_command(
  OUTPUT ${QUORBIX_MAN_PAGE} ${QUORBIX_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORBIX_PACKAGING_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUORBIX_RELEASE_EPOCH}
          sh -c "\"$0\" < \"$1\" > \"$2\"" ${QUORBIX_SCDOC} ${QUORBIX_MAN_SOURCE}
          ${QUORBIX_MAN_PAGE}
  COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$1.gz\"" ${QUORBIX_GZIP} ${QUORBIX_MAN_PAGE}
  DEPENDS ${QUORBIX_MAN_SOURCE}
  COMMENT "Manual page quorbix(1)"
  VERBATIM)

# Debian's changelog, gzipped the same way; the copyright file in Debian's machine-readable form.
set(QUORBIX_CHANGELOG ${QUORBIX_PACKAGING_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${QUORBIX_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORBIX_PACKAGING_BINARY_DIR}
  COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${QUORBIX_GZIP}
          ${QUORBIX_PACKAGING_DIR}/debian/changelog ${QUORBIX_CHANGELOG}
  DEPENDS ${QUORBIX_PACKAGING_DIR}/debian/changelog
  COMMENT "changelog.gz"
  VERBATIM)
add_custom_target(quorbix_docs ALL DEPENDS ${QUORBIX_MAN_PAGE}.gz ${QUORBIX_CHANGELOG})

# A stripped install (`cmake --install --strip`, and cpack, which strips) also drops the
# .comment and .note sections that a plain strip keeps, as Debian's own packages do. This runs
# after app/ has installed the binary: install rules run in the order they are declared.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorbix\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

install(FILES ${QUORBIX_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORBIX_PACKAGING_DIR}/debian/copyright ${QUORBIX_CHANGELOG}
        DESTINATION ${QUORBIX_DOCDIR})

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
# md5sums and control files with the modes dpkg expects, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt's platform plugins are loaded at run time, so no library dependency names them: without
# qt6-qpa-plugins (X11) the program would not start on an X desktop, and without qt6-wayland
# not on a Wayland compositor that has no X server beside it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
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
