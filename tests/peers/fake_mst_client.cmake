# The 健康通 platform's statement client MstClient.dll (libMstClient.so), and
# a copy without mst_SetServerAddr.
foreach(variant IN ITEMS MstClient MstClient_noaddress)
  add_library(fake_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_mst_client.cpp)
  set_target_properties(fake_${variant} PROPERTIES OUTPUT_NAME ${variant})
  target_link_libraries(fake_${variant} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${variant})
endforeach()
target_compile_definitions(fake_MstClient_noaddress PRIVATE FAKE_MST_WITHOUT_ADDRESS)
