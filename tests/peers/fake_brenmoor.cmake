# Brenmoor.dll of the AHUNION vendor (libBrenmoor.so).
add_library(fake_brenmoor SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_brenmoor.cpp)
set_target_properties(fake_brenmoor PROPERTIES OUTPUT_NAME Brenmoor)
target_link_libraries(fake_brenmoor PRIVATE pax_warnings)
add_dependencies(fake_vendors fake_brenmoor)
