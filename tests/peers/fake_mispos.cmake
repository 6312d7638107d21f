# The bank terminal's library MisPos.dll (libMisPos.so), and a broken copy
# without its entry point.
foreach(variant IN ITEMS MisPos MisPos_noentry)
  add_library(fake_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_mispos.cpp)
  set_target_properties(fake_${variant} PROPERTIES OUTPUT_NAME ${variant})
  target_link_libraries(fake_${variant} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${variant})
endforeach()
target_compile_definitions(fake_MisPos_noentry PRIVATE FAKE_MISPOS_WITHOUT_ENTRY)
