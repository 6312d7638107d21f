/*
 * Fills the polling form from the transaction context (TJyxx, TBrxx) and from the channel's
 * PollingQuery, commits pending work, then runs the form modally and records how it closed. The
 * query's optional serials override the context's. For a refund, the context's _Ord fields, which
 * belong to the refunded payment, replace the current order's barcode and serials.
 */
#include "paxtide/channels/polling_episode.h"

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/polling_form.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {

void wait_for_outcome(std::string_view serial, const PollingQuery& query) {
    // Decided once, because this flag picks which of the context's fields describe the order for
    // both the barcode and the serials below.
    const bool refund = is_refund();
    forms::TFrmPayWaiting form;
    form.set_Pay_JYCX_XTDM00(TJyxx.XTDM00);
    form.set_Pay_JYCX_XTCSZ0(TJyxx.XTCSZ0);
    form.set_Pay_JYCX_ZFQDBM(query.channel);
    // Empty query parts are not passed, so the form keeps its own value for them.
    if (!query.url.empty()) form.set_Pay_JYCX_UrlStr(query.url);
    if (!query.fields.empty()) form.set_Pay_JYCX_DataList(query.fields);
    if (!query.request.empty()) form.set_Pay_JYCX_DDCXStr(query.request);
    form.set_Pay_JYCX_MZZYBZ(TJyxx.MZZYBZ);
    form.set_Pay_JYCX_JFBZ00(TJyxx.JFBZ00);
    form.set_Pay_JYCX_ZFFSMC(TJyxx.ZFFSMC);
    form.set_Pay_JYCX_BZ0000(TJyxx.BZ0000);
    form.set_Pay_JYCX_TQCS00("");
    form.set_Pay_JYCX_BRXM00(TBrxx.BRXM00);
    form.set_Pay_JYCX_BRID00(text::FloatTostr_bd(TJyxx.BRID00));
    form.set_Pay_JYCX_ZYID00(text::FloatTostr_bd(TJyxx.ZYGHID));
    form.set_Pay_JYCX_JYJE00(amount_text(TJyxx.JFJE00));
    // A refund shows the stored barcode of the original payment as it stands; a payment shows the
    // current barcode, trimmed.
    form.set_Pay_JYCX_FKTM00(refund ? TJyxx.FKTM00_Ord : text::Trim(TJyxx.FKTM00.str()));
    // Order of choice: an explicit serial from the query first, then the refunded order's, then
    // the current order's. The same order applies to the channel serial below.
    form.set_Pay_JYCX_PTDDH0(query.platform_serial ? std::string(*query.platform_serial)
                             : refund              ? TJyxx.OrderId_Ord
                                                   : TJyxx.OrderId);
    form.set_Pay_JYCX_QDDDH0(query.channel_serial ? std::string(*query.channel_serial)
                             : refund             ? TJyxx.TransactionId_Ord
                                                  : TJyxx.TransactionId);
    form.set_Pay_JYCX_DDLSH0(serial);
    // What the call has written is committed (when the caller lets the
    // library commit) before the wait: another desk must not find the
    // database locked while this payer is still paying.
    commit_before_wait();
    // Any modal result other than mrOk, including closing the window, is recorded as "Cancel".
    TJyxx.FormState = form.ShowModal() == ui::mrOk ? "OK" : "Cancel";
    log_line("弹出订单查询窗体状态:" + TJyxx.FormState);
}

}  // namespace paxtide::channels
