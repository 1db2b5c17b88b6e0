# What `cmake --install` puts where, by the standard directory variables. A Debian games
# package passes CMAKE_INSTALL_BINDIR=games; DESTDIR is honoured as usual.
if(NOT DEFINED CACHE{CMAKE_INSTALL_DOCDIR})
  # GNUInstallDirs would name the folder after the project, in capitals.
  set(CMAKE_INSTALL_DOCDIR "share/doc/kavor" CACHE PATH "Documentation (DATAROOTDIR/doc/kavor)")
endif()
include(GNUInstallDirs)

set(KAVOR_ID org.kavor.kavor)
set(DATA ${PROJECT_SOURCE_DIR}/data)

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
# The icon that tools/icon.cpp draws, as the page and the site show it.
install(FILES ${KAVOR_ICON}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A small word list for --words, to start from.
install(FILES ${DATA}/deutsch-nederlands.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
