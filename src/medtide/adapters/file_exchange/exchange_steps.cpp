/*
 * The shared steps of the request.txt exchanges, all working on TYbjk's reply state.
 * register_slots resets that state and fills the slot table; save_request writes the request;
 * wait_for_reply runs the waiting form, whose timer checks read the reply into the slots;
 * write_back stores the slot values. Slots must be registered before the wait, because the readers
 * fill only the first slot_count slots. write_back belongs after the wait.
 */
#include "medtide/adapters/file_exchange/exchange_steps.h"

#include <algorithm>

#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/ybjk_splash_form.h"
#include "medtide/hospital/message_store.h"

namespace medtide::file_exchange {

void register_slots(db::Query& AQuery, std::string_view ADDLSH0,
                    std::optional<std::string_view> AJDBM00, int ALimit) {
    TYbjk.reply_success.clear();
    TYbjk.reply_flag.clear();
    TYbjk.reply_error.clear();
    TYbjk.error_message.clear();
    // A larger limit is cut to kReplySlotCount, so the fill loop stays inside reply_slots.
    TYbjk.slot_limit = std::min(ALimit, kReplySlotCount);
    TYbjk.slot_count = 0;
    // Every slot is reset, not just the first slot_count, so no value from an earlier exchange
    // survives.
    for (ReplySlot& slot : TYbjk.reply_slots) slot = ReplySlot{};

    std::string sql =
        "select JKFSBM, JKFSMC from ZY_YBFSZX where DDLSH0=:LvDDLSH0 and FSLX00 in ('2','3')";
    // nvl makes an item without a node count as node 'Body'.
    if (AJDBM00) sql += " and nvl(JDBM00,'Body')=:LvJDBM00";
    sql += " order by MXID00";
    AQuery.close();
    AQuery.set_sql(sql);
    AQuery.param("LvDDLSH0", ADDLSH0);
    if (AJDBM00) AQuery.param("LvJDBM00", *AJDBM00);
    AQuery.open();
    // Rows beyond the limit are dropped silently.
    while (!AQuery.eof() && TYbjk.slot_count < TYbjk.slot_limit) {
        ReplySlot& slot = TYbjk.reply_slots[TYbjk.slot_count++];
        slot.JKFSBM = AQuery.field("JKFSBM").as_string();
        slot.JKFSMC = AQuery.field("JKFSMC").as_string();
        AQuery.next();
    }
    AQuery.close();
}

void save_request(std::string_view directory, const RequestList& lines) {
    exchange_folder(directory)->write(kRequestFile, request_bytes(lines));
}

ui::ModalResult wait_for_reply(std::string_view AInterfaceCode, std::string_view ADisplayName,
                               WaitingTimer ATimer) {
    // Shares polled without a login are not kept past the wait.
    struct DropShares {
        // Runs on every exit from wait_for_reply, including an exception thrown out of ShowModal.
        ~DropShares() { drop_unconnected_shares(); }
    } drop_shares;
    forms::TfrmYBJK_Splash form(reply_checks());
    form.interface_code = std::string(AInterfaceCode);
    form.display_name = std::string(ADisplayName);
    (ATimer == WaitingTimer::new_style ? form.Timer_SYJK_NEW : form.Timer_rqdsc).set_enabled(true);
    return form.ShowModal();
}

void write_back(db::Query& AQuery, std::string_view ADDLSH0,
                const std::optional<std::set<std::string>>& AOnly) {
    for (int n = 0; n < TYbjk.slot_count; ++n) {
        const ReplySlot& slot = TYbjk.reply_slots[n];
        // A slot whose reply left it empty is skipped, so the stored value of that item stays as
        // it was.
        if (slot.JKFHZ0.empty()) continue;
        if (AOnly && AOnly->count(slot.JKFSBM) == 0) continue;
        Update_ZY_YBFSZX_JKFHZ0(AQuery, ADDLSH0, slot.JKFSBM, slot.JKFHZ0);
    }
    // The flag is written on every call, even when the reply left it empty.
    Update_ZY_YBFSZX_JKFHZ0(AQuery, ADDLSH0, "reply", TYbjk.reply_flag);
}

}  // namespace medtide::file_exchange
