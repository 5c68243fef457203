# What `cmake --install` lays out on a Debian system, and the .deb that CPack
# makes of it (`cpack -G DEB` in the build folder):
#   libexec/xscreensaver/lumenvale         the program, where XScreenSaver looks for hacks
#   bin/lumenvale                          a link to it, for use in a window of its own
#   share/xscreensaver/config/lumenvale.xml  its settings in XScreenSaver's dialog
#   share/man/man6/lumenvale.6.gz          the manual page, with the project's version
#   share/applications/lumenvale.desktop   the menu entry of its own window
#   share/icons/hicolor/<size>/apps/lumenvale.png  its icons
#   share/doc/lumenvale/                   copyright, changelog.gz, README.Debian
include(GNUInstallDirs)

set(LUMENVALE_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(TARGETS lumenvale RUNTIME DESTINATION ${LUMENVALE_HACK_DIR})

# A relative link, so that it holds for any install prefix.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(RELATIVE_PATH hack_from_bin /${CMAKE_INSTALL_BINDIR} /${LUMENVALE_HACK_DIR}/lumenvale)
file(CREATE_LINK ${hack_from_bin} ${CMAKE_BINARY_DIR}/install/lumenvale SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/lumenvale DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/lumenvale.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# Debian keeps manual pages and changelogs compressed, without a time stamp
# in the archive.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/data/lumenvale.6.in ${CMAKE_BINARY_DIR}/install/lumenvale.6 @ONLY)
function(lumenvale_gzip from to)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/install/${to}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${from} > ${CMAKE_BINARY_DIR}/install/${to}
    DEPENDS ${from}
    VERBATIM)
endfunction()
lumenvale_gzip(${CMAKE_BINARY_DIR}/install/lumenvale.6 lumenvale.6.gz)
lumenvale_gzip(${CMAKE_SOURCE_DIR}/data/debian/changelog changelog.gz)
add_custom_target(lumenvale_compressed_docs ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/install/lumenvale.6.gz ${CMAKE_BINARY_DIR}/install/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/install/lumenvale.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(LUMENVALE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lumenvale)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_SOURCE_DIR}/data/debian/README.Debian
              ${CMAKE_BINARY_DIR}/install/changelog.gz
        DESTINATION ${LUMENVALE_DOC_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/lumenvale.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${LUMENVALE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/lumenvale-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME lumenvale.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumenvale)
set(CPACK_PACKAGE_VENDOR "Lumenvale")
set(CPACK_PACKAGE_CONTACT "Lumenvale maintainers <maintainers@lumenvale.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "night city flight screen saver for XScreenSaver")
set(CPACK_PACKAGE_DESCRIPTION "A camera flies forever over a city at night that the program builds
and paints itself: lit buildings, signs, antennas, glowing streets and
traffic. It runs in a window of its own or as an XScreenSaver display mode,
with its options in XScreenSaver's settings dialog.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, found by dpkg-shlibdeps; the fonts it asks for by
# name; the daemon that runs it as a screen saver.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core, xscreensaver")
include(CPack)
