# Unit tests of the text helpers (src/common) and the platform port
# (src/platform). Included from tests/CMakeLists.txt.

# The loopback HTTP(S) peer. Debian's cpp-httplib is a compiled library built
# with OpenSSL; its pkg-config flags say so to the header.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

add_executable(common_tests
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp
  # Exchange folders: local ones and share locations.
  ${CMAKE_CURRENT_LIST_DIR}/file_store_test.cpp)
target_compile_definitions(common_tests PRIVATE
  COMMON_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
target_link_libraries(common_tests PRIVATE
  pax_common PkgConfig::HTTPLIB GTest::gtest_main Threads::Threads pax_warnings)
gtest_discover_tests(common_tests DISCOVERY_MODE PRE_TEST)

# The digest and cipher of the signed channels.
target_sources(common_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crypto_test.cpp)
target_link_libraries(common_tests PRIVATE pax_crypto)
