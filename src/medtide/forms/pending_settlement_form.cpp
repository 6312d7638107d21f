/*
 * Shows a patient's prescriptions waiting for settlement in SST_JSDP_JBXX. FormShow fills the
 * header from TBrxx and TYgxx. It then runs one aggregate query for the count, the amount sum and
 * one card number of the rows whose brid00 is TJkxx.BRID00, and lists those rows in XTGZH0 order
 * in the grid. The confirm picture copies the count and the sum into RNewYB and closes with OK.
 */
#include "medtide/forms/pending_settlement_form.h"

#include <cstdio>

#include "common/number_text.h"
#include "db/query.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/notice_timer.h"
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {
TFrmYBJK_SHOWJSXX::TFrmYBJK_SHOWJSXX(hisdb* db)
    : ui::Form("TFrmYBJK_SHOWJSXX"),
      Image_Back(background_picture(*this, "Image_Back", "pay_background")),
      lb_XM(placed_label(*this, "lb_XM", 24, 44, "姓名:")),
      lb_GHKS(placed_label(*this, "lb_GHKS", 300, 44, "挂号科室:")),
      lb_KDYS(placed_label(*this, "lb_KDYS", 24, 74, "开单医生:")),
      lb_CZY(placed_label(*this, "lb_CZY", 300, 74, "操 作 员:")),
      lb_KH(placed_label(*this, "lb_KH", 24, 104, "卡号:")),
      lb_CFS(placed_label(*this, "lb_CFS", 300, 104, "处方")),
      lb_HJJE(placed_label(*this, "lb_HJJE", 440, 104, "元")),
      lb_JSLX(placed_label(*this, "lb_JSLX", 24, 12, "")),
      DBGrid1(add<ui::Grid>("DBGrid1")),
      Image_OK(picture_button(*this, "Image_OK", "button_confirm", 170, 330, 110, 36, "确认结算")),
      Image_Close(picture_button(*this, "Image_Close", "button_plain", 320, 330, 110, 36, "取消")),
      db_(db) {
    picture_form_frame(*this, "待结算信息", 600, 384);
    lb_JSLX.font = {"", 13, true, ui::colors::red};
    for (ui::Label* l : {&lb_XM, &lb_GHKS, &lb_KDYS, &lb_CZY, &lb_KH, &lb_CFS, &lb_HJJE}) {
        l->font.bold = true;
    }
    lb_HJJE.font.color = ui::colors::red;
    DBGrid1.left = 24, DBGrid1.top = 136, DBGrid1.width = 552, DBGrid1.height = 178;
    DBGrid1.columns = {
        {"挂号科室", 110}, {"就诊医生", 90}, {"病种名称", 170}, {"处方数", 70}, {"处方金额", 90}};

    on_show = [this] { FormShow(); };
    Image_OK.on_click = [this] { Image_OKClick(); };
    Image_Close.on_click = [this] { set_modal_result(ui::mrCancel); };
}

void TFrmYBJK_SHOWJSXX::SetCardType(std::string_view ACardType) {
    // An empty card type clears the line. Any settlement_type other than "1" shows self-pay
    // whatever the card. With "1", card type "01" shows the social-security card, and any other
    // value, such as "02", shows the electronic voucher.
    if (ACardType.empty()) {
        lb_JSLX.caption.clear();
    } else if (RNewYB.settlement_type != "1") {
        lb_JSLX.caption = "结算认证类型:[自费结算]";
    } else if (ACardType == "01") {
        lb_JSLX.caption = "结算认证类型:[医保.社保卡]";
    } else {
        lb_JSLX.caption = "结算认证类型:[医保.电子凭证]";
    }
}

void TFrmYBJK_SHOWJSXX::FormShow() {
    // The ordering doctor is shown as the operator, who issues the
    // settlement at the desk; hosts read the form that way.
    lb_XM.caption = "姓名:" + TBrxx.BRXM00;
    lb_GHKS.caption = "挂号科室:" + TYgxx.BMMC00;
    lb_KDYS.caption = "开单医生:" + TYgxx.ZWXM00;
    lb_CZY.caption = "操 作 员:" + TYgxx.ZWXM00;

    db::Query q(db_);
    q.set_sql(
        "select count(*) as Num,sum(HJJE00)HJJE00,max(CARDNO)CARDNO from SST_JSDP_JBXX where  "
        "brid00=:lvbrid00 ");
    q.param("lvbrid00", TJkxx.BRID00);
    q.open();
    // When no row comes back, the three values fall back to 0, 0 and an empty card number.
    count_ = q.eof() ? 0 : q.field("Num").as_float();
    amount_ = q.eof() ? 0 : q.field("HJJE00").as_float();
    // max(CARDNO) keeps a single card number when the rows carry several.
    const std::string card = q.eof() ? std::string() : q.field("CARDNO").as_string();
    lb_CFS.caption = "处方" + text::FloatTostr_bd(count_);
    lb_HJJE.caption = money(amount_) + "元";
    lb_KH.caption = "卡号:" + card;

    // Reuses the same query. set_sql replaces the aggregate text, so the parameter has to be bound
    // again.
    q.set_sql("select *  from SST_JSDP_JBXX where  brid00=:lvbrid00  order by XTGZH0");
    q.param("lvbrid00", TJkxx.BRID00);
    q.open();
    // Cleared first so that showing the form again does not add the rows twice.
    DBGrid1.rows.clear();
    for (; !q.eof(); q.next()) {
        DBGrid1.rows.push_back({q.field("GHKSMC").as_string(), q.field("YSXM00").as_string(),
                                q.field("BQMC00").as_string(), q.field("CFXMS0").as_string(),
                                q.field("HJJE00").as_string()});
    }
    if (!DBGrid1.rows.empty()) DBGrid1.set_row(0);
}

void TFrmYBJK_SHOWJSXX::Image_OKClick() {
    // These are the values of the last FormShow; before any show both are 0.
    RNewYB.count = count_;
    RNewYB.total = amount_;
    set_modal_result(ui::mrOk);
}

}  // namespace medtide::forms
