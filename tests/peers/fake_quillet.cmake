# Quillet.dll of the AHLEAN vendor (libQuillet.so).
add_library(fake_quillet SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_quillet.cpp)
set_target_properties(fake_quillet PROPERTIES OUTPUT_NAME Quillet)
target_link_libraries(fake_quillet PRIVATE pax_warnings)
add_dependencies(fake_vendors fake_quillet)
