# Runs the demo in a fresh folder and checks that it paid, refunded, showed the
# payment log rows and called the vendor dispatcher.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${HISDESK} --db sqlite:${WORKDIR}/his.db demo
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(STATUS "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hisdesk demo exited with ${rc}")
endif()
foreach(expected "His_QroPayPublic_MZ -> result 0" "PERRMSG = \"充值成功\""
                 "PERRMSG = \"退款成功\"" "Payment log (BM_ZFRZ00):" " pay    type 3 method 24"
                 " refund type 7 method 24" "reply 000000 模拟支付成功"
                 "Prepaid account of patient 100001: balance 0" "His_DLL_PayPublic -> result"
                 "PReCode = ")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "demo output lacks \"${expected}\"")
  endif()
endforeach()
if(NOT EXISTS ${WORKDIR}/his.db)
  message(FATAL_ERROR "demo created no database")
endif()
