/*
 * Holds the host form that owns the queries and named stored procedures of the insurance flows.
 * CreateHostForm makes a form and points all of these at the host's database through bind.
 * HostFormScope publishes the form in FrmYBJKMain for as long as the scope lives. ExecSQLText and
 * exec_sql_or_raise each run a single statement and differ only in what happens on a database
 * error.
 */
#include "medtide/hospital/ybjk_main.h"

#include <string>

#include "ui/prompts.h"
#include "ui/renderer.h"

namespace medtide {

// Null outside a HostFormScope, so code that reads it has to check it before use.
TFrmYBJKMain* FrmYBJKMain = nullptr;

TFrmYBJKMain::TFrmYBJKMain()
    : SP_SF_DDJSJKRZ(nullptr, "SP_SF_DDJSJKRZ"),
      SP_ZY_DDJSJKRZ(nullptr, "SP_ZY_DDJSJKRZ"),
      SP_SF_DDJS_JSMX(nullptr, "SP_SF_DDJS_JSMX"),
      SP_ZY_DDJS_JSMX(nullptr, "SP_ZY_DDJS_JSMX"),
      SP_SF_DDJS_JSQR(nullptr, "SP_SF_DDJS_JSQR"),
      SP_ZY_DDJS_JSQR(nullptr, "SP_ZY_DDJS_JSQR"),
      SP_ZY_DDJS_GETQFJE(nullptr, "SP_ZY_DDJS_GETQFJE"),
      SP_ZY_DDJSJKQR(nullptr, "SP_ZY_DDJSJKQR"),
      SP_ZY_RQDSC_JKRZ(nullptr, "SP_ZY_RQDSC_JKRZ"),
      SP_ZY_RQDSC_JKQR(nullptr, "SP_ZY_RQDSC_JKQR"),
      SP_ZY_BASYFS_YBJK00(nullptr, "SP_ZY_BASYFS_YBJK00"),
      SP_ZY_BASYFS_YBJK00_JHMK(nullptr, "SP_ZY_BASYFS_YBJK00_JHMK"),
      SP_ZY_CDRGFS_YBJK00_JHMK(nullptr, "SP_ZY_CDRGFS_YBJK00_JHMK"),
      SP_ZY_XNHKSJS_JK0000(nullptr, "SP_ZY_XNHKSJS_JK0000"),
      SP_ZY_XNHKSJS_JSQR00(nullptr, "SP_ZY_XNHKSJS_JSQR00"),
      SP_ZY_YBJK00_JKFS00(nullptr, "SP_ZY_YBJK00_JKFS00"),
      SP_ZY_YBJK00_JKFSQR(nullptr, "SP_ZY_YBJK00_JKFSQR"),
      SP_SF_YBXJK0_JYZX00(nullptr, "SP_SF_YBXJK0_JYZX00"),
      SP_SF_YBXJK0_JYZXQR(nullptr, "SP_SF_YBXJK0_JYZXQR"),
      SP_ZY_BASYFS_ZLSJ00_HT(nullptr, "SP_ZY_BASYFS_ZLSJ00_HT"),
      SP_ZY_CYXJFS_YBJK00(nullptr, "SP_ZY_CYXJFS_YBJK00") {}

void TFrmYBJKMain::bind_components(hisdb* database) {
    for (db::Query* q : {&Qrycomm, &QryTemp, &QryUpdate, &qryGeneral, &QrySelect, &QyrDelete,
                         &QryCommit, &Qry01, &Qry02, &Qry03, &Qry04, &Qry05}) {
        q->set_database(database);
    }
    for (db::StoredProc* sp :
         {&SP_SF_DDJSJKRZ,           &SP_ZY_DDJSJKRZ,         &SP_SF_DDJS_JSMX,
          &SP_ZY_DDJS_JSMX,          &SP_SF_DDJS_JSQR,        &SP_ZY_DDJS_JSQR,
          &SP_ZY_DDJS_GETQFJE,       &SP_ZY_DDJSJKQR,         &SP_ZY_RQDSC_JKRZ,
          &SP_ZY_RQDSC_JKQR,         &SP_ZY_BASYFS_YBJK00,    &SP_ZY_BASYFS_YBJK00_JHMK,
          &SP_ZY_CDRGFS_YBJK00_JHMK, &SP_ZY_XNHKSJS_JK0000,   &SP_ZY_XNHKSJS_JSQR00,
          &SP_ZY_YBJK00_JKFS00,      &SP_ZY_YBJK00_JKFSQR,    &SP_SF_YBXJK0_JYZX00,
          &SP_SF_YBXJK0_JYZXQR,      &SP_ZY_BASYFS_ZLSJ00_HT, &SP_ZY_CYXJFS_YBJK00}) {
        sp->set_database(database);
    }
}

bool TFrmYBJKMain::bind(hisdb* HISDb) {
    // A stale or foreign value is recognised without being dereferenced.
    if (!hisdb_is_valid(HISDb)) {
        DBHis = nullptr;
        bind_error_ = "主程序传入的数据库句柄无效,不是可用的数据库连接";
        // The components are bound to null as well, so none of them keeps a connection from an
        // earlier bind.
        bind_components(nullptr);
        return false;
    }
    DBHis = HISDb;
    // A successful bind clears any error text left by an earlier failed one.
    bind_error_.clear();
    bind_components(DBHis);
    return true;
}

std::unique_ptr<TFrmYBJKMain> CreateHostForm(MED_HWND HNDL00, hisdb* HISDb) {
    // Every dialog of the call is modal over the host's window.
    ui::set_owner_window(HNDL00);
    auto form = std::make_unique<TFrmYBJKMain>();
    // The result of bind is not checked here. A form whose bind failed is still returned, with
    // DBHis null and bind_error_ holding the reason.
    form->bind(HISDb);
    return form;
}

HostFormScope::HostFormScope(MED_HWND HNDL00, hisdb* HISDb) : form_(CreateHostForm(HNDL00, HISDb)) {
    // The pointer is set once the form exists and cleared in the destructor body. That body runs
    // before form_ is destroyed, so the global never points at a freed form.
    FrmYBJKMain = form_.get();
}

HostFormScope::~HostFormScope() {
    FrmYBJKMain = nullptr;
}

void ExecSQLText(db::Query& AQuery, std::string_view ASQLText) {
    try {
        exec_sql_or_raise(AQuery, ASQLText);
    } catch (const db::Error& e) {
        // A database error only produces a message box, and the caller cannot tell that the
        // statement failed.
        ui::message_box(e.what());
    }
}

void exec_sql_or_raise(db::Query& AQuery, std::string_view ASQLText) {
    // Closing first drops any open result set before the statement is replaced.
    AQuery.close();
    AQuery.set_sql(std::string(ASQLText));
    AQuery.exec();
}

}  // namespace medtide
