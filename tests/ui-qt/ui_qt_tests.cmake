# The Qt renderer (src/ui/ui-qt) under the offscreen platform: the dialogs
# driven through real widgets, and screenshots of every form written to
# ${CMAKE_BINARY_DIR}/artifacts/screenshots (build/<preset>/artifacts, which
# CI keeps). Included from tests/CMakeLists.txt.
if(NOT TARGET pax_ui_qt)
  message(STATUS "ui_qt_tests skipped: the Qt renderer is not part of this build")
  return()
endif()
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets Test)

add_executable(ui_qt_tests
  ${CMAKE_CURRENT_LIST_DIR}/qt_dialogs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_modeless_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_payment_forms_test.cpp)
target_include_directories(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ui_qt_tests PRIVATE pax_ui_qt paxtide_core pax_dialogs pax_ui Qt5::Widgets
                      Qt5::Test GTest::gtest_main GTest::gmock pax_warnings)
target_compile_definitions(ui_qt_tests PRIVATE SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/artifacts/screenshots")
# The tests put Qt on the offscreen platform themselves (qt_fixture.h), so
# that they never open windows on a developer's desktop. Under the
# sanitizers, what Qt and the libraries below it keep until exit (font
# caches, the platform plug-in) is not ours: lsan-qt.supp names those
# libraries only.
gtest_discover_tests(ui_qt_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS ui-qt ENVIRONMENT
                     "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-qt.supp:print_suppressions=0")

# On a real X server (Xvfb, through xvfb-run): dialogs are transient children
# of the host's X11 window. Skipped, never passed, where xvfb-run is missing.
find_package(X11)
if(X11_FOUND)
  add_executable(ui_qt_x11_tests ${CMAKE_CURRENT_LIST_DIR}/x11_transient_test.cpp)
  target_include_directories(ui_qt_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ui_qt_x11_tests PRIVATE pax_ui_qt pax_ui Qt5::Widgets X11::X11
                        GTest::gtest_main pax_warnings)
  add_test(NAME ui_qt_x11_transient
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_under_xvfb.sh $<TARGET_FILE:ui_qt_x11_tests>)
  set_tests_properties(ui_qt_x11_transient PROPERTIES
    SKIP_RETURN_CODE 77 LABELS "ui-qt;x11"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-qt.supp:print_suppressions=0")
else()
  message(STATUS "ui_qt_x11_tests not built: Xlib headers not found (libx11-dev)")
  add_test(NAME ui_qt_x11_transient
           COMMAND sh -c "echo 'Xlib headers (libx11-dev) missing at configure time: skipped'; exit 77")
  set_tests_properties(ui_qt_x11_transient PROPERTIES SKIP_RETURN_CODE 77 LABELS "ui-qt;x11")
endif()

# The insurance library's waiting form of the file exchange.
if(TARGET medtide_core)
  target_sources(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qt_insurance_forms_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/qt_settlement_forms_test.cpp)
  target_include_directories(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../peers)
  target_link_libraries(ui_qt_tests PRIVATE medtide_core)
  # The settlement forms read the reference HIS.
  target_link_libraries(ui_qt_tests PRIVATE refhis_insurance refhis)
endif()
# The payment-vendor configuration forms on a reference HIS.
target_sources(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qt_vendor_config_test.cpp)
target_link_libraries(ui_qt_tests PRIVATE refhis)
