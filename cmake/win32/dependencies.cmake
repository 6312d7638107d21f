# The third-party parts of the 32-bit Windows build, under the names the rest
# of the tree links to, so that no target needs to know which build it is in.
#
# Sources Debian ships no MinGW build of come from Debian's own source
# packages, fetched by scripts/fetch-win32-sources.sh into PAX_WIN32_SOURCES.
# Everything is linked statically: the DLLs need nothing a hospital PC lacks
# beyond the system's own libraries (kernel32, user32, winhttp, odbc32 ...).
set(PAX_WIN32_SOURCES "${PROJECT_SOURCE_DIR}/build/debian-src" CACHE PATH
    "Debian source packages for the Windows build (scripts/fetch-win32-sources.sh)")
foreach(part pugixml/src/pugixml.cpp sqlite3/amalgamation/sqlite3.c)
  if(NOT EXISTS ${PAX_WIN32_SOURCES}/${part})
    message(FATAL_ERROR "${PAX_WIN32_SOURCES}/${part} missing: run scripts/fetch-win32-sources.sh")
  endif()
endforeach()

# The C and C++ run-times, libgcc and winpthread inside every DLL and program.
add_link_options(-static -static-libgcc -static-libstdc++)
# Windows 7 and later; every call into the Windows API names its W or A
# form. localtime_r and the other reentrant C functions of the POSIX side.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX
                        WIN32_LEAN_AND_MEAN _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# SQLite, embedded in hisdb.dll, from the amalgamation of Debian's tree.
add_library(pax_sqlite3 STATIC ${PAX_WIN32_SOURCES}/sqlite3/amalgamation/sqlite3.c)
target_include_directories(pax_sqlite3 SYSTEM PUBLIC ${PAX_WIN32_SOURCES}/sqlite3/amalgamation)
target_compile_definitions(pax_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                               SQLITE_DQS=0)
# -O1: the 8 MB amalgamation takes minutes at -O3 on a small CI machine.
target_compile_options(pax_sqlite3 PRIVATE -O1)
add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SQLITE3 PROPERTIES INTERFACE_LINK_LIBRARIES pax_sqlite3)

# pugixml, for the channels' XML.
add_library(pax_pugixml STATIC ${PAX_WIN32_SOURCES}/pugixml/src/pugixml.cpp)
target_include_directories(pax_pugixml SYSTEM PUBLIC ${PAX_WIN32_SOURCES}/pugixml/src)
add_library(pugixml::pugixml INTERFACE IMPORTED)
set_target_properties(pugixml::pugixml PROPERTIES INTERFACE_LINK_LIBRARIES pax_pugixml)
# find_package(pugixml) in the libraries' lists finds the target above.
file(WRITE ${CMAKE_BINARY_DIR}/win32-config/pugixmlConfig.cmake "# the build's own pugixml\n")
set(pugixml_DIR ${CMAKE_BINARY_DIR}/win32-config CACHE PATH "" FORCE)

# nlohmann/json is header-only: the headers of Debian's nlohmann-json3-dev,
# seen through a folder of their own (not /usr/include, whose C headers are
# the Linux ones).
set(PAX_JSON_HEADERS /usr/include/nlohmann)
if(NOT EXISTS ${PAX_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp missing: install nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/win32-include)
file(CREATE_LINK ${PAX_JSON_HEADERS} ${CMAKE_BINARY_DIR}/win32-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/win32-include
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/win32-include)

# A library the host loads: "NAME.dll", its stdcall exports under their own
# names (--kill-at) and nothing else exported, and the linker's decorated
# names written to NAME.def, which the test "NAME_stdcall_exports" compares
# with the argument bytes the host declares (EXPECTED: one "name@bytes" a line).
function(pax_win32_exports target expected)
  set(def ${CMAKE_BINARY_DIR}/bin/${target}.def)
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS "")
  # Replaces the Linux link options of the target (its version script), and
  # with them the directory's: the static run-times are named again.
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS
    -static -static-libgcc -static-libstdc++
    -Wl,--kill-at -Wl,--exclude-all-symbols -Wl,--output-def,${def})
  set_property(GLOBAL APPEND PROPERTY PAX_WIN32_EXPORT_CHECKS "${target}|${def}|${expected}")
endfunction()
