# What `cmake --install` puts where, by the standard directory variables. A Debian games
# package passes CMAKE_INSTALL_BINDIR=games; DESTDIR is honoured as usual.
if(NOT DEFINED CACHE{CMAKE_INSTALL_DOCDIR})
  # GNUInstallDirs would name the folder after the project, in capitals.
  set(CMAKE_INSTALL_DOCDIR "share/doc/kavor" CACHE PATH "Documentation (DATAROOTDIR/doc/kavor)")
endif()
include(GNUInstallDirs)

set(KAVOR_ID org.kavor.kavor)
set(DATA ${PROJECT_SOURCE_DIR}/data)

# The icon is the middle of the title screen as the program draws it (docs/title.svg, from
# `make screenshots`): a square from the red bands above to those below, the box between.
file(READ ${PROJECT_SOURCE_DIR}/docs/title.svg TITLE_SVG)
string(REGEX REPLACE "^<svg [^>]*>"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"352\" height=\"352\" viewBox=\"184 16 352 352\">"
       ICON_SVG "${TITLE_SVG}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kavor.svg CONTENT "${ICON_SVG}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/title.svg)

install(TARGETS kavor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DATA}/kavor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${DATA}/kavor.nl.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/nl/man6 RENAME kavor.6)
# The desktop entry names the program by its full path: a desktop session's PATH need not
# hold the folder it went to (/usr/games, /usr/local/bin). The path is known only when
# installing, since `cmake --install --prefix` may change it.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(PROGRAM_PATH "${CMAKE_INSTALL_BINDIR}/kavor")
else()
  set(PROGRAM_PATH "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kavor")
endif()
install(CODE "
  set(KAVOR_PROGRAM \"${PROGRAM_PATH}\")
  configure_file(\"${DATA}/${KAVOR_ID}.desktop.in\" \"${PROJECT_BINARY_DIR}/${KAVOR_ID}.desktop\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/${KAVOR_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DATA}/${KAVOR_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/kavor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
