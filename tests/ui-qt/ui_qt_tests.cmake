# The Qt renderer (src/ui/ui-qt) under the offscreen platform: the dialogs
# driven through real widgets, and screenshots of every form written to
# ${CMAKE_BINARY_DIR}/screenshots. Included from tests/CMakeLists.txt.
if(NOT TARGET pax_ui_qt)
  message(STATUS "ui_qt_tests skipped: the Qt renderer is not part of this build")
  return()
endif()
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets Test)

add_executable(ui_qt_tests
  ${CMAKE_CURRENT_LIST_DIR}/qt_dialogs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_payment_forms_test.cpp)
target_include_directories(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ui_qt_tests PRIVATE pax_ui_qt paxtide_core pax_dialogs pax_ui Qt5::Widgets
                      Qt5::Test GTest::gtest_main GTest::gmock pax_warnings)
target_compile_definitions(ui_qt_tests PRIVATE SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# The tests put Qt on the offscreen platform themselves (qt_fixture.h), so
# that they never open windows on a developer's desktop. Under the
# sanitizers, what Qt and the libraries below it keep until exit (font
# caches, the platform plug-in) is not ours: lsan-qt.supp names those
# libraries only.
gtest_discover_tests(ui_qt_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS ui-qt ENVIRONMENT
                     "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-qt.supp:print_suppressions=0")
