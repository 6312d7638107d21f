# Tests of the insurance library. Included from tests/CMakeLists.txt.
if(NOT TARGET Medtide OR NOT TARGET refhis_insurance)
  message(STATUS "medtide tests skipped: the insurance library is not part of this build")
  return()
endif()

# Stand-ins for the payment library, each under the file name it is looked
# for by, in a folder of its own: one that echoes its arguments, one without
# the entry point.
add_library(medtide_fake_paxtide SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_paxtide.cpp)
target_include_directories(medtide_fake_paxtide PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(medtide_fake_paxtide PRIVATE hisdb pax_warnings)
set_target_properties(medtide_fake_paxtide PROPERTIES
  OUTPUT_NAME Paxtide LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake-paxtide)
add_library(medtide_no_entry_paxtide SHARED ${CMAKE_CURRENT_LIST_DIR}/no_entry_library.cpp)
target_link_libraries(medtide_no_entry_paxtide PRIVATE pax_warnings)
set_target_properties(medtide_no_entry_paxtide PROPERTIES
  OUTPUT_NAME Paxtide LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/no-entry-paxtide)

# The frame, settings, lookups, message store, logs and the payment binding,
# in-process.
add_executable(medtide_unit_tests
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookups_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ybjk_log_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paxtide_binding_test.cpp
  # The request/reply file exchange with the insurance front end.
  ${CMAKE_CURRENT_LIST_DIR}/reply_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_exchange_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_form_test.cpp
  # The settlement information and payment forms.
  ${CMAKE_CURRENT_LIST_DIR}/payment_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settlement_forms_test.cpp
  # The resend of self-pay outpatient settlements to the insurer.
  ${CMAKE_CURRENT_LIST_DIR}/outpatient_resend_test.cpp)
target_link_libraries(medtide_unit_tests PRIVATE medtide_exports medtide_core refhis_insurance
                      refhis ${CMAKE_DL_LIBS} GTest::gmock GTest::gtest_main pax_warnings)
target_include_directories(medtide_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../peers)
target_compile_definitions(medtide_unit_tests PRIVATE
  REAL_PAXTIDE_DIR="$<TARGET_FILE_DIR:Paxtide>"
  FAKE_PAXTIDE_DIR="$<TARGET_FILE_DIR:medtide_fake_paxtide>"
  NO_ENTRY_PAXTIDE_DIR="$<TARGET_FILE_DIR:medtide_no_entry_paxtide>")
add_dependencies(medtide_unit_tests Paxtide medtide_fake_paxtide medtide_no_entry_paxtide)
gtest_discover_tests(medtide_unit_tests DISCOVERY_MODE PRE_TEST)

# The insurer client libraries, the companion libraries and the card-reading
# worker, against the fake libraries of tests/peers.
target_sources(medtide_unit_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sic_adapter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mps_adapter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_readers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/companions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_reading_worker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_pay_booking_test.cpp)
target_include_directories(medtide_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../peers)
target_compile_definitions(medtide_unit_tests PRIVATE FAKE_VENDOR_DIR="$<TARGET_FILE_DIR:Paxtide>")
target_link_libraries(medtide_unit_tests PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
add_dependencies(medtide_unit_tests fake_vendors)

# The exports as a host sees them: libMedtide.so loaded by file name.
add_executable(medtide_abi_tests ${CMAKE_CURRENT_LIST_DIR}/export_abi_test.cpp)
target_link_libraries(medtide_abi_tests PRIVATE hisdesk_exports medtide_core refhis_insurance
                      refhis ${CMAKE_DL_LIBS} GTest::gmock GTest::gtest_main pax_warnings)
target_compile_definitions(medtide_abi_tests PRIVATE MEDTIDE_LIBRARY="$<TARGET_FILE:Medtide>")
add_dependencies(medtide_abi_tests Medtide)
gtest_discover_tests(medtide_abi_tests DISCOVERY_MODE PRE_TEST)

# Exactly the seven entry points are visible, nothing else.
add_test(NAME medtide_exports_only_entry_points
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Medtide>
                 -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/medtide_exports.txt
                 -P ${CMAKE_CURRENT_LIST_DIR}/../abi/check_exports.cmake)

# The sample host calls the insurance exports.
add_test(NAME hisdesk_calls_medtide
         COMMAND ${CMAKE_COMMAND} -DHISDESK=$<TARGET_FILE:hisdesk>
                 -DLIBDIR=$<TARGET_FILE_DIR:Medtide>
                 -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/hisdesk-medtide
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_hisdesk_medtide.cmake)

# The exchange folder on a network share, against the private Samba server of
# scripts/smb-server.sh (label smb); without one every test reports itself
# skipped.
add_executable(medtide_share_tests ${CMAKE_CURRENT_LIST_DIR}/share_exchange_test.cpp)
target_include_directories(medtide_share_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../peers)
target_link_libraries(medtide_share_tests PRIVATE medtide_core refhis_insurance refhis
                      GTest::gmock GTest::gtest_main pax_warnings)
gtest_discover_tests(medtide_share_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS smb SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                     # Samba's libraries have no frame pointers: the leak
                     # checker needs the slow unwinder to see whose a leak is.
                     ENVIRONMENT
                     "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-samba.supp:print_suppressions=0:fast_unwind_on_malloc=0")
# The insurers' HTTP services (VM multi-point and mobile settlements, the JSON
# upload post), against a service on loopback.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
target_sources(medtide_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vm_settlement_test.cpp)
target_link_libraries(medtide_unit_tests PRIVATE PkgConfig::HTTPLIB)

# A settlement's payment through the payment library of this build, paid on
# a platform on loopback.
target_sources(medtide_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/paxtide_payment_test.cpp)
target_include_directories(medtide_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../channels)
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(NOT TARGET pugixml::pugixml)
  find_package(pugixml REQUIRED)
endif()
target_link_libraries(medtide_unit_tests PRIVATE PkgConfig::HTTPLIB pugixml::pugixml)
