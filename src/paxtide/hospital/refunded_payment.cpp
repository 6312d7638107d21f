/*
 * Looks up the original payment of a refund in the payment log BM_ZFRZ00: one function copies its
 * serials and codes into the shared transaction context TJyxx, the other returns only the order's
 * channel code.
 */
#include "paxtide/hospital/refunded_payment.h"

#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

void load_refunded_payment(db::Query& general) {
    general.set_sql("select *  from bm_zfrz00 where DDLSH0=:LvTKDDH0 and BRID00=:LvBRID00");
    // The refund order number is trimmed before binding, so padding in TJyxx.TKDDH0 does not miss
    // the row; the patient id keeps it to that patient's payment.
    general.param("LvTKDDH0", text::Trim(TJyxx.TKDDH0.str()));
    general.param("LvBRID00", TJyxx.BRID00);
    general.open();
    if (!general.eof()) {
        TJyxx.OrderId_Ord = text::Trim(general.field("JYLSH0").as_string());
        TJyxx.TransactionId_Ord = text::Trim(general.field("YKTSH0").as_string());
        TJyxx.FKTM00_Ord = text::Trim(general.field("FKTM00").as_string());
        TJyxx.TK_YCZYXM = text::Trim(general.field("CZYXM0").as_string());
        TJyxx.JKLXBH_ORD = general.field("JKLXBH").as_float();
        TJyxx.ZFFS00_ORD = general.field("ZFFS00").as_float();
    }
    general.close();
}

std::string Get_ZFRZ00_ZFQDBM(db::Query& AQuery, std::string_view ADDLSH0) {
    AQuery.set_sql("select ZFFS00,ZFQDBM,ZFMXBH from BM_ZFRZ00 where DDLSH0=:LvDDLSH0");
    AQuery.param("LvDDLSH0", text::Trim(ADDLSH0));
    AQuery.open();
    const std::string vendor =
        AQuery.eof() ? std::string() : text::Trim(AQuery.field("ZFQDBM").as_string());
    AQuery.close();
    return vendor;
}

}  // namespace paxtide
