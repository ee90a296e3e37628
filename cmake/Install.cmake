# Where the program finds its layouts, and what `cmake --install` puts in place.
#
# The program looks for its report layouts in a "reports" folder beside it (the build tree) or in
# "../share/agenda/reports" (an installed tree, the program in bin/). The build tree gets a link
# to the source layouts, so a program built from a fresh clone prints without further steps and
# edited layouts show at the next run.
include(GNUInstallDirs)

get_target_property(agenda_dir agenda RUNTIME_OUTPUT_DIRECTORY)
if(NOT agenda_dir)
  get_target_property(agenda_dir agenda BINARY_DIR)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DLINK=${agenda_dir}/reports -DTARGET=${CMAKE_SOURCE_DIR}/reports
                        -P ${CMAKE_SOURCE_DIR}/cmake/LinkReports.cmake)

# Installed tree: bin/agenda, share/agenda/reports/*.rpd, the desktop entry and its icon.
install(TARGETS agenda RUNTIME DESTINATION bin)
if(TARGET agenda-demodb)
  install(TARGETS agenda-demodb RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/reports/ DESTINATION share/agenda/reports
        FILES_MATCHING PATTERN "*.rpd")
install(FILES ${CMAKE_SOURCE_DIR}/resources/agenda.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/agenda.svg DESTINATION share/icons/hicolor/scalable/apps)

if(AGENDA_BUILD_TESTS)
  # Installs into a fresh temporary prefix and checks that every piece is where the program and
  # the desktop look for it.
  add_test(NAME install.PutsProgramLayoutsDesktopEntryAndIcon
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()
