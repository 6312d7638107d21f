# The BTPAY automation object's plug-in (libBytePlugin.QcScreenv1.so).
add_library(fake_btpay SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_btpay.cpp)
set_target_properties(fake_btpay PROPERTIES OUTPUT_NAME BytePlugin.QcScreenv1)
target_link_libraries(fake_btpay PRIVATE pax_warnings)
add_dependencies(fake_vendors fake_btpay)
