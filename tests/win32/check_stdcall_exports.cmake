cmake_minimum_required(VERSION 3.20)
# Checks one DLL the host loads:
#   - the linker's decorated names (DEF, from --output-def) are exactly the
#     expected "name@bytes" lines (EXPECTED): the argument bytes each export
#     pops on return are those the host pushes;
#   - the DLL's export table (OBJDUMP -p) holds exactly those names,
#     undecorated, and nothing else;
#   - it imports nothing but the system's own DLLs and the companions named
#     in COMPANIONS (";"-separated, lower case).
file(STRINGS ${EXPECTED} expected REGEX "^[A-Za-z_]")
list(SORT expected)

file(STRINGS ${DEF} def_lines)
set(decorated "")
foreach(line IN LISTS def_lines)
  # "    name = name@bytes @ordinal" (with --kill-at) or "    name@bytes @ordinal"
  if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]* = )?([A-Za-z_][A-Za-z0-9_]*@[0-9]+)")
    list(APPEND decorated "${CMAKE_MATCH_2}")
  endif()
endforeach()
list(SORT decorated)
if(NOT decorated STREQUAL expected)
  message(FATAL_ERROR "decorated exports differ\n  expected: ${expected}\n  linked:   ${decorated}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${DLL}")
endif()
string(REPLACE "\n" ";" dump_lines "${dump}")
set(names "")
set(imports "")
set(in_names OFF)
foreach(line IN LISTS dump_lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names ON)
  elseif(in_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names OFF)
  endif()
  if(line MATCHES "DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports "${dll}")
  endif()
endforeach()
list(SORT names)
set(plain "")
foreach(e IN LISTS expected)
  string(REGEX REPLACE "@[0-9]+$" "" e "${e}")
  list(APPEND plain "${e}")
endforeach()
list(SORT plain)
if(NOT names STREQUAL plain)
  message(FATAL_ERROR "export table differs\n  expected: ${plain}\n  found:    ${names}")
endif()

# What every supported Windows has in its system folder.
set(system kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll
    shell32.dll ole32.dll winhttp.dll ws2_32.dll crypt32.dll odbc32.dll msvcrt.dll
    api-ms-win-crt-runtime-l1-1-0.dll)
foreach(dll IN LISTS imports)
  if(NOT dll IN_LIST system AND NOT dll IN_LIST COMPANIONS)
    message(FATAL_ERROR "${DLL} imports ${dll}, which a hospital PC does not have")
  endif()
endforeach()
message(STATUS "exports: ${plain}\nimports: ${imports}")
