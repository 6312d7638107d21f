# The insurer client libraries and the companion libraries of the insurance
# library, each under the vendor's file name (libSicClient.so for
# SicClient.dll ...). The companions share one source, each built with only
# its own entry point.
foreach(fake IN ITEMS sicclient:SicClient mps_client:mps_client ick:ICK_DLL
                      fzyktclient:fzyktclient)
  string(REPLACE ":" ";" parts ${fake})
  list(GET parts 0 source)
  list(GET parts 1 name)
  add_library(fake_${source} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_${source}.cpp)
  set_target_properties(fake_${source} PROPERTIES OUTPUT_NAME ${name})
  target_link_libraries(fake_${source} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${source})
endforeach()
foreach(companion IN ITEMS Corvane Lumbrix Tavelin Ferrask)
  string(TOUPPER ${companion} upper)
  add_library(fake_${companion} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_companions.cpp)
  set_target_properties(fake_${companion} PROPERTIES OUTPUT_NAME ${companion})
  target_compile_definitions(fake_${companion} PRIVATE FAKE_${upper})
  target_link_libraries(fake_${companion} PRIVATE pax_warnings)
  add_dependencies(fake_vendors fake_${companion})
endforeach()
