# The odbc suite (CTest label "odbc"): the hisdb conformance suite through
# unixODBC twice, a PostgreSQL database through the PostgreSQL driver (the
# pg suite's server, PAXTIDE_PG_URL) and a SQLite file through the SQLite
# driver, and what is ODBC's own. A missing driver or server makes the tests
# report themselves skipped, saying which. Drivers are named by the file of
# their library in each connection string, so the system's odbcinst.ini is
# not needed. Included from tests/CMakeLists.txt, after the pg suite.
if(NOT TARGET pg_test_support)
  return()
endif()
if(NOT TARGET PkgConfig::ODBC)
  pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
endif()
set(_odbc_driver_dirs /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib64/odbc /usr/lib/odbc
    /usr/local/lib/odbc /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib64 /usr/local/lib)
find_file(PAX_ODBC_PG_DRIVER NAMES psqlodbcw.so PATHS ${_odbc_driver_dirs} NO_DEFAULT_PATH)
find_file(PAX_ODBC_SQLITE_DRIVER NAMES libsqlite3odbc.so PATHS ${_odbc_driver_dirs}
          NO_DEFAULT_PATH)
foreach(_driver PAX_ODBC_PG_DRIVER PAX_ODBC_SQLITE_DRIVER)
  if(NOT ${_driver})
    set(_${_driver}_PATH "")
  else()
    set(_${_driver}_PATH "${${_driver}}")
  endif()
endforeach()

add_library(odbc_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/odbc_drivers.cpp)
target_include_directories(odbc_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(odbc_test_support PUBLIC pg_test_support PRIVATE pax_warnings)
target_compile_definitions(odbc_test_support PRIVATE
                           PAX_ODBC_PG_DRIVER="${_PAX_ODBC_PG_DRIVER_PATH}"
                           PAX_ODBC_SQLITE_DRIVER="${_PAX_ODBC_SQLITE_DRIVER_PATH}"
                           HISDB_SQLITE_HELPERS="$<TARGET_FILE:hisdb_sqlite_helpers>")
add_dependencies(odbc_test_support hisdb_sqlite_helpers)

# The dialect and diagnostics are tested from their sources as well.
add_executable(odbc_tests
  ${CMAKE_CURRENT_LIST_DIR}/odbc_hisdb_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../unit/hisdb_conformance_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../unit/query_test.cpp
  ${PROJECT_SOURCE_DIR}/src/db/dialect.cpp
  ${PROJECT_SOURCE_DIR}/src/db/odbc/odbc_dialect.cpp
  ${PROJECT_SOURCE_DIR}/src/db/odbc/odbc_diagnostics.cpp
  ${PROJECT_SOURCE_DIR}/src/db/postgres/pg_dialect.cpp
  ${PROJECT_SOURCE_DIR}/src/db/sqlite/sqlite_dialect.cpp
)
target_include_directories(odbc_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../unit
                           ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(odbc_tests PRIVATE odbc_test_support hisdb_cpp PkgConfig::ODBC
                      GTest::gmock GTest::gtest_main pax_warnings)
# Leaks inside the PostgreSQL driver are its own (lsan.supp says which).
set(PAX_ODBC_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
gtest_discover_tests(odbc_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS odbc SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                     ENVIRONMENT "${PAX_ODBC_LSAN_OPTIONS}")
