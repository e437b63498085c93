# What `cmake --install` puts where: the programs, a manual page for each,
# the page of the task-set format, the examples and the bash completions.
# Only the programs that this tree builds are installed, and only their
# pages and completions, so that no page describes a program that is not
# there; the task-set format page always is.
include(GNUInstallDirs)

install(TARGETS ${tickplan_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages name the installed examples folder and carry the version.
set(TICKPLAN_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(tickplan_man_pages "")
foreach(program IN LISTS tickplan_programs)
  if(EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1.in)
    list(APPEND tickplan_man_pages ${program}.1)
  else()
    message(AUTHOR_WARNING "${program} has no manual page: add man/${program}.1.in")
  endif()
endforeach()
list(APPEND tickplan_man_pages tickplan.5 tickplan-model.5)

# Debian and most distributions keep manual pages gzipped (-n: no name or
# time stamp inside, so the same page gives the same bytes).
find_program(TICKPLAN_GZIP gzip)
option(TICKPLAN_COMPRESS_MAN "Install the manual pages gzipped" ON)

# The conventions of the companions, written once for all their pages.
file(READ ${PROJECT_SOURCE_DIR}/man/companions.man.in tickplan_man_companions)
string(CONFIGURE "${tickplan_man_companions}" TICKPLAN_MAN_COMPANIONS @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/man/companions.man.in)

set(tickplan_man_dir ${PROJECT_BINARY_DIR}/man)
set(tickplan_man_outputs "")
foreach(page IN LISTS tickplan_man_pages)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${tickplan_man_dir}/${page} @ONLY)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  if(TICKPLAN_COMPRESS_MAN AND TICKPLAN_GZIP)
    add_custom_command(OUTPUT ${tickplan_man_dir}/${page}.gz
                       COMMAND ${TICKPLAN_GZIP} -9 -n -k -f ${tickplan_man_dir}/${page}
                       DEPENDS ${tickplan_man_dir}/${page}
                       COMMENT "Compressing manual page ${page}" VERBATIM)
    list(APPEND tickplan_man_outputs ${tickplan_man_dir}/${page}.gz)
    install(FILES ${tickplan_man_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${tickplan_man_dir}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${tickplan_man_outputs})

# bash-completion looks a command's completion up by the command's name.
foreach(program IN LISTS tickplan_programs)
  if(EXISTS ${PROJECT_SOURCE_DIR}/completions/${program})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  else()
    message(AUTHOR_WARNING "${program} has no bash completion: add completions/${program}")
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.tp" PATTERN "*.ipynb" PATTERN "*.toml" PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The licence goes in as it is and as the copyright file that a Debian
# package must carry, in Debian's machine-readable format: the licence's
# text is the License field, each line indented by one blank and each empty
# line a lone ".". Debian calls this licence Expat.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tickplan_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" tickplan_copyright_line "${tickplan_license}")
set(tickplan_copyright ${CMAKE_MATCH_1})
string(FIND "${tickplan_license}" "Permission is hereby granted" tickplan_terms_start)
if(NOT tickplan_copyright OR tickplan_terms_start EQUAL -1)
  message(FATAL_ERROR "LICENSE has no copyright line or no terms")
endif()
string(SUBSTRING "${tickplan_license}" ${tickplan_terms_start} -1 tickplan_terms)
string(STRIP "${tickplan_terms}" tickplan_terms)
string(REPLACE "\n\n" "\n.\n" tickplan_terms "${tickplan_terms}")
string(REPLACE "\n" "\n " tickplan_terms " ${tickplan_terms}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tickplan

Files: *
Copyright: @tickplan_copyright@
License: Expat
@tickplan_terms@
")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
