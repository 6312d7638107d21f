# Runs the demo in a fresh folder and checks that it paid and refunded through
# the platform client and showed the payment log rows; that the JKZLDMF
# barcode payment against the demo's loopback platform went through the
# polling form (one query still waiting, the next one paid) and was
# confirmed; that the VM payment went to the same loopback platform and was
# confirmed; and that the YJPAY payment in simulation mode was answered on
# the simulation form by the scripted operator and confirmed.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${HISDESK} --db sqlite:${WORKDIR}/his.db demo
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(STATUS "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hisdesk demo exited with ${rc}")
endif()
foreach(expected
        # Platform client
        "His_QroPayPublic_MZ -> result 0" "PERRMSG = \"充值成功\"" "PERRMSG = \"退款成功\""
        "Payment log (BM_ZFRZ00):" " pay    type 3 method 24" " refund type 7 method 24"
        "reply 000000 模拟支付成功" "Prepaid account of patient 100001: balance 0"
        # JKZLDMF: the platform's requests, the polling form's progress, the outcome
        "GET /Hos-faceToface/pay/ping.do -> SUCCESS"
        "POST /Hos-faceToface/pay/payFaceToFace.do -> RespCode 20000"
        "POST /Hos-faceToface/pay/orderDetail.do -> TradeResult -1 USERPAYING"
        "POST /Hos-faceToface/pay/orderDetail.do -> TradeResult 1 SUCCESS"
        "shown: form TFrmPayWaiting" "支付状态:-1->" "支付状态:1->"
        "JKZLPAY barcode payment: result 0, serial " "channel JKZLPAY method 24"
        # VM: one GET, paid at once
        "GET /qroUP/zhifu/pay -> result success" "VMPAY barcode payment: result 0, serial "
        "channel VMPAY method 24"
        # YJPAY in simulation
        "The operator's choice on the simulation form is scripted"
        "shown: form TfrmPay_virtual" "scripted operator chose 支付成功"
        "YJPAY simulated payment: result 0, serial " "channel YJPAY method 25"
        # The day's reconciliation
        "His_Tessel_JYMXDZ -> result 1"
        "FERRMSG = \"对账完成:平台明细3笔,相符1笔,金额不符1笔,平台有医院无1笔,医院有平台无1笔\""
        " 50: matched, hospital journal " " 35: amount differs, hospital journal "
        " 20: not matched, no such top-up" " 1 平台有医院无 " " 2 医院有平台无 " " 3 金额不符 "
        "Demo finished: every step succeeded.")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "demo output lacks \"${expected}\"")
  endif()
endforeach()
# Both orders of the general export were confirmed (state 1), not merely sent.
foreach(channel JKZLPAY VMPAY YJPAY)
  string(REGEX MATCH "channel ${channel} method [0-9]+ amount [0-9.]+ state\\(ZXZTBZ\\) 1\n"
         confirmed "${out}")
  if(NOT confirmed)
    message(FATAL_ERROR "the demo's ${channel} order was not confirmed")
  endif()
endforeach()
if(NOT EXISTS ${WORKDIR}/his.db)
  message(FATAL_ERROR "demo created no database")
endif()
