# Unit tests of the database port (src/db): the conformance suite every
# backend passes (hisdb_conformance_test.cpp, query_test.cpp), run here on
# SQLite, and SQLite's own tests. tests/pg runs the same suite on PostgreSQL.
# Included from tests/CMakeLists.txt.
add_executable(hisdb_tests
  ${CMAKE_CURRENT_LIST_DIR}/hisdb_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hisdb_conformance_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_test.cpp)
# SQLite directly as well: the adoption tests play a host with its own
# connection.
target_link_libraries(hisdb_tests PRIVATE hisdb_cpp PkgConfig::SQLITE3 GTest::gmock GTest::gtest_main
                      pax_warnings)
gtest_discover_tests(hisdb_tests DISCOVERY_MODE PRE_TEST)
