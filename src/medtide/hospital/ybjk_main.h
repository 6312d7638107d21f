// The per-call host form of the insurance library: owns the query and
// stored-procedure components of one export call, all bound to the connection
// the host handed over. It exists from CreateHostForm to the end of the call
// and is never shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/query.h"
#include "hisdb.h"
#include "medtide.h"

namespace medtide {

class TFrmYBJKMain {
  public:
    TFrmYBJKMain();

    // Binds DBHis and every component to the host's connection. Returns false
    // and keeps the reason in bind_error when the handle is not a live
    // connection; the components are then bound to nothing, so every
    // statement fails with a database error instead of touching the handle.
    bool bind(hisdb* HISDb);
    bool bound() const { return DBHis != nullptr; }
    const std::string& bind_error() const { return bind_error_; }

    hisdb* DBHis = nullptr;

    db::Query Qrycomm, QryTemp, QryUpdate, qryGeneral, QrySelect, QyrDelete, QryCommit, Qry01,
        Qry02, Qry03, Qry04, Qry05;

    // Request log, settlement details and confirmation of the settlement
    // interface.
    db::StoredProc SP_SF_DDJSJKRZ, SP_ZY_DDJSJKRZ, SP_SF_DDJS_JSMX, SP_ZY_DDJS_JSMX,
        SP_SF_DDJS_JSQR, SP_ZY_DDJS_JSQR, SP_ZY_DDJS_GETQFJE, SP_ZY_DDJSJKQR;
    // Daily-list upload.
    db::StoredProc SP_ZY_RQDSC_JKRZ, SP_ZY_RQDSC_JKQR;
    // Front page and CDRG uploads.
    db::StoredProc SP_ZY_BASYFS_YBJK00, SP_ZY_BASYFS_YBJK00_JHMK, SP_ZY_CDRGFS_YBJK00_JHMK;
    // Cross-province NCMS settlement.
    db::StoredProc SP_ZY_XNHKSJS_JK0000, SP_ZY_XNHKSJS_JSQR00;
    // Maternity interface.
    db::StoredProc SP_ZY_YBJK00_JKFS00, SP_ZY_YBJK00_JKFSQR;
    // Declared for the hospital's schema; no flow of this library calls them.
    db::StoredProc SP_SF_YBXJK0_JYZX00, SP_SF_YBXJK0_JYZXQR, SP_ZY_BASYFS_ZLSJ00_HT,
        SP_ZY_CYXJFS_YBJK00;

  private:
    void bind_components(hisdb* database);

    std::string bind_error_;
};

// The host form of the running call; null between calls.
extern TFrmYBJKMain* FrmYBJKMain;

// Makes HNDL00 the owner of every window the library shows, creates the host
// form and binds it to HISDb. The binding may fail (see bind_error()); each
// entry point decides what that means for its call.
std::unique_ptr<TFrmYBJKMain> CreateHostForm(MED_HWND HNDL00, hisdb* HISDb);

// Keeps the host form of a call alive for one scope and frees it on every way
// out, also when a flow throws.
class HostFormScope {
  public:
    HostFormScope(MED_HWND HNDL00, hisdb* HISDb);
    ~HostFormScope();
    HostFormScope(const HostFormScope&) = delete;
    HostFormScope& operator=(const HostFormScope&) = delete;

    TFrmYBJKMain& form() { return *form_; }

  private:
    std::unique_ptr<TFrmYBJKMain> form_;
};

// Runs one statement (the flows' "COMMIT", "commit", "rollback") on the
// query's connection. A database error is shown in a plain message box with
// its text and goes no further.
void ExecSQLText(db::Query& AQuery, std::string_view ASQLText);

// The same statement, but a database error reaches the caller, for the flows
// that handle it themselves.
void exec_sql_or_raise(db::Query& AQuery, std::string_view ASQLText);

}  // namespace medtide
