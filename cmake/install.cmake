# What `cmake --install` puts into a prefix for integrators: the libraries
# and their run-time companions in one folder, the sample host, the public
# headers, the reference HIS's scripts, the sample host's manual page, a CMake
# package (find_package(Paxtide)) and pkg-config files.
#
# Two components: runtime (what a host needs to run) and dev (what it needs to
# be built). Installed libraries find their companions through an $ORIGIN
# run path; the sample host finds them one folder up, in the library folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PAX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/paxtide)
set(PAX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Paxtide)
set(PAX_INSTALL_REFHISDIR ${CMAKE_INSTALL_DATADIR}/paxtide/reference-his)

# The sample host in bin/ and the libraries in lib/ (or lib/<multiarch>).
file(RELATIVE_PATH pax_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(hisdesk PROPERTIES INSTALL_RPATH "$ORIGIN/${pax_bin_to_lib}")

# The libraries a host links or loads: exported as imported targets. A host
# that links one gets the connection port its header declares.
target_link_libraries(Paxtide INTERFACE hisdb)
target_link_libraries(Medtide INTERFACE hisdb)
install(TARGETS hisdb Paxtide Medtide refhis_shared EXPORT PaxtideTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
  INCLUDES DESTINATION ${PAX_INSTALL_INCLUDEDIR})
# Their companions, loaded with them (and the Qt dialogs, loaded from the
# folder of libpax_ui.so), and the SQLite extension the SQLite ODBC driver
# loads for the port's helper functions.
install(TARGETS pax_platform pax_ui hisdb_sqlite_helpers
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
if(TARGET pax_ui_qt)
  install(TARGETS pax_ui_qt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
endif()

# The sample host, its manual page, and the demo's statement client, which
# the demo takes from demo-platform/ beside the payment library.
install(TARGETS hisdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/tools/hisdesk/hisdesk.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(TARGETS demo_statement_client
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/demo-platform COMPONENT runtime)

# The reference HIS's scripts: SQLite schema and seed of both sides (its
# functions and procedures are librefhis's callbacks), and the whole
# PostgreSQL side with its PL/pgSQL functions and procedures.
set(pax_refhis ${PROJECT_SOURCE_DIR}/reference-his)
install(FILES ${pax_refhis}/sqlite/schema.sql ${pax_refhis}/sqlite/seed.sql
  DESTINATION ${PAX_INSTALL_REFHISDIR}/sqlite COMPONENT runtime)
install(FILES ${pax_refhis}/insurance/schema.sql DESTINATION ${PAX_INSTALL_REFHISDIR}/sqlite
  RENAME insurance_schema.sql COMPONENT runtime)
install(FILES ${pax_refhis}/insurance/seed.sql DESTINATION ${PAX_INSTALL_REFHISDIR}/sqlite
  RENAME insurance_seed.sql COMPONENT runtime)
install(FILES
  ${pax_refhis}/postgres/oracle_compat.sql
  ${pax_refhis}/postgres/schema.sql
  ${pax_refhis}/postgres/functions.sql
  ${pax_refhis}/postgres/procedures.sql
  ${pax_refhis}/postgres/seed.sql
  ${pax_refhis}/postgres/insurance_schema.sql
  ${pax_refhis}/postgres/insurance_functions.sql
  ${pax_refhis}/postgres/insurance_seed.sql
  DESTINATION ${PAX_INSTALL_REFHISDIR}/postgres COMPONENT runtime)

# The public headers.
install(FILES
  ${PROJECT_SOURCE_DIR}/include/hisdb.h
  ${PROJECT_SOURCE_DIR}/include/paxtide.h
  ${PROJECT_SOURCE_DIR}/include/medtide.h
  ${PROJECT_SOURCE_DIR}/include/refhis.h
  DESTINATION ${PAX_INSTALL_INCLUDEDIR} COMPONENT dev)

# find_package(Paxtide): Paxtide::hisdb, Paxtide::Paxtide, Paxtide::Medtide
# and Paxtide::refhis, relocatable with the prefix.
install(EXPORT PaxtideTargets NAMESPACE Paxtide:: DESTINATION ${PAX_INSTALL_CMAKEDIR}
  COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PaxtideConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/PaxtideConfig.cmake INSTALL_DESTINATION ${PAX_INSTALL_CMAKEDIR}
  PATH_VARS PAX_INSTALL_INCLUDEDIR)
# Before 1.0 a minor version may change the exports' behaviour.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/PaxtideConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/PaxtideConfig.cmake
  ${CMAKE_BINARY_DIR}/package/PaxtideConfigVersion.cmake
  DESTINATION ${PAX_INSTALL_CMAKEDIR} COMPONENT dev)

# pkg-config files. Their prefix is the one installed into (cmake --install
# --prefix, or /usr in a package), written when installing.
function(pax_pkg_config name description requires library)
  set(template ${CMAKE_BINARY_DIR}/package/${name}.pc.in)
  file(WRITE ${template} "prefix=@PAX_PC_PREFIX@
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${PAX_INSTALL_INCLUDEDIR}

Name: ${name}
Description: ${description}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Cflags: -I\${includedir}
Libs: -L\${libdir} -l${library}
")
  install(CODE "
    set(PAX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\")
    message(STATUS \"Installing: \${pc}\")
    configure_file(\"${template}\" \"\${pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")
  " COMPONENT dev)
endfunction()
pax_pkg_config(hisdb "The connection a hospital system hands to the payment and insurance libraries" "" hisdb)
pax_pkg_config(paxtide "The payment library of a hospital information system" hisdb Paxtide)
pax_pkg_config(medtide "The insurance library of a hospital information system" hisdb Medtide)
pax_pkg_config(refhis "The reference hospital database, to try the libraries on" hisdb refhis)
