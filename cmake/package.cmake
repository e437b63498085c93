# The Debian package that `cpack -G DEB` makes from a build tree: the files
# that `cmake --install` puts under the prefix, which must then be /usr.
set(TICKPLAN_PACKAGE_CONTACT "tickplan developers <tickplan@example.org>" CACHE STRING
    "Maintainer of the Debian package, as: Name <address>")

set(CPACK_PACKAGE_NAME tickplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TICKPLAN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "simulator of periodic real-time task scheduling on one processor")
# Debian wants the long description in lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "tickplan simulates, tick by tick, the scheduling of periodic real-time"
       "tasks on one processor under Rate Monotonic, Earliest Deadline First,"
       "Least Laxity First or Maximum Urgency First. It prints the task set,"
       "the policy's schedulability test and verdict, every missed deadline"
       "and a character timeline of the schedule. Companion programs draw a"
       "run, analyse a set exactly, and generate and sweep random task sets.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Python module runs on the interpreter it was built for; pandas gives
# its data frames.
if(TICKPLAN_PYTHON_BUILT)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS
      "bash-completion, python3 (>= ${TICKPLAN_PYTHON_VERSION}), python3 (<< ${TICKPLAN_PYTHON_VERSION}.99), python3-pandas")
else()
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries that the programs link (libc, the C++ runtime and
# whatever a companion adds) are declared as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A Debian package carries its changelog as
# /usr/share/doc/PACKAGE/changelog.Debian.gz, compressed with gzip -9n (no
# name or time stamp inside). One entry: this version's package, dated when
# the tree was configured, or at SOURCE_DATE_EPOCH where that is set, for
# a reproducible package.
if(TICKPLAN_GZIP)
  string(TIMESTAMP tickplan_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY CONTENT
"tickplan (@CPACK_PACKAGE_VERSION@-@CPACK_DEBIAN_PACKAGE_RELEASE@) unstable; urgency=medium

  * The package of tickplan @CPACK_PACKAGE_VERSION@, made by CPack from the source.

 -- @TICKPLAN_PACKAGE_CONTACT@  @tickplan_changelog_date@
")
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.Debian.gz
                     COMMAND ${TICKPLAN_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/changelog.Debian
                     DEPENDS ${PROJECT_BINARY_DIR}/changelog.Debian VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake)
include(CPack)
