/*
 * Maps bank operation kinds to payment detail codes and copies the platform's result row BM_ZFPTCS
 * for an order onto the hospital's records. Exe_MZJDDJ_update reads every column it needs into
 * locals and closes AQuery before any update. It then runs two updates through AQryUpdate: first
 * the payment document keyed by DJH000, then the order's BM_ZFRZ00 row keyed by DDLSH0. It commits
 * nothing and leaves AQrycomm unused.
 */
#include "paxtide/channels/payclient/platform_result.h"

#include <array>
#include <exception>
#include <utility>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

std::string YHPAY_ZFMXBH(std::string_view CZLX00) {
    // This is a linear search over nine fixed pairs that needs an exact match: "1" or " 01" gives
    // an empty code.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCodes = {{
        {"01", "H"},
        {"02", "K"},
        {"03", "I"},
        {"04", "G"},
        {"05", "E"},
        {"06", "C"},
        {"07", "J"},
        {"08", "L"},
        {"09", "B"},
    }};
    for (const auto& [kind, code] : kCodes) {
        if (kind == CZLX00) return std::string(code);
    }
    // The empty code is written as it stands into both ZFMXBH columns.
    return {};
}

bool Exe_MZJDDJ_update(db::Query& AQuery, db::Query& /*AQrycomm*/, db::Query& AQryUpdate,
                       std::string_view ADDLSH0, double ADJH000, double AJKLXBH) {
    // The set-up exchange has no payment result, and it counts as success.
    if (AJKLXBH == 0) return true;
    try {
        AQuery.set_sql("select * from BM_ZFPTCS where DDLSH0=:lvDDLSH0");
        AQuery.param("lvDDLSH0", ADDLSH0);
        AQuery.open();
        // When the platform has written no row yet, that counts as success and neither table is
        // touched.
        if (AQuery.eof()) return true;
        auto column = [&](std::string_view name) {
            return text::Trim(AQuery.field(name).as_string());
        };
        // ZFFSBH is read twice, as a number for ZFFS00 and as trimmed text for the JYLXMC
        // composite.
        const double method = AQuery.field("ZFFSBH").as_float();
        const std::string method_number = column("ZFFSBH");
        const std::string method_name = column("ZFFSMC");
        const std::string platform_serial = column("PTLSH0");
        const std::string channel_serial = column("QDLSH0");
        const std::string channel_kind = column("QDLX00");
        const std::string detail_code = YHPAY_ZFMXBH(column("CZLX00"));
        const std::string date = column("CZRQ00");
        const std::string time = column("CZSJ00");
        // Notes are cut to 200 GBK bytes and the bank card text to 1000 before either is written
        // or kept.
        const std::string notes = text::gbk_cut(column("NOTES0"), 200);
        TJyxx.YHSKXX = text::gbk_cut(column("YHSKXX"), 1000);
        AQuery.close();

        // Only exactly "1" selects the inpatient table and codes. Any other value, including
        // empty, takes the outpatient ones.
        const bool inpatient = TJyxx.MZZYBZ == "1";
        const std::string kind_code = inpatient ? "21" : "00";
        const std::string kind_name = inpatient ? "入院登记充值" : "建档缴费";
        // For example, an outpatient paying by method 5 named M gets "00|建档缴费|5|M".
        const std::string kind =
            kind_code + "|" + kind_name + "|" + method_number + "|" + method_name;

        db::Query& u = AQryUpdate;
        u.set_sql(std::string(inpatient
                                  ? "update ZY_BRJFB0 set ZFFS00=:lvZFFS00,ZFFSMC=:lvZFFSMC,"
                                  : "update SF_BRJFB0 set ZFFS00=:lvZFFS00,ZFFSMC=:lvZFFSMC,") +
                  "JYLSH0=:LVJYLSH0,YKTSH0=:LvYKTSH0," + "JYLXMC=:lvJYLXMC,JGBM00=:lvJGBM00," +
                  (inpatient ? "JGMC00=:lvJGMC00,DDLSH0=:lvDDLSH0, "
                             : "JGMC00=:lvJGMC00,DDLSH0=:lvDDLSH0,") +
                  "ZFMXBH=:lvZFMXBH,SHH000=:lvSHH000 " + " where DJH000=:lvDJH000");
        u.param("lvZFFS00", method);
        u.param("lvZFFSMC", method_name);
        u.param("LVJYLSH0", platform_serial);
        u.param("LvYKTSH0", channel_serial);
        u.param("lvJYLXMC", kind);
        u.param("lvJGBM00", kind_code);
        u.param("lvJGMC00", kind_name);
        u.param("lvDDLSH0", ADDLSH0);
        u.param("lvZFMXBH", detail_code);
        u.param("lvSHH000", "YHPAY");
        u.param("lvDJH000", ADJH000);
        u.exec();

        // Marks the order's log row done with ZXZTBZ '1' and TKJYLX '00'. PTDDH0 repeats the
        // channel serial and PTGZH0 repeats the platform serial.
        u.set_sql(std::string("update BM_ZFRZ00 set ZXZTBZ='1',TKJYLX='00',") +
                  "ZFFS00=:lvZFFS00,ZFFSMC=:lvZFFSMC,DJH000=:lvDJH000," +
                  "JYLSH0=:LVJYLSH0,YKTSH0=:LvYKTSH0," + "ZYGHID=:LVZYGHID,ZYHGHH=:LvZYHGHH," +
                  "JYLXMC=:lvJYLXMC,JGBM00=:lvJGBM00," + "JGMC00=:lvJGMC00,JFRQ00=:lvJFRQ00," +
                  "JFSJ00=:lvJFSJ00,PTDDH0=:lvPTDDH0," + "ZFQD00=:lvZFQD00,PTGZH0=:lvPTGZH0," +
                  "YHJYXX=:lvYHJYXX,BZ0000=:lvBZ0000, " + "ZFMXBH=:lvZFMXBH" +
                  " where DDLSH0=:lvDDLSH0");
        u.param("lvZFFS00", method);
        u.param("lvZFFSMC", method_name);
        u.param("lvDJH000", ADJH000);
        u.param("LVJYLSH0", platform_serial);
        u.param("LvYKTSH0", channel_serial);
        // For outpatients the inpatient registration fields are written as 0 and an empty text.
        u.param("LVZYGHID", inpatient ? TJyxx.ZYGHID : 0.0);
        u.param("LvZYHGHH", inpatient ? TJyxx.ZYHGHH.str() : std::string());
        u.param("lvJYLXMC", kind);
        u.param("lvJGBM00", kind_code);
        u.param("lvJGMC00", kind_name);
        u.param("lvJFRQ00", date);
        u.param("lvJFSJ00", time);
        u.param("lvPTDDH0", channel_serial);
        u.param("lvZFQD00", channel_kind);
        u.param("lvPTGZH0", platform_serial);
        u.param("lvYHJYXX", TJyxx.YHSKXX);
        u.param("lvBZ0000", notes);
        u.param("lvZFMXBH", detail_code);
        u.param("lvDDLSH0", ADDLSH0);
        u.exec();

        // The card information is logged only after both updates have succeeded.
        WriteNonTaxLog("POS刷卡信息:" + TJyxx.YHSKXX, TJyxx.Log_Title);
        return true;
    } catch (const std::exception&) {
        AQuery.close();
        return false;
    }
}

}  // namespace paxtide
