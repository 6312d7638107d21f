# Fake vendor libraries: real shared libraries under the vendors' file names,
# scripted from the tests (fake_script.h). Each fake adds itself to the
# umbrella target fake_vendors.
add_custom_target(fake_vendors)
file(GLOB FAKE_VENDOR_CMAKE CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fake_*.cmake)
foreach(f IN LISTS FAKE_VENDOR_CMAKE)
  include(${f})
endforeach()
