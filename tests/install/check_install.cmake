# Installs the built tree into a staging prefix, as an integrator would
# (cmake --install BUILD --prefix STAGE), then checks the prefix:
#  - every file a host or an integrator needs is there;
#  - the installed libraries and the sample host carry an $ORIGIN run path
#    and none into the build tree;
#  - a tiny C host builds against the package through find_package(Paxtide)
#    and through pkg-config, and each build takes a payment on the
#    reference HIS (see pay_host.c);
#  - the installed sample host finds the libraries in the library folder
#    and calls an export.
# Nothing of the build tree is on any search path: the hosts can only work
# with what was installed.
#
#   cmake -DBUILD_DIR=... -DWORKDIR=... -DHOST_SOURCE=... -DCONSUMER_DIR=...
#         -DC_COMPILER=... -DPKG_CONFIG=... -DREADELF=... -DGENERATOR=...
#         -DLIBDIR=... -DBINDIR=... -DINCLUDEDIR=... -DDATADIR=... -DMANDIR=...
#         -DQT_PLUGIN=ON|OFF -P check_install.cmake
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(stage ${WORKDIR}/stage)

function(run what)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "" "WORKING_DIRECTORY;OUTPUT" "COMMAND")
  if(NOT RUN_WORKING_DIRECTORY)
    set(RUN_WORKING_DIRECTORY ${WORKDIR})
  endif()
  execute_process(COMMAND ${RUN_COMMAND} WORKING_DIRECTORY ${RUN_WORKING_DIRECTORY}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  message(STATUS "${what}:\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

run("install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage})

set(libraries libhisdb.so libPaxtide.so libMedtide.so libpax_platform.so libpax_ui.so
    librefhis.so libhisdb_sqlite_helpers.so)
if(QT_PLUGIN)
  list(APPEND libraries libpax_ui_qt.so)
endif()
set(expected ${BINDIR}/hisdesk ${MANDIR}/man1/hisdesk.1
    ${LIBDIR}/demo-platform/libFZ_PreAmtClient.so)
foreach(library IN LISTS libraries)
  list(APPEND expected ${LIBDIR}/${library})
endforeach()
foreach(header hisdb.h paxtide.h medtide.h refhis.h)
  list(APPEND expected ${INCLUDEDIR}/paxtide/${header})
endforeach()
foreach(script sqlite/schema.sql sqlite/seed.sql sqlite/insurance_schema.sql
        sqlite/insurance_seed.sql postgres/oracle_compat.sql postgres/schema.sql
        postgres/functions.sql postgres/procedures.sql postgres/seed.sql
        postgres/insurance_schema.sql postgres/insurance_functions.sql
        postgres/insurance_seed.sql)
  list(APPEND expected ${DATADIR}/paxtide/reference-his/${script})
endforeach()
foreach(file PaxtideConfig.cmake PaxtideConfigVersion.cmake PaxtideTargets.cmake)
  list(APPEND expected ${LIBDIR}/cmake/Paxtide/${file})
endforeach()
foreach(pc hisdb paxtide medtide refhis)
  list(APPEND expected ${LIBDIR}/pkgconfig/${pc}.pc)
endforeach()
set(missing "")
foreach(file IN LISTS expected)
  if(NOT EXISTS ${stage}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# Run paths: relative to the file's own folder, never into the build tree.
foreach(file ${BINDIR}/hisdesk ${LIBDIR}/libPaxtide.so ${LIBDIR}/libMedtide.so
        ${LIBDIR}/libpax_ui.so ${LIBDIR}/librefhis.so)
  execute_process(COMMAND ${READELF} -d ${stage}/${file} OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE rc)
  string(REGEX MATCH "R(UN)?PATH\\)[^\n]*" run_path "${dynamic}")
  string(FIND "${run_path}" "${BUILD_DIR}" into_build_tree)
  if(NOT rc EQUAL 0 OR NOT run_path MATCHES "\\$ORIGIN" OR NOT into_build_tree EQUAL -1)
    message(FATAL_ERROR "${file}: run path \"${run_path}\" is not relative to its folder")
  endif()
endforeach()

# The hosts see neither the build tree nor a library path of the caller's.
set(host_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PAXTIDE_UI=headless)

function(check_payment what host)
  file(MAKE_DIRECTORY ${WORKDIR}/${what}-folder)
  run("${what}: payment" OUTPUT out
      COMMAND ${host_env} PAXTIDE_HOST_DIR=${WORKDIR}/${what}-folder ${host})
  if(NOT out MATCHES "His_QroPayPublic_MZ -> 0")
    message(FATAL_ERROR "${what}: no payment")
  endif()
endfunction()

# 1. find_package(Paxtide), from the staging prefix only.
run("find_package: configure"
    COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORKDIR}/cmake-host -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_PREFIX_PATH=${stage} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
            -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DPAY_HOST_SOURCE=${HOST_SOURCE})
run("find_package: build" COMMAND ${CMAKE_COMMAND} --build ${WORKDIR}/cmake-host)
check_payment(find_package ${WORKDIR}/cmake-host/pay_host)

# 2. pkg-config, as a Makefile would: cc with the package's flags, and a run
# path to the library folder the package names.
set(pc_env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${stage}/${LIBDIR}/pkgconfig
    PKG_CONFIG_LIBDIR=${stage}/${LIBDIR}/pkgconfig)
run("pkg-config: flags" OUTPUT flags
    COMMAND ${pc_env} ${PKG_CONFIG} --cflags --libs paxtide refhis)
run("pkg-config: libdir" OUTPUT libdir
    COMMAND ${pc_env} ${PKG_CONFIG} --variable=libdir paxtide)
run("pkg-config: medtide" COMMAND ${pc_env} ${PKG_CONFIG} --exists --print-errors medtide)
string(STRIP "${flags}" flags)
string(STRIP "${libdir}" libdir)
if(NOT libdir STREQUAL "${stage}/${LIBDIR}")
  message(FATAL_ERROR "paxtide.pc names the library folder ${libdir}, not ${stage}/${LIBDIR}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run("pkg-config: build"
    COMMAND ${C_COMPILER} ${HOST_SOURCE} ${flags} -Wl,-rpath,${libdir}
            -o ${WORKDIR}/pkg-config-host)
check_payment(pkg-config ${WORKDIR}/pkg-config-host)

# 3. The installed sample host, from its own bin folder: the libraries are
# one folder up.
file(MAKE_DIRECTORY ${WORKDIR}/hisdesk-folder)
run("hisdesk" OUTPUT out
    COMMAND ${host_env} PAXTIDE_HOST_DIR=${WORKDIR}/hisdesk-folder ${stage}/${BINDIR}/hisdesk
            --db sqlite::memory: --init His_QroPay_Service PXTDM00=9.0 PJKLXBH=3)
if(NOT out MATCHES "His_QroPay_Service -> result")
  message(FATAL_ERROR "the installed hisdesk did not call the export")
endif()
