# hisdb.dll for 32-bit Windows: the embedded SQLite and ODBC32, the system's
# driver manager, through which the hospital's own database is reached
# (PostgreSQL among them: there is no libpq for this build).
add_library(hisdb SHARED
  backend_factory.cpp
  dialect.cpp
  handles.cpp
  hisdb_api.cpp
  hisdb_proc_api.cpp
  params.cpp
  session.cpp
  value_text.cpp
  plain_identifier.h
  odbc/odbc_backend.cpp
  odbc/odbc_connection.cpp
  odbc/odbc_diagnostics.cpp
  odbc/odbc_dialect.cpp
  odbc/odbc_procedure_call.cpp
  odbc/odbc_values.cpp
  postgres/pg_backend_unavailable.cpp
  postgres/pg_dialect.cpp
  postgres/pg_values.cpp
  sqlite/host_functions.cpp
  sqlite/oracle_functions.cpp
  sqlite/sqlite_backend.cpp
  sqlite/sqlite_dialect.cpp
)
set_target_properties(hisdb PROPERTIES OUTPUT_NAME hisdb PREFIX "")
target_compile_definitions(hisdb PRIVATE HISDB_BUILDING)
target_include_directories(hisdb
  PUBLIC ${PROJECT_SOURCE_DIR}/include
  PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(hisdb PRIVATE PkgConfig::SQLITE3 odbc32 pax_text pax_warnings)
# The ODBC headers of MinGW expect the Windows types declared before them.
set_source_files_properties(
  odbc/odbc_backend.cpp odbc/odbc_connection.cpp odbc/odbc_diagnostics.cpp
  odbc/odbc_dialect.cpp odbc/odbc_procedure_call.cpp odbc/odbc_values.cpp
  PROPERTIES COMPILE_OPTIONS "-include;windows.h")
# Only the C API (HISDB_API) leaves the DLL.
target_link_options(hisdb PRIVATE -Wl,--exclude-all-symbols)

# hisdb_cpp: the query and stored-procedure components the flows use.
add_library(hisdb_cpp STATIC query.cpp)
target_include_directories(hisdb_cpp PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(hisdb_cpp PUBLIC hisdb PRIVATE pax_text pax_warnings)
