# Installed layout (a distribution's games layout):
#   <prefix>/games/tapclimb, <prefix>/games/tapclimb-author
#   <prefix>/share/games/tapclimb/content      (the game finds it from its binary)
#   <prefix>/share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml,
#   share/icons/hicolor/*/apps/<id>.{png,svg}, share/man/man6/*.6.gz,
#   share/doc/tapclimb/{copyright,changelog.gz,README.md}
# CPack turns the same layout into a .deb:
#   cmake --build build && cmake --install build --prefix P      (cd build && cpack -G DEB)
# Installing takes the build as it is: it must not rebuild "all", whose content
# copy would rewrite build/content under a game that is reading it (tests run
# beside the package test). Build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

if(NOT TAPCLIMB_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "TAPCLIMB_MAINTAINER \"${TAPCLIMB_MAINTAINER}\" is not \"Name <address>\"")
endif()
if(NOT TAPCLIMB_SCREENSHOT_BASE_URL MATCHES "^https?://.+/$")
  message(FATAL_ERROR "TAPCLIMB_SCREENSHOT_BASE_URL \"${TAPCLIMB_SCREENSHOT_BASE_URL}\" "
                      "is not a web address ending in /")
endif()

set(id ${TAPCLIMB_APP_ID})
set(generated ${CMAKE_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

install(TARGETS tapclimb RUNTIME DESTINATION ${TAPCLIMB_INSTALL_BINDIR})
if(TARGET tapclimb-author)
  install(TARGETS tapclimb-author RUNTIME DESTINATION ${TAPCLIMB_INSTALL_BINDIR})
endif()
# The built content (the source content, the generated sounds and the shipped
# replays); the golden traces beside the replays are test data.
install(DIRECTORY ${TAPCLIMB_BUILD_CONTENT}/ DESTINATION ${TAPCLIMB_INSTALL_DATADIR}/content
        PATTERN golden EXCLUDE)

# Desktop entry, AppStream metainfo and icons, all under the application id.
configure_file(${PROJECT_SOURCE_DIR}/packaging/tapclimb.desktop.in ${generated}/${id}.desktop @ONLY)
install(FILES ${generated}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

include(${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
tapclimb_read_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md)
# The screenshots with the sizes their PNG headers give.
set(TAPCLIMB_METAINFO_SCREENSHOTS "")
set(default " type=\"default\"")
foreach(shot "menu|The menu" "level-climb|A climb in Level mode"
             "infinity|Infinity mode with the best-score line"
             "try-continue|The try-continue offer after a crash" "level-complete|A level complete")
  string(REPLACE "|" ";" shot "${shot}")
  list(GET shot 0 name)
  list(GET shot 1 caption)
  set(png ${PROJECT_SOURCE_DIR}/docs/${name}.png)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
  file(READ ${png} size OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${size}" 0 8 w)
  string(SUBSTRING "${size}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  string(APPEND TAPCLIMB_METAINFO_SCREENSHOTS
    "    <screenshot${default}>\n      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"${w}\" height=\"${h}\">"
    "${TAPCLIMB_SCREENSHOT_BASE_URL}${name}.png</image>\n    </screenshot>\n")
  set(default "")
endforeach()
string(REGEX REPLACE "\n$" "" TAPCLIMB_METAINFO_SCREENSHOTS "${TAPCLIMB_METAINFO_SCREENSHOTS}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in ${generated}/${id}.metainfo.xml
               @ONLY)
install(FILES ${generated}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/tapclimb-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${id}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/tapclimb.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps RENAME ${id}.svg)

# Manual pages (section 6, games) from each program's --help, with the
# sections --help lacks from packaging/man/<program>.h2m. The release date
# stands in for the build date, so the pages are the same on every build.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(pages)
  foreach(program tapclimb tapclimb-author)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${generated}/${program}.6)
    set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TAPCLIMB_RELEASE_EPOCH}
              ${HELP2MAN} --no-info --section=6 --include=${include} --output=${page}
              $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${program} ${include}
      COMMENT "Writing the manual page of ${program}")
    list(APPEND pages ${page}.gz)
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man or gzip not found: the install and the package get no manual pages")
endif()

# The package's documentation: copyright, changelog (from CHANGELOG.md) and README.
file(WRITE ${generated}/changelog "${TAPCLIMB_DEBIAN_CHANGELOG}")
execute_process(COMMAND gzip -9nc ${generated}/changelog OUTPUT_FILE ${generated}/changelog.gz
                RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${generated}/changelog")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${generated}/changelog.gz
              ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${docdir})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The tapclimb developers")
set(CPACK_PACKAGE_CONTACT "${TAPCLIMB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAPCLIMB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAPCLIMB_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade game: a ball climbs through obstacles")
set(CPACK_PACKAGE_DESCRIPTION
    "Each press on the left or right half of the screen pushes the ball up and to
that side, while gravity pulls it down between presses. Twenty authored levels
are played in order, and an endless Infinity mode keeps the best score.
.
The game plays with a mouse, a touch screen, the keyboard or a gamepad, in a
window or fullscreen. It comes with tapclimb-author, a tool for level authors.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binaries (dpkg-shlibdeps), fontconfig's
# among them; the font itself is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
