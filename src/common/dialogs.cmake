# The operator message dialogs of both libraries, built on the form model.
include_guard(GLOBAL)

add_library(pax_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/message_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ybjk_message_dialog.cpp)
set_target_properties(pax_dialogs PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(pax_dialogs PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(pax_dialogs
  PUBLIC pax_ui pax_platform
  PRIVATE pax_warnings)
