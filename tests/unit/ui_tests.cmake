# Unit tests of the form model, the headless renderer and the scripted
# operator (src/ui), and of the message dialogs built on them. Included from
# tests/CMakeLists.txt.
if(NOT TARGET pax_ui)
  message(STATUS "ui_tests skipped: src/ui is not part of this build")
  return()
endif()

add_executable(ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/ui_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp)
target_link_libraries(ui_tests PRIVATE pax_dialogs pax_ui GTest::gtest_main GTest::gmock pax_warnings)
gtest_discover_tests(ui_tests DISCOVERY_MODE PRE_TEST)
include(${CMAKE_CURRENT_LIST_DIR}/../ui/modeless_tests.cmake)
