# The sample host calls the insurance library's exports by name on a fresh
# reference database: the reserved export's fixed answer, the settlement
# interface's initial outputs and an upload's answer (the libraries
# themselves come from LIBDIR, the host folder is WORKDIR).
function(run_hisdesk expected)
  execute_process(COMMAND ${HISDESK} --lib ${LIBDIR} --db sqlite::memory: --init ${ARGN}
                  WORKING_DIRECTORY ${WORKDIR}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hisdesk ${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "hisdesk ${ARGN}: expected ${expected}, got:\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(ENV{PAXTIDE_HOST_DIR} ${WORKDIR})
run_hisdesk("His_YBJSJK_NEW -> result -1\n  out_39 = \"\"\n  out_41 = \"99\"" His_YBJSJK_NEW)
run_hisdesk("His_YBJSJK_Interface_Public -> result 0\n  ReturnDDLSH0 = \"\"\n  ReturnCode = \"failure\""
            His_YBJSJK_Interface_Public "PXTDM00=5.0"
            "AInPara=<JKLXBH>20014</JKLXBH><MZZYBZ>0</MZZYBZ>")
# The upload's flow is not in this build: its answer says so.
run_hisdesk("His_ZY_YBJK_Send -> result 0\n  PID0000 = \"\"\n  PERRMSG = \"CDRG数据上传:本版本未包含该业务流程"
            His_ZY_YBJK_Send PJKLX00=zycdrg "PZYBRXX=100001|ZY2024002|6002|0|0" PCZY000=1001)
