/*
 * Shows an order's interface messages without changing them. SetDDLSH0 runs two queries keyed by
 * the order number: one for the items sent and returned, one for the patient's insurance details.
 * It fills each grid with code, name, value sent and value returned.
 */
#include "medtide/forms/message_viewer_form.h"

#include <string>

#include "db/query.h"
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {
namespace {

// Both grids share this layout and differ only in their top, which puts each one under its own
// label.
void message_grid(ui::Grid& grid, int top) {
    grid.left = 8, grid.top = top, grid.width = 664, grid.height = 190;
    grid.columns = {{"编码", 140}, {"名称", 180}, {"发送值", 160}, {"返回值", 160}};
}

// The rows replace the grid's content; the first row is selected only when at least one came back,
// so an empty result leaves no selection.
void fill(ui::Grid& grid, hisdb* db, const std::string& sql, std::string_view order) {
    db::Query q(db);
    q.set_sql(sql);
    q.param("LvDDLSH0", order);
    q.open();
    grid.rows.clear();
    for (; !q.eof(); q.next()) {
        grid.rows.push_back({q.field("JKFSBM").as_string(), q.field("JKFSMC").as_string(),
                             q.field("JKFSZ0").as_string(), q.field("JKFHZ0").as_string()});
    }
    if (!grid.rows.empty()) grid.set_row(0);
}

}  // namespace

TFrmYBJKShowJkXX::TFrmYBJKShowJkXX(hisdb* db)
    : ui::Form("TFrmYBJKShowJkXX"),
      TabSheet1(add<ui::Panel>("TabSheet1")),
      lb_Tab(placed_label(TabSheet1, "lb_Tab", 8, 6, "多点结算")),
      lb_JKXX(placed_label(TabSheet1, "lb_JKXX", 8, 32, "接口请求值和返回值")),
      DBGrid_JKXX(TabSheet1.add<ui::Grid>("DBGrid_JKXX")),
      lb_CBXX(placed_label(TabSheet1, "lb_CBXX", 8, 256, "病人参保信息")),
      DBGrid_CBXX(TabSheet1.add<ui::Grid>("DBGrid_CBXX")),
      db_(db) {
    caption = "显示信息";
    width = 680, height = 480;
    border_style = ui::BorderStyle::sizeable;
    position = ui::Position::main_form_center;
    font.name = "宋体";
    font.size = 10;
    TabSheet1.align = ui::Align::client;
    TabSheet1.bevel = ui::Bevel::none;
    lb_Tab.font = {"", 11, true, ui::colors::blue};
    lb_JKXX.font.bold = true;
    lb_CBXX.font.bold = true;
    message_grid(DBGrid_JKXX, 54);
    message_grid(DBGrid_CBXX, 278);
}

// Items come ordered by JKBTBM and then MXID00; the insurance details come by JDBM00 and then
// MXID00.
void TFrmYBJKShowJkXX::SetDDLSH0(std::string_view ADDLSH0) {
    fill(DBGrid_JKXX, db_,
         "Select  *   from ZY_YBFSZX  where DDLSH0=:LvDDLSH0   order by JKBTBM, MXID00", ADDLSH0);
    fill(DBGrid_CBXX, db_,
         "Select  *   from ZY_YBFSJD  where DDLSH0=:LvDDLSH0   order by JDBM00, MXID00", ADDLSH0);
}

}  // namespace medtide::forms
