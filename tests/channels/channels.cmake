# The object channels, their forms and the polling form, in-process against
# an in-memory reference HIS, the fake vendor libraries and a loopback
# HTTP/SOAP peer.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
file(GLOB PAXTIDE_CHANNEL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(paxtide_channel_tests ${PAXTIDE_CHANNEL_TESTS})
target_include_directories(paxtide_channel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                           ${CMAKE_CURRENT_LIST_DIR}/../peers ${CMAKE_CURRENT_LIST_DIR}/../unit)
target_link_libraries(paxtide_channel_tests PRIVATE paxtide_core refhis PkgConfig::HTTPLIB
                      ${CMAKE_DL_LIBS} Threads::Threads GTest::gmock GTest::gtest_main pax_warnings)
target_compile_definitions(paxtide_channel_tests PRIVATE
                           FAKE_VENDOR_DIR="$<TARGET_FILE_DIR:fake_yjpay>")
add_dependencies(paxtide_channel_tests fake_vendors)
gtest_discover_tests(paxtide_channel_tests DISCOVERY_MODE PRE_TEST)
# The loopback peer reads the SOAP calls it gets.
if(NOT TARGET pugixml::pugixml)
  find_package(pugixml REQUIRED)
endif()
target_link_libraries(paxtide_channel_tests PRIVATE pugixml::pugixml)
