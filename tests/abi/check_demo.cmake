# Runs the demo in a fresh folder and checks that it called both exports.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${HISDESK} --db sqlite:${WORKDIR}/his.db demo
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(STATUS "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hisdesk demo exited with ${rc}")
endif()
foreach(expected "His_QroPay_Service -> result" "His_DLL_PayPublic -> result" "PReCode = ")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "demo output lacks \"${expected}\"")
  endif()
endforeach()
if(NOT EXISTS ${WORKDIR}/his.db)
  message(FATAL_ERROR "demo created no database")
endif()
