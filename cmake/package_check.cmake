# Read by cpack before each package it makes. A Debian package must live
# under /usr, where its manual pages say its examples are, and must declare
# its dependencies; without dpkg-shlibdeps it would silently declare none.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "A Debian package installs under /usr: configure the build with -DCMAKE_INSTALL_PREFIX=/usr (it has ${CPACK_PACKAGING_INSTALL_PREFIX})")
  endif()
  find_program(TICKPLAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT TICKPLAN_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to declare the package's dependencies")
  endif()
endif()
