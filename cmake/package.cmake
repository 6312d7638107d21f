# Debian packages of what cmake/install.cmake installs (CPack, DEB):
#   paxtide      the runtime component: libraries, companions, hisdesk, the
#                reference HIS's scripts, the manual page
#   paxtide-dev  the dev component: headers, CMake package, pkg-config files
# Built from a finished build with
#   cpack --config build/default/CPackConfig.cmake -B out/packages
# The run-time dependencies on Debian's library packages come from
# dpkg-shlibdeps (dpkg-dev), which reads the ELF files of the package.
set(PAX_PACKAGE_MAINTAINER "Paxtide developers <paxtide@localhost>" CACHE STRING
    "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME paxtide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Payment and insurance libraries for hospital information systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Paxtide takes and refunds payments through the hospital's payment channels; Medtide runs insurance settlements and uploads and pays through Paxtide. A hospital system (the host) loads them into its own process and hands them its open database connection through hisdb.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# As Debian ships binaries: without their debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PAX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME paxtide)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME paxtide-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# -dev depends on exactly this version of the runtime package.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# (The package's own libraries are found through their $ORIGIN run path.)

include(CPack)
