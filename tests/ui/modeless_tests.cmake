# Forms shown without blocking under the headless renderer: the renderer's
# contract (src/ui) and the payment library's plain waiting notice built on
# it. Included from tests/unit/ui_tests.cmake.
if(NOT TARGET pax_ui OR NOT TARGET paxtide_core)
  message(STATUS "ui_modeless_tests skipped: src/ui or the payment library is not part of this build")
  return()
endif()

add_executable(ui_modeless_tests
  ${CMAKE_CURRENT_LIST_DIR}/modeless_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain_waiting_form_test.cpp)
target_include_directories(ui_modeless_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ui_modeless_tests PRIVATE paxtide_core pax_ui GTest::gtest_main GTest::gmock
                      pax_warnings)
gtest_discover_tests(ui_modeless_tests DISCOVERY_MODE PRE_TEST)
