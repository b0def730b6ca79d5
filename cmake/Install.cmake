# Installed layout: <prefix>/bin/tapclimb (and the tools), the content in
# <prefix>/share/tapclimb/content (where the game looks beside its binary), a
# desktop entry and an icon. CPack turns the same layout into a .deb:
#   cmake --install build --prefix P        (cd build && cpack -G DEB)
include(GNUInstallDirs)
# Installing (and CPack, which installs first) takes the build as it is: it
# must not rebuild "all", whose content copy would rewrite build/content under
# a game that is reading it (tests run beside the package test).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS tapclimb tapclimb-soundgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The built content: the source content plus the generated sounds.
install(DIRECTORY ${TAPCLIMB_BUILD_CONTENT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tapclimb/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tapclimb.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tapclimb.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tapclimb)
set(CPACK_PACKAGE_VENDOR "tapclimb developers")
set(CPACK_PACKAGE_CONTACT "tapclimb developers <tapclimb@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait arcade game: a ball climbs through columns of obstacles")
set(CPACK_PACKAGE_DESCRIPTION "Tap the left or right half of the screen to push the ball up-left \
or up-right,\nthrough twenty hand-made levels or an endless climb that keeps the best score.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binaries (dpkg-shlibdeps); the font is
# read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fontconfig")
include(CPack)
