# Installing Tillwick into a prefix (cmake --install, with DESTDIR) and the
# Debian package (cpack). Laid out as a desktop application:
#   bin/tillwick                      the program
#   libexec/tillwick/Marrowby         the update checker, started by Tillwick
#   libexec/tillwick/tillwick-ofxcheck  reads parts of long OFX files, started by Tillwick
#   share/tillwick/                   tillbase.data, version.txt, marrowby.ini, help/
#   share/applications, share/metainfo, share/mime/packages, share/icons/hicolor
#   share/man/man1/tillwick.1.gz     the manual page (gzipped, as Debian keeps them)
#   share/doc/tillwick/copyright      in the Debian copyright format
include(GNUInstallDirs)

set(TW_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/tillwick)
set(TW_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TW_APPSTREAM_ID example.tillwick.Tillwick)

install(TARGETS tillwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Marrowby tillwick-ofxcheck RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tillwick)
install(FILES ${TW_BIN_DIR}/tillbase.data ${TW_BIN_DIR}/version.txt ${TW_PACKAGING}/marrowby.ini
        DESTINATION ${TW_INSTALL_SHARE})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${TW_INSTALL_SHARE}/help)

install(FILES ${TW_PACKAGING}/tillwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TW_PACKAGING}/tillwick-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tillwick.xml)
configure_file(${TW_PACKAGING}/${TW_APPSTREAM_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TW_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TW_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TW_PACKAGING}/icons/tillwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The manual page with this version, gzipped without a name or time stamp so
# the same page gives the same bytes.
find_program(TW_GZIP gzip REQUIRED)
configure_file(${TW_PACKAGING}/tillwick.1 ${CMAKE_BINARY_DIR}/packaging/tillwick.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/tillwick.1.gz
  COMMAND ${TW_GZIP} -9nkf tillwick.1
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/tillwick.1
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
  VERBATIM)
add_custom_target(tillwick_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/tillwick.1.gz)
add_dependencies(tillwick tillwick_manpage)  # whatever builds the program can install it
install(FILES ${CMAKE_BINARY_DIR}/packaging/tillwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian looks for it under the package name.
install(FILES ${TW_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tillwick)

foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${TW_PACKAGING}/icons/${size}x${size}/tillwick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package: tillwick_<version>_amd64.deb, dependencies from the
# binaries (dpkg-shlibdeps) plus what they load at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tillwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tillwick)
set(CPACK_PACKAGE_CONTACT "Tillwick support <support@tillwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal cash book for the desktop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "personal cash book for the desktop\n Accounts in several currencies, a monthly register with running\n balances, budgets by payee and category, reports, charts and zip\n backups of the data files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tillwick.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are loaded, not linked: shlibdeps cannot see them.
# Every printed page uses DejaVu Sans, so reports look the same on every machine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme, xdg-utils")
set(CPACK_SET_DESTDIR OFF)
include(CPack)
