/*
 * Shows where a paid patient collects drugs. SetPatient must come first, since FormShow reads
 * brid00_ to do two things: sum the patient's settlements into the four amount labels, and list
 * the pharmacy, window and collection number of each prescription tied to those settlements.
 * Timer1 hands its tick count to notice_tick, which shows the elapsed seconds in lb_time and
 * closes the form with Cancel after kCloseAfterSeconds. bt_Exit cancels at once.
 */
#include "medtide/forms/drug_collection_form.h"

#include <cstdio>

#include "db/query.h"
#include "medtide/forms/notice_timer.h"
#include "medtide/forms/picture_controls.h"
#include "platform/clock.h"

namespace medtide::forms {
TFrmYBJK_ShowQyxx::TFrmYBJK_ShowQyxx(hisdb* db)
    : ui::Form("TFrmYBJK_ShowQyxx"),
      lb_XM(placed_label(*this, "lb_XM", 20, 16, "姓名:")),
      lb_KH(placed_label(*this, "lb_KH", 220, 16, "卡号:")),
      lb_RQ(placed_label(*this, "lb_RQ", 420, 16, "")),
      lb_FYZE(placed_label(*this, "lb_FYZE", 20, 48, "本次费用总额:")),
      lb_ZHZF(placed_label(*this, "lb_ZHZF", 300, 48, "医保账户支付:")),
      lb_TCZF(placed_label(*this, "lb_TCZF", 20, 76, "医保统筹支付:")),
      lb_XJZF(placed_label(*this, "lb_XJZF", 300, 76, "个人现金自付:")),
      DBGrid1(add<ui::Grid>("DBGrid1")),
      lb_time(placed_label(*this, "lb_time", 20, 290, "")),
      bt_Exit(add<ui::Button>("bt_Exit")),
      Timer1(add_timer("Timer1", kNoticeTickMs, true)),
      db_(db) {
    caption = "取药信息";
    width = 560, height = 326;
    border_style = ui::BorderStyle::dialog;
    border_icons = {false, false, false};
    position = ui::Position::main_form_center;
    font.name = "宋体";
    font.size = 11;
    // All four amount labels are bold; only the personal cash label is also red.
    for (ui::Label* l : {&lb_FYZE, &lb_ZHZF, &lb_TCZF, &lb_XJZF}) l->font.bold = true;
    lb_XJZF.font.color = ui::colors::red;
    lb_time.font = {"", 12, true, ui::colors::red};
    DBGrid1.left = 20, DBGrid1.top = 108, DBGrid1.width = 520, DBGrid1.height = 168;
    DBGrid1.columns = {{"药房", 220}, {"发药窗口", 140}, {"取药号", 140}};
    bt_Exit.caption = "退出";
    bt_Exit.left = 450, bt_Exit.top = 286, bt_Exit.width = 90, bt_Exit.height = 30;
    bt_Exit.cancel_button = true;

    on_show = [this] { FormShow(); };
    bt_Exit.on_click = [this] { set_modal_result(ui::mrCancel); };
    Timer1.on_timer = [this] { Timer1Timer(); };
}

// Only stores the patient id for FormShow and fills the name and card labels; nothing is read from
// the database here.
void TFrmYBJK_ShowQyxx::SetPatient(double ABRID00, std::string_view ABRXM00,
                                   std::string_view ACARDNO) {
    brid00_ = ABRID00;
    lb_XM.caption = "姓名:" + std::string(ABRXM00);
    lb_KH.caption = "卡号:" + std::string(ACARDNO);
}

void TFrmYBJK_ShowQyxx::FormShow() {
    // lb_RQ gets the clock's date as zero-padded yyyy-mm-dd each time the form is shown, not when
    // it is built.
    const platform::DateTime today = platform::clock().now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
    lb_RQ.caption = date;

    db::Query q(db_);
    q.set_sql(
        "select count(*) as Num,sum(HJJE00)HJJE00,max(CARDNO)CARDNO ,sum(ZHZFE0)ZHZFE0,"
        "sum(GRZFE0)GRZFE0,sum(JJZFE0)JJZFE0,sum(BCBXF0)BCBXF0  from SST_JSDP_JBXX where  "
        "brid00=:lvbrid00 ");
    q.param("lvbrid00", brid00_);
    q.open();
    // With no row the amount becomes 0, so money prints "0.00" instead of reading a field of an
    // empty result.
    auto total = [&q](const char* column) { return q.eof() ? 0.0 : q.field(column).as_float(); };
    lb_FYZE.caption = "本次费用总额:" + money(total("HJJE00"));
    lb_ZHZF.caption = "医保账户支付:" + money(total("ZHZFE0"));
    lb_TCZF.caption = "医保统筹支付:" + money(total("JJZFE0"));
    lb_XJZF.caption = "个人现金自付:" + money(total("GRZFE0"));

    // Lists only prescriptions whose XTGZH0 appears among the patient's settlements, in XTGZH0
    // order; the query object is reused, so the parameter is set again.
    q.set_sql(
        "select *  from SST_YF_CFDL00 where  brid00=:lvbrid00   and XTGZH0 in (select  xtgzh0 "
        "from SST_JSDP_JBXX where  brid00=:lvbrid00) order by XTGZH0");
    q.param("lvbrid00", brid00_);
    q.open();
    // Cleared first so that showing the form again does not append to the earlier rows.
    DBGrid1.rows.clear();
    for (; !q.eof(); q.next()) {
        DBGrid1.rows.push_back({q.field("YFMC00").as_string(), q.field("QYCK00").as_string(),
                                q.field("QYLSH0").as_string()});
    }
}

// ticks_ starts at 0 and nothing here resets it; with a 100 ms tick and twenty seconds, the form
// closes on the 200th tick.
void TFrmYBJK_ShowQyxx::Timer1Timer() {
    notice_tick(*this, Timer1, ticks_, lb_time, kCloseAfterSeconds);
}

}  // namespace medtide::forms
