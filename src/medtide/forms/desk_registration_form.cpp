/*
 * A registration dialog that shows an insured person's details and registers them through a stored
 * procedure. SetDDLSH0 fills the edits from the rows stored under a serial, turning the sex code
 * into its shown text and deriving the age from the birth date. The OK button sends the edits,
 * with the sex turned back into its code, to SP_SST_MZ_DAXXDJ_YKT. On success it keeps the
 * procedure's P_BYCC00 output and closes with mrOk; on any failure it shows the reason and stays
 * open.
 */
#include "medtide/forms/desk_registration_form.h"

#include <utility>

#include "db/query.h"
#include "medtide/context/insurance_parameters.h"
#include "medtide/forms/picture_controls.h"
#include "platform/clock.h"
#include "ui/prompts.h"

namespace medtide::forms {
namespace {

// True only for a non-empty run of ASCII digits, so to_int below never sees other characters.
bool digits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return !s.empty();
}

int to_int(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

// Maps the shown sex back to its code; any other text, including a code left unconverted, sends an
// empty value.
std::string registration_sex(std::string_view shown) {
    if (shown == "男") return "1";
    if (shown == "女") return "2";
    return "";
}

// Accepts "YYYY-MM-DD" (longer text is allowed, only the first ten characters are read) or the
// eight-digit "YYYYMMDD"; any other shape leaves y, m and d empty, so the digit check answers "".
std::string age_in_years(std::string_view birth_date) {
    std::string_view y, m, d;
    if (birth_date.size() >= 10 && birth_date[4] == '-' && birth_date[7] == '-') {
        y = birth_date.substr(0, 4), m = birth_date.substr(5, 2), d = birth_date.substr(8, 2);
    } else if (birth_date.size() == 8) {
        y = birth_date.substr(0, 4), m = birth_date.substr(4, 2), d = birth_date.substr(6, 2);
    }
    if (!digits(y) || !digits(m) || !digits(d)) return "";
    const platform::DateTime today = platform::clock().now();
    const int year = to_int(y), month = to_int(m), day = to_int(d);
    // The day is checked only against 31, not against the length of its month.
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    int age = today.year - year;
    // The birthday has not come yet this year: with a birth of month 5 day 20 and today month 5
    // day 19, the year difference drops by one.
    if (today.month < month || (today.month == month && today.day < day)) --age;
    // A birth date in the future gives an empty age rather than a negative one.
    return age < 0 ? "" : std::to_string(age);
}

TFrm_DDJS_BuyCard::TFrm_DDJS_BuyCard(hisdb* db)
    : ui::Form("TFrm_DDJS_BuyCard"),
      ed_XMING0(add<ui::Edit>("ed_XMING0")),
      ed_XBIE00(add<ui::Edit>("ed_XBIE00")),
      ed_CSRQ00(add<ui::Edit>("ed_CSRQ00")),
      ed_BRNL00(add<ui::Edit>("ed_BRNL00")),
      ed_SFZHAO(add<ui::Edit>("ed_SFZHAO")),
      ed_CARDNO(add<ui::Edit>("ed_CARDNO")),
      ed_ID0000(add<ui::Edit>("ed_ID0000")),
      ed_FZXMC0(add<ui::Edit>("ed_FZXMC0")),
      ed_DWMC00(add<ui::Edit>("ed_DWMC00")),
      ed_GZZTMC(add<ui::Edit>("ed_GZZTMC")),
      ed_GRZHYE(add<ui::Edit>("ed_GRZHYE")),
      ed_SFJZFP(add<ui::Edit>("ed_SFJZFP")),
      ed_LXDH00(add<ui::Edit>("ed_LXDH00")),
      ed_ADDRESS(add<ui::Edit>("ed_ADDRESS")),
      bt_OK(add<ui::Button>("bt_OK")),
      bt_Cancel(add<ui::Button>("bt_Cancel")),
      db_(db) {
    caption = "诊间建档";
    width = 560, height = 330;
    border_style = ui::BorderStyle::dialog;
    border_icons = {true, false, false};
    position = ui::Position::main_form_center;
    font.name = "宋体";
    font.size = 10;
    const std::pair<ui::Edit*, const char*> fields[] = {
        {&ed_XMING0, "姓名"},     {&ed_XBIE00, "性别"},     {&ed_CSRQ00, "出生日期"},
        {&ed_BRNL00, "年龄"},     {&ed_SFZHAO, "身份证号"}, {&ed_CARDNO, "卡号"},
        {&ed_ID0000, "个人编号"}, {&ed_FZXMC0, "分中心"},   {&ed_DWMC00, "工作单位"},
        {&ed_GZZTMC, "人员类别"}, {&ed_GRZHYE, "账户余额"}, {&ed_SFJZFP, "精准扶贫"},
        {&ed_LXDH00, "联系电话"}, {&ed_ADDRESS, "住址"}};
    int i = 0;
    for (const auto& [edit, label] : fields) {
        // Two columns of seven rows: field i sits in column i % 2 and row i / 2. The last field (i
        // = 13) lands at left 286, top 16 + 6 * 36 = 232, above the buttons at 280.
        const int left = i % 2 == 0 ? 16 : 286;
        const int top = 16 + (i / 2) * 36;
        placed_label(*this, "", left, top + 4, label);
        edit->left = left + 78, edit->top = top, edit->width = 176, edit->height = 24;
        ++i;
    }
    bt_OK.caption = "确定";
    bt_OK.left = 170, bt_OK.top = 280, bt_OK.width = 90, bt_OK.height = 30;
    bt_Cancel.caption = "取消";
    bt_Cancel.left = 300, bt_Cancel.top = 280, bt_Cancel.width = 90, bt_Cancel.height = 30;
    // Cancel closes the dialog through its modal result, with no handler of its own.
    bt_Cancel.modal_result = ui::mrCancel;
    bt_Cancel.cancel_button = true;

    bt_OK.on_click = [this] { bt_OKClick(); };
}

void TFrm_DDJS_BuyCard::SetDDLSH0(std::string_view ADDLSH0) {
    const std::pair<const char*, ui::Edit*> items[] = {
        {"xming0", &ed_XMING0},  {"xbie00", &ed_XBIE00}, {"csrq00", &ed_CSRQ00},
        {"sfzhao", &ed_SFZHAO},  {"cardno", &ed_CARDNO}, {"id0000", &ed_ID0000},
        {"fzxmc0", &ed_FZXMC0},  {"dwmc00", &ed_DWMC00}, {"gzztmc", &ed_GZZTMC},
        {"grzhye", &ed_GRZHYE},  {"sfjzfp", &ed_SFJZFP}, {"telephone", &ed_LXDH00},
        {"address", &ed_ADDRESS}};
    db::Query q(db_);
    q.set_sql("select * from SF_YBFSZX  where ddlsh0 =:lvddlsh0  ");
    q.param("lvddlsh0", ADDLSH0);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::string code = q.field("JKFSBM").as_string();
        std::string value = q.field("JKFHZ0").as_string();
        // The answered value wins; the sent value is the fallback when no answer was stored.
        if (value.empty()) value = q.field("JKFSZ0").as_string();
        // Codes match the lower-case names exactly; several rows with one code leave the last
        // row's value. The age edit is never filled from a row.
        for (const auto& [name, edit] : items) {
            if (code == name) edit->set_text(value);
        }
    }
    if (ed_XBIE00.text() == "1") {
        ed_XBIE00.set_text("男");
    } else if (ed_XBIE00.text() == "2") {
        ed_XBIE00.set_text("女");
    }
    // An unreadable birth date clears the age.
    ed_BRNL00.set_text(age_in_years(ed_CSRQ00.text()));
}

void TFrm_DDJS_BuyCard::refuse(const std::string& reason) {
    ui::message_box("诊间建档失败,错误原因:" + reason, "建档提示", ui::Icon::error);
}

void TFrm_DDJS_BuyCard::bt_OKClick() {
    try {
        db::Query lookup(db_);
        const std::string terminal = Get_SF_SF_TYZD00(lookup, "多点结算接口参数", "DDJSZDBH");
        db::StoredProc sp(db_, "SP_SST_MZ_DAXXDJ_YKT");
        sp.in("P_ZDBH00", terminal);
        // The "DD|" prefix goes before fzxbh0_, which this file never sets.
        sp.in("P_FZXBH0", "DD|" + fzxbh0_);
        sp.in("P_CARDNO", ed_CARDNO.text());
        sp.in("P_ID0000", ed_ID0000.text());
        sp.in("P_SFZHAO", ed_SFZHAO.text());
        sp.in("P_XMING0", ed_XMING0.text());
        sp.in("P_XBIE00", registration_sex(ed_XBIE00.text()));
        sp.in("P_BRNL00", ed_BRNL00.text());
        sp.in("P_RYLB00", ed_GZZTMC.text());
        sp.in("P_CSRQ00", ed_CSRQ00.text());
        sp.in("P_FZXMC0", ed_FZXMC0.text());
        sp.in("P_GZDWMC", ed_DWMC00.text());
        sp.in("P_GRZHYE", ed_GRZHYE.text());
        sp.in("P_LXDH00", ed_LXDH00.text());
        sp.in("P_BYRC00", "");
        sp.out("P_ERRMSG", HISDB_TEXT);
        sp.out("P_BYCC00", HISDB_TEXT);
        sp.exec();
        const std::string error = sp.text("P_ERRMSG");
        // A non-empty error leaves the dialog open, so the user can correct the fields and try
        // again.
        if (!error.empty()) {
            refuse(error);
            return;
        }
        // The procedure's second output is kept only on success, just before the dialog closes
        // with mrOk.
        registered_ = sp.text("P_BYCC00");
        set_modal_result(ui::mrOk);
    } catch (const std::exception& e) {
        refuse(e.what());
    }
}

}  // namespace medtide::forms
