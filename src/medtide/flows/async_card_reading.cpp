// The asynchronous card reading (interface 20005): the call prepares what the
// reading needs on its own thread, starts the card-reading worker and
// returns at once; the worker tells the host's form when the card has been
// read (card_reading_worker.h).
#include <string>

#include "common/gbk.h"
#include "medtide/adapters/sic/card_reading_request.h"
#include "medtide/adapters/sic/card_reading_worker.h"
#include "medtide/adapters/sic/sic_client.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/insurance_parameters.h"
#include "medtide/context/key_text.h"
#include "medtide/context/ybjk_log.h"
#include "medtide/flows/entry_points.h"

namespace medtide::flows {
namespace {

namespace sic = adapters::sic;

constexpr std::size_t kMessageWidth = 255;
// The status a reading has at hand-over: it has not answered yet. The
// outcome arrives with the worker's message.
constexpr int32_t kReadingStarted = -1;
constexpr int32_t kReadingNotStarted = -2;

void log(const std::string& line) {
    if (TJkxx.Log_Open == "Y") WriteYBJKLog(line, TJkxx.Log_Title, "Y");
}

}  // namespace

int32_t async_card_reading(const SettlementCall& call) {
    HostFormScope host(call.HNDL00, call.HISDb);
    TFrmYBJKMain& form = host.form();
    if (!form.bound()) {
        call.ReturnErrMsg.write(
            text::gbk_cut("数据库链接异常:" + form.bind_error(), kMessageWidth));
        return 0;
    }
    prepare_settlement_context(form, call);
    TJkxx.JKLXMC = "多点结算异步读卡";
    TBrxx.FBBH00 = static_cast<int32_t>(read_whole_number_key(call.AInPara, "FBBH00"));
    Set_DDJSJK_Param(form.Qrycomm, kDdjsDictionary);
    // Only the insured read their card ahead of the settlement.
    if (TBrxx.FBBH00 != 3) return 0;

    sic::CardReadingStart start;
    start.request = sic::card_reading_request(form.Qrycomm);
    start.folder = sic::sic_folder();
    start.window = static_cast<std::uintptr_t>(TJkxx.MainFormHandle);
    start.log = YbjkLogSnapshot(TJkxx.Log_Title, TJkxx.Log_Open == "Y");
    log("多点结算.异步读卡.独立进程.开始");

    int32_t status = kReadingStarted;
    std::string message;
    std::string why;
    if (!sic::TYHDDJSDK_Thead_dll::Start(std::move(start), why)) {
        if (why == sic::kReadingInProgress) {
            message = why;
        } else {
            message = "开启独立读卡进程异常:" + why;
            status = kReadingNotStarted;
        }
        call.ReturnErrMsg.write(text::gbk_cut(message, kMessageWidth));
    }
    log("多点结算.异步读卡.独立进程.结果:状态:" + std::to_string(status) + " 错误信息:" + message);
    log("多点结算.异步读卡.独立进程.结束");
    return message.empty() ? status : 0;
}

}  // namespace medtide::flows
