# The installed package as an integrator gets it (label install): the built
# tree installed into a staging prefix under the build folder, a tiny C host
# built against it with CMake and with pkg-config, one payment through each.
#
# Not under the sanitizers: a host built by an integrator's project carries
# no AddressSanitizer runtime, and one loading sanitized libraries is stopped
# by it ("ASan runtime does not come first"); what is installed is the same
# files the default build tests.
if(PAX_SANITIZE)
  return()
endif()
find_program(PAX_PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
find_program(PAX_READELF NAMES readelf REQUIRED)
include(GNUInstallDirs)
add_test(NAME install_package
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/install-package
                 -DHOST_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/install/pay_host.c
                 -DCONSUMER_DIR=${CMAKE_CURRENT_SOURCE_DIR}/install/consumer
                 -DC_COMPILER=${CMAKE_C_COMPILER}
                 -DPKG_CONFIG=${PAX_PKG_CONFIG}
                 -DREADELF=${PAX_READELF}
                 -DGENERATOR=${CMAKE_GENERATOR}
                 -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                 -DBINDIR=${CMAKE_INSTALL_BINDIR}
                 -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
                 -DDATADIR=${CMAKE_INSTALL_DATADIR}
                 -DMANDIR=${CMAKE_INSTALL_MANDIR}
                 -DQT_PLUGIN=$<TARGET_EXISTS:pax_ui_qt>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.cmake)
set_tests_properties(install_package PROPERTIES LABELS install)
