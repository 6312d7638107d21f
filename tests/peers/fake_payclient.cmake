# The platform client library payclient.dll (libpayclient.so), and a broken
# copy without its entry point for the tests of a wrong library.
foreach(variant IN ITEMS payclient payclient_noentry)
  add_library(fake_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_payclient.cpp)
  set_target_properties(fake_${variant} PROPERTIES OUTPUT_NAME ${variant})
  target_link_libraries(fake_${variant} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${variant})
endforeach()
target_compile_definitions(fake_payclient_noentry PRIVATE FAKE_PAYCLIENT_WITHOUT_ENTRY)
