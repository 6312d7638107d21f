# Flow tests: the payment exports end to end through the C ABI, with fake
# vendor libraries and peers. Every *_test.cpp in this folder belongs here.
file(GLOB PAXTIDE_FLOW_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(PAXTIDE_FLOW_TESTS)
  if(NOT TARGET PkgConfig::HTTPLIB)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
  add_executable(paxtide_flow_tests ${PAXTIDE_FLOW_TESTS})
  target_include_directories(paxtide_flow_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                             ${CMAKE_CURRENT_LIST_DIR}/../peers ${CMAKE_CURRENT_LIST_DIR}/../channels)
  target_link_libraries(paxtide_flow_tests PRIVATE hisdesk_exports refhis pax_ui pax_common PkgConfig::HTTPLIB
                        ${CMAKE_DL_LIBS} Threads::Threads GTest::gtest_main pax_warnings)
  target_compile_definitions(paxtide_flow_tests PRIVATE
                             PAXTIDE_LIBRARY="$<TARGET_FILE:Paxtide>"
                             FAKE_VENDOR_DIR="$<TARGET_FILE_DIR:Paxtide>")
  add_dependencies(paxtide_flow_tests Paxtide)
  if(TARGET fake_vendors)
    add_dependencies(paxtide_flow_tests fake_vendors)
  endif()
  # Every flow test loads the payment library and unloads it after: the
  # leak checker's fault with the unloaded library's thread-local storage
  # (see abi_tests in tests/CMakeLists.txt), and the same setting.
  gtest_discover_tests(paxtide_flow_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT
                       "LSAN_OPTIONS=use_tls=0")
  # The loopback peer reads the SOAP calls it gets and checks the RB
  # channel's signatures.
  if(NOT TARGET pugixml::pugixml)
    find_package(pugixml REQUIRED)
  endif()
  target_link_libraries(paxtide_flow_tests PRIVATE pugixml::pugixml pax_crypto)
endif()
