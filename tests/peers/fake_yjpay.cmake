# YjPayClient.dll of the YJPAY vendor (libYjPayClient.so).
add_library(fake_yjpay SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_yjpay.cpp)
set_target_properties(fake_yjpay PROPERTIES OUTPUT_NAME YjPayClient)
target_link_libraries(fake_yjpay PRIVATE pax_warnings)
add_dependencies(fake_vendors fake_yjpay)
