# The regional deposit platform's statement client FZ_PreAmtClient.dll
# (libFZ_PreAmtClient.so), and a broken copy without its entry point.
foreach(variant IN ITEMS FZ_PreAmtClient FZ_PreAmtClient_noentry)
  add_library(fake_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_preamt_client.cpp)
  set_target_properties(fake_${variant} PROPERTIES OUTPUT_NAME ${variant})
  target_link_libraries(fake_${variant} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${variant})
endforeach()
target_compile_definitions(fake_FZ_PreAmtClient_noentry PRIVATE FAKE_PREAMT_WITHOUT_ENTRY)
