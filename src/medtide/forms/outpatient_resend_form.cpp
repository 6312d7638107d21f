/*
 * Lists self-pay outpatient settlements by date range, name prefix, identity number and sent flag,
 * then sends each listed one in its own transaction. Query fills rows_ and DBGrid1.rows together,
 * index for index, and bt_SendClick walks a copy of rows_. For each row, send checks the category
 * and sub-centre, runs SP_SF_MZSF00_YBJK00, marks the settlement sent, builds its fee list and
 * passes it through FeeListExchange: prepare, write_request, then wait_for_reply. Only an OK reply
 * commits; any failed step rolls back and stops the loop, and Query then lists again.
 */
#include "medtide/forms/outpatient_resend_form.h"

#include <cctype>
#include <cstdio>
#include <exception>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "medtide/forms/picture_controls.h"
#include "medtide/forms/ybjk_dialogs.h"
#include "platform/clock.h"
#include "ui/prompts.h"

namespace medtide::forms {
namespace {

constexpr const char* kCaption = "门诊自费病人补发送医保";

// Every edit here is 21 pixels high; only position and width vary.
ui::Edit& placed_edit(ui::Form& form, std::string name, int left, int top, int width) {
    auto& e = form.add<ui::Edit>(std::move(name));
    e.left = left, e.top = top, e.width = width, e.height = 21;
    return e;
}

template <class T>
T& placed(ui::Form& form, std::string name, std::string caption, int left, int top, int width) {
    auto& c = form.add<T>(std::move(name));
    c.caption = std::move(caption);
    c.left = left, c.top = top, c.width = width, c.height = 24;
    return c;
}

// The drop-down list style limits the choice to the loaded items.
ui::ComboBox& placed_combo(ui::Form& form, std::string name, int left, int top, int width) {
    auto& c = form.add<ui::ComboBox>(std::move(name));
    c.left = left, c.top = top, c.width = width, c.height = 21;
    c.style = ui::ComboStyle::drop_down_list;
    return c;
}

// Zero-padded yyyy-mm-dd, the form in which both date edits start.
std::string today() {
    const platform::DateTime now = platform::clock().now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
    return date;
}

// "yyyy-mm-dd" (or "yyyymmdd") as "YYYYMMDD"; empty when it is no date.
std::string day_key(std::string_view shown) {
    // Dashes are skipped wherever they stand, and any other non-digit refuses the text, so
    // "yyyy-mm-dd" and "yyyymmdd" yield the same eight digits; a one-digit month or day leaves
    // fewer than eight digits and is refused.
    std::string digits;
    for (char c : text::Trim(shown)) {
        if (c == '-') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
        digits += c;
    }
    if (digits.size() != 8) return {};
    // Only the month range 1 to 12 and the day range 1 to 31 are checked; the fixed width is what
    // lets Query compare two keys as plain strings.
    const int month = std::stoi(digits.substr(4, 2));
    const int day = std::stoi(digits.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) return {};
    return digits;
}

// The fee-list column flag of each category number.
const char* category_column(const std::string& number) {
    // The number from category_number picks the flag column; "0" or any unknown number falls
    // through to MRFS00.
    if (number == "1") return "YBFS00";
    if (number == "2") return "SYBFS0";
    if (number == "3") return "XNHFS0";
    if (number == "4") return "TLYB00";
    return "MRFS00";
}

}  // namespace

FeeListExchange::~FeeListExchange() = default;

// The checks run in this order, so a name containing both "省医保" and "市医保" gets "1", and a name
// matching none gets "0".
std::string category_number(std::string_view category) {
    const auto has = [&](std::string_view part) {
        return category.find(part) != std::string_view::npos;
    };
    if (has("省医保")) return "1";
    if (has("市医保") || has("医疗保险")) return "2";
    if (has("农合")) return "3";
    if (has("铁路")) return "4";
    return "0";
}

TfrmMZSF_YBZDRQFYFS::TfrmMZSF_YBZDRQFYFS(hisdb* db, FeeListExchange& exchange)
    : ui::Form("TfrmMZSF_YBZDRQFYFS"),
      dt_Begin(placed_edit(*this, "dt_Begin", 70, 12, 102)),
      dt_End(placed_edit(*this, "dt_End", 198, 12, 102)),
      ed_XM0000(placed_edit(*this, "ed_XM0000", 344, 12, 80)),
      ed_SFZHAO(placed_edit(*this, "ed_SFZHAO", 474, 12, 150)),
      rb_Sent(placed<ui::CheckBox>(*this, "rb_Sent", "已发送", 636, 12, 64)),
      rb_NotSent(placed<ui::CheckBox>(*this, "rb_NotSent", "未发送", 700, 12, 64)),
      bt_Query(placed<ui::Button>(*this, "bt_Query", "查询(&Q)", 770, 10, 80)),
      bt_Send(placed<ui::Button>(*this, "bt_Send", "补发送医保", 856, 10, 96)),
      cb_YBLB(placed_combo(*this, "cb_YBLB", 100, 44, 196)),
      cb_FZX(placed_combo(*this, "cb_FZX", 364, 44, 260)),
      DBGrid1(add<ui::Grid>("DBGrid1")),
      db_(db),
      exchange_(exchange) {
    caption = kCaption;
    width = 970, height = 520;
    border_style = ui::BorderStyle::dialog;
    position = ui::Position::main_form_center;
    font.name = "宋体";
    font.size = 10;
    placed_label(*this, "lb_Begin", 8, 16, "就诊日期");
    placed_label(*this, "lb_End", 178, 16, "至");
    placed_label(*this, "lb_XM", 304, 16, "姓名");
    placed_label(*this, "lb_SFZ", 430, 16, "身份证");
    placed_label(*this, "lb_YBLB", 8, 48, "发送医保类别");
    placed_label(*this, "lb_FZX", 310, 48, "分中心");
    DBGrid1.left = 8, DBGrid1.top = 78, DBGrid1.width = 944, DBGrid1.height = 400;
    DBGrid1.columns = {{"结账单号", 120},
                       {"姓名", 120},
                       {"结算日期", 160},
                       {"医保类型名称", 200},
                       {"身份证号", 200}};

    // Both dates start at today and the not-sent box starts ticked, so the first Query lists
    // today's unsent settlements.
    dt_Begin.set_text(today());
    dt_End.set_text(today());
    rb_NotSent.set_checked(true);

    bt_Query.on_click = [this] { Query(); };
    bt_Send.on_click = [this] { bt_SendClick(); };
    rb_Sent.on_click = [this] { choose_radio(rb_Sent); };
    rb_NotSent.on_click = [this] { choose_radio(rb_NotSent); };
    cb_YBLB.on_change = [this] { cb_YBLBChange(); };
    // Enter in the name or identity edit is swallowed by setting the key to 0, and runs Query
    // instead.
    for (ui::Edit* edit : {&ed_XM0000, &ed_SFZHAO}) {
        edit->on_key_press = [this](char& key) {
            if (key != '\r') return;
            key = 0;
            Query();
        };
    }
    // Runs after the handlers are attached, and also fills the sub-centre list for the first
    // category.
    load_categories();
}

void TfrmMZSF_YBZDRQFYFS::choose_radio(ui::CheckBox& chosen) {
    // A nested call returns at once, so only the outermost call sets the pair of boxes and
    // queries; the two boxes then behave as one choice.
    if (choosing_) return;
    choosing_ = true;
    chosen.set_checked(true);
    (&chosen == &rb_Sent ? rb_NotSent : rb_Sent).set_checked(false);
    choosing_ = false;
    Query();
}

// Only rows where YBZXLB equals YBLB00 are listed. An empty result leaves no category chosen and
// an empty sub-centre list.
void TfrmMZSF_YBZDRQFYFS::load_categories() {
    db::Query q(db_);
    q.set_sql(
        "select YBMC00 from IC_YBBRLB where FBBH00='3' and YBZXLB=YBLB00 order by YBZXLB");
    q.open();
    cb_YBLB.items.clear();
    for (; !q.eof(); q.next()) cb_YBLB.items.push_back(q.field("YBMC00").as_string());
    cb_YBLB.set_item_index(cb_YBLB.items.empty() ? -1 : 0);
    cb_YBLBChange();
}

void TfrmMZSF_YBZDRQFYFS::cb_YBLBChange() {
    cb_FZX.items.clear();
    // Cleared before any check, so a category with no BM_YBBRLB row leaves no sub-centre, which
    // send then refuses.
    centre_values_.clear();
    cb_FZX.set_item_index(-1);
    if (cb_YBLB.item_index() < 0) return;
    db::Query q(db_);
    q.set_sql("select YBZXLB, YBBRLB from BM_YBBRLB where BRLBMC=:lvBRLBMC");
    q.param("lvBRLBMC", cb_YBLB.text());
    q.open();
    if (q.eof()) return;
    const std::string centre = q.field("YBZXLB").as_string();
    // The centre's own row first, then its other sub-centres.
    q.set_sql(
        "select YBMC00, YBLB00, case when YBLB00=YBZXLB then 0 else 1 end as XH0000 "
        "from IC_YBBRLB where YBZXLB=:lvYBZXLB order by XH0000, YBLB00");
    q.param("lvYBZXLB", centre);
    q.open();
    for (; !q.eof(); q.next()) {
        cb_FZX.items.push_back(q.field("YBMC00").as_string());
        centre_values_.push_back(q.field("YBLB00").as_string());
    }
    // The centre's own row sorts first (XH0000 is 0), so it is the default choice.
    cb_FZX.set_item_index(cb_FZX.items.empty() ? -1 : 0);
}

bool TfrmMZSF_YBZDRQFYFS::Query() {
    const std::string begin = day_key(dt_Begin.text());
    const std::string end = day_key(dt_End.text());
    // When either edit gives no valid key, an error is shown and the current list stays as it was.
    if (begin.empty() || end.empty()) {
        ui::message_box("就诊日期不正确,请按YYYY-MM-DD输入", "提示", ui::Icon::error);
        return false;
    }
    // Fixed-width YYYYMMDD keys order as strings the same way as the dates they stand for.
    if (begin > end) {
        ui::message_box("起始日期大于截止日期！请重新选择时间", "提示", ui::Icon::error);
        return false;
    }
    const std::string identity = text::Trim(ed_SFZHAO.text());
    const std::string name = text::Trim(ed_XM0000.text());
    // The first ten characters of JZRQ00, with dashes removed, are compared with the keys, so both
    // end days are included. Only rows with FBBH00=1, a set JZRQ00 and a zero or null CXJZDH are
    // listed.
    std::string sql =
        "select A.JZDH00, A.BRID00, A.JZRQ00, B.GHH000, C.XM0000, C.XB0000, C.CSRQ00, C.YBLBMC, "
        "C.BRZJBH from SF_JZB000 A, SF_BRXXB0 B, VW_BM_BRXXB0 C where A.GHID00=B.GHID00 and "
        "A.BRID00=C.BRID00 and A.FBBH00=1 and A.JZRQ00 is not null and "
        "replace(substr(A.JZRQ00,1,10),'-','') between :lvBegin and :lvEnd and "
        "nvl(A.CXJZDH,0)=0";
    if (!identity.empty()) sql += " and C.BRZJBH=:lvBRZJBH";
    if (!name.empty()) sql += " and C.XM0000 like :lvXM0000";
    // A null SFBCFS counts as not sent.
    sql += rb_Sent.checked() ? " and A.SFBCFS=1" : " and nvl(A.SFBCFS,0)=0";
    sql += " order by A.JZDH00";
    db::Query q(db_);
    q.set_sql(sql);
    q.param("lvBegin", begin);
    q.param("lvEnd", end);
    if (!identity.empty()) q.param("lvBRZJBH", identity);
    // The trailing % turns the name into a prefix match.
    if (!name.empty()) q.param("lvXM0000", name + "%");
    q.open();
    // Both lists are cleared and refilled together, so grid row i always matches rows_[i].
    rows_.clear();
    DBGrid1.rows.clear();
    for (; !q.eof(); q.next()) {
        Row row;
        row.JZDH00 = q.field("JZDH00").as_float();
        row.BRID00 = q.field("BRID00").as_float();
        row.GHH000 = q.field("GHH000").as_string();
        row.XM0000 = q.field("XM0000").as_string();
        row.XB0000 = q.field("XB0000").as_string();
        row.CSRQ00 = q.field("CSRQ00").as_string();
        row.BRZJBH = q.field("BRZJBH").as_string();
        DBGrid1.rows.push_back({q.field("JZDH00").as_string(), row.XM0000,
                                q.field("JZRQ00").as_string(), q.field("YBLBMC").as_string(),
                                row.BRZJBH});
        rows_.push_back(std::move(row));
    }
    // -1 leaves no selection when nothing matched.
    DBGrid1.set_row(DBGrid1.rows.empty() ? -1 : 0);
    return true;
}

std::vector<std::string> TfrmMZSF_YBZDRQFYFS::listed() const {
    std::vector<std::string> out;
    // The first cell of each grid row is the settlement number as text; an empty row gives an
    // empty string.
    for (const auto& row : DBGrid1.rows) out.push_back(row.empty() ? std::string() : row[0]);
    return out;
}

void TfrmMZSF_YBZDRQFYFS::bt_SendClick() {
    // The category number is taken once, from the category's name, and used for every row.
    const std::string number = category_number(cb_YBLB.text());
    // A stopped send leaves the rest listed for the next attempt.
    const std::vector<Row> rows = rows_;
    // Sends in listed order and stops at the first failure; settlements committed before it stay
    // marked sent. The closing Query relists, so with "未发送" ticked the sent ones drop out.
    for (const Row& row : rows) {
        if (!send(row, number)) break;
    }
    Query();
}

void TfrmMZSF_YBZDRQFYFS::rollback() {
    // Errors from the rollback itself are swallowed, so the caller's own message still shows.
    try {
        db::exec(db_, "rollback");
    } catch (const std::exception&) {
        // Nothing of this send is kept either way.
    }
}

bool TfrmMZSF_YBZDRQFYFS::send(const Row& row, const std::string& number) {
    // Checked for each settlement, but the first refusal ends the loop, so the message appears
    // only once.
    if (cb_YBLB.item_index() < 0) {
        ui::message_box("请选择发送医保类别", "提示", ui::Icon::warning);
        return false;
    }
    if (cb_FZX.item_index() < 0) {
        ui::message_box("请选择分中心", "提示", ui::Icon::warning);
        return false;
    }
    FeeListRequest request;
    try {
        db::StoredProc sp(db_, "SP_SF_MZSF00_YBJK00");
        sp.in("AD_BRID00", row.BRID00);
        sp.in("AD_JFLBID", 2.0);
        sp.in("AS_GHH000", row.GHH000);
        sp.in("AS_YBMC00", cb_FZX.text());
        sp.in("AD_JZDH00", row.JZDH00);
        sp.in("as_BFSYB0", 1.0);
        sp.out("AD_ID0000", HISDB_FLOAT);
        sp.out("AS_YHMSG0", HISDB_TEXT);
        sp.out("AS_SYSMSG", HISDB_TEXT);
        // Anything thrown by the procedure, the update or fee_list lands in the catch below, which
        // rolls back.
        sp.exec();
        const std::string user_message = sp.text("AS_YHMSG0");
        if (!user_message.empty()) {
            // Whatever the procedure prepared before it refused goes too.
            rollback();
            ShowMsgBox("医保病人门诊收费接口生成失败", user_message, sp.text("AS_SYSMSG"));
            return false;
        }
        // AD_ID0000 is the key of the BM_SFCFMX_TEMP00 rows that fee_list reads.
        const double list_id = sp.number("AD_ID0000");
        db::Query q(db_);
        // The sent mark is set inside the same transaction, so a later refusal by the front end
        // undoes it as well.
        q.set_sql("update SF_JZB000 set SFBCFS=1 where JZDH00=:lvJZDH00");
        q.param("lvJZDH00", row.JZDH00);
        q.exec();
        request = fee_list(row, list_id, number);
    } catch (const std::exception& e) {
        rollback();
        ui::message_box(std::string("DLL执行过程SP_SF_MZSF00_YBJK000异常！") + e.what(), kCaption,
                        ui::Icon::error);
        return false;
    }
    // The exchange is prepared only after the database work succeeded; a non-empty result is its
    // reason for refusing.
    const std::string not_ready = exchange_.prepare();
    if (!not_ready.empty()) {
        rollback();
        ui::message_box(not_ready, kCaption, ui::Icon::error);
        return false;
    }
    try {
        exchange_.write_request(request);
    } catch (const std::exception& e) {
        rollback();
        ui::message_box(std::string("医保交换文件写入失败:") + e.what(), kCaption,
                        ui::Icon::error);
        return false;
    }
    // Any result other than OK, including a cancelled wait, rolls back without a message here.
    if (exchange_.wait_for_reply() != ui::mrOk) {
        rollback();
        return false;
    }
    // Only at this point do the procedure's work and the sent mark become permanent.
    db::exec(db_, "Commit");
    return true;
}

FeeListRequest TfrmMZSF_YBZDRQFYFS::fee_list(const Row& row, double list_id,
                                             const std::string& number) {
    FeeListRequest request;
    request.settlement = text::FloatTostr_bd(row.JZDH00);
    request.identity = row.BRZJBH;
    request.name = row.XM0000;
    // The request codes male as "0" and female as "1"; any other value is sent empty.
    request.sex = row.XB0000 == "男" ? "0" : row.XB0000 == "女" ? "1" : "";
    request.birth_date = row.CSRQ00;

    // The columns the category sends, with their defaults; the flag column
    // comes from a fixed list, never from the data.
    struct Column {
        std::string name, fallback;
    };
    std::vector<Column> columns;
    db::Query q(db_);
    // category_column returns one of five fixed names, so this SQL text never takes a value from
    // the data.
    q.set_sql(std::string("select ZDBH00, KZMRZ0 from SF_XMFSDY where ") +
              category_column(number) + "='1' order by PXXH00");
    q.open();
    for (; !q.eof(); q.next()) {
        columns.push_back({text::Trim(q.field("ZDBH00").as_string()),
                           q.field("KZMRZ0").as_string()});
    }
    q.set_sql("select * from BM_SFCFMX_TEMP00 where ID0000=:lvID0000 order by MXXH00");
    q.param("lvID0000", list_id);
    q.open();
    // Each fee row gets one value per column, in PXXH00 order. For example, columns A (default
    // "0") and B (default "") over a row where A holds " 12 " and B is absent give ["12", ""]; an
    // empty A would give "0".
    for (; !q.eof(); q.next()) {
        auto& values = request.rows.emplace_back();
        for (const Column& column : columns) {
            std::string value =
                q.has_field(column.name) ? text::Trim(q.field(column.name).as_string()) : "";
            values.push_back(value.empty() ? column.fallback : value);
        }
    }
    // The line count is the number of rows read; for example, three rows give "3".
    request.fee_lines = std::to_string(request.rows.size());
    return request;
}

}  // namespace medtide::forms
