# pay_client.dll of the YL platform (libpay_client.so).
add_library(fake_yl_client SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_yl_client.cpp)
set_target_properties(fake_yl_client PROPERTIES OUTPUT_NAME pay_client)
target_link_libraries(fake_yl_client PRIVATE pax_warnings)
add_dependencies(fake_vendors fake_yl_client)
