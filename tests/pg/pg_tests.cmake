# The pg suite (CTest label "pg"): the hisdb conformance suite, the reference
# HIS and the payment exports against a real PostgreSQL server. The server is
# named by PAXTIDE_PG_URL (scripts/pg-server.sh starts a private one); without
# a reachable server every test reports itself skipped. Each test works in a
# fresh database cloned from a template. Included from tests/CMakeLists.txt.
if(NOT TARGET PkgConfig::PQ)
  pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)
endif()
add_library(pg_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/pg_server.cpp)
target_include_directories(pg_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pg_test_support PUBLIC refhis refhis_insurance hisdb GTest::gtest PkgConfig::PQ
                      PRIVATE pax_warnings)

add_executable(pg_tests
  ${CMAKE_CURRENT_LIST_DIR}/pg_hisdb_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_reference_his_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../unit/hisdb_conformance_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../unit/query_test.cpp
)
target_include_directories(pg_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../unit)
target_link_libraries(pg_tests PRIVATE pg_test_support hisdb_cpp GTest::gmock GTest::gtest_main
                      pax_warnings)
# A skipped test prints "[  SKIPPED ]"; CTest then shows it as skipped, not
# passed.
gtest_discover_tests(pg_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS pg SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The payment exports against the server: the flow tests' cashier's day (the
# library loaded by file name, fake vendor libraries) on a PostgreSQL
# reference HIS.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../flows/platform_client_fixture.h)
  add_executable(pg_export_tests ${CMAKE_CURRENT_LIST_DIR}/pg_exports_test.cpp)
  target_include_directories(pg_export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../flows
                             ${CMAKE_CURRENT_LIST_DIR}/../peers)
  target_link_libraries(pg_export_tests PRIVATE pg_test_support hisdesk_exports refhis pax_ui
                        pax_common ${CMAKE_DL_LIBS} Threads::Threads GTest::gtest_main
                        pax_warnings)
  target_compile_definitions(pg_export_tests PRIVATE
                             PAXTIDE_LIBRARY="$<TARGET_FILE:Paxtide>"
                             FAKE_VENDOR_DIR="$<TARGET_FILE_DIR:Paxtide>")
  add_dependencies(pg_export_tests Paxtide)
  if(TARGET fake_vendors)
    add_dependencies(pg_export_tests fake_vendors)
  endif()
  # The same day through the PostgreSQL ODBC driver (tests/odbc) belongs to
  # the odbc suite.
  target_link_libraries(pg_export_tests PRIVATE odbc_test_support)
  # The flows load and unload the payment library, as in tests/flows: the
  # leak checker must not walk the unloaded library's thread-local slot.
  gtest_discover_tests(pg_export_tests DISCOVERY_MODE PRE_TEST TEST_FILTER "-*/odbc"
                       PROPERTIES LABELS pg SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                       ENVIRONMENT "LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/../odbc/lsan.supp")
  gtest_discover_tests(pg_export_tests DISCOVERY_MODE PRE_TEST TEST_FILTER "*/odbc"
                       PROPERTIES LABELS odbc SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../odbc/lsan.supp")
endif()

# The insurer adapters against the server: the insurance library's adapters
# in-process, with the fake insurer libraries, on a PostgreSQL reference HIS.
if(TARGET medtide_core AND TARGET fake_vendors)
  add_executable(pg_insurance_tests ${CMAKE_CURRENT_LIST_DIR}/pg_insurer_adapters_test.cpp)
  target_include_directories(pg_insurance_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../medtide
                             ${CMAKE_CURRENT_LIST_DIR}/../peers)
  target_link_libraries(pg_insurance_tests PRIVATE pg_test_support medtide_core refhis_insurance
                        ${CMAKE_DL_LIBS} Threads::Threads GTest::gmock GTest::gtest_main
                        pax_warnings)
  target_compile_definitions(pg_insurance_tests PRIVATE
                             FAKE_VENDOR_DIR="$<TARGET_FILE_DIR:Paxtide>"
                             NO_ENTRY_PAXTIDE_DIR="$<TARGET_FILE_DIR:medtide_no_entry_paxtide>")
  add_dependencies(pg_insurance_tests fake_vendors medtide_no_entry_paxtide)
  gtest_discover_tests(pg_insurance_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS pg SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

  # The RB channel, the wristband vendors and the mobile-insurance messages,
  # with the loopback SOAP/HTTP peer of the flow tests.
  target_sources(pg_export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pg_services_test.cpp)
  target_include_directories(pg_export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../channels)
  if(NOT TARGET PkgConfig::HTTPLIB)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
  if(NOT TARGET pugixml::pugixml)
    find_package(pugixml REQUIRED)
  endif()
  target_link_libraries(pg_export_tests PRIVATE PkgConfig::HTTPLIB pugixml::pugixml pax_crypto)
endif()

# The payment-vendor configuration forms against the server.
add_executable(pg_vendor_config_tests ${CMAKE_CURRENT_LIST_DIR}/pg_vendor_config_test.cpp)
target_link_libraries(pg_vendor_config_tests PRIVATE pg_test_support paxtide_core GTest::gmock
                      GTest::gtest_main pax_warnings)
gtest_discover_tests(pg_vendor_config_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS pg SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
# The insurers' HTTP services of the insurer adapters answer from loopback.
if(TARGET pg_insurance_tests)
  if(NOT TARGET PkgConfig::HTTPLIB)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
  target_link_libraries(pg_insurance_tests PRIVATE PkgConfig::HTTPLIB)
endif()
# The settlement information forms and the resend of self-pay outpatient
# settlements against the server.
if(TARGET pg_insurance_tests)
  target_sources(pg_insurance_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pg_outpatient_resend_test.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/pg_settlement_forms_test.cpp)
endif()
