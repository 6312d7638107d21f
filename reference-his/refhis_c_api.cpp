// The reference HIS behind a C interface (include/refhis.h), so that a host
// in C, or in any language that calls C, can set up a database to try the
// libraries on. Nothing thrown inside leaves through it.
#include "refhis.h"

#include <exception>
#include <string>

#include "insurance.h"
#include "reference_his.h"

namespace {

thread_local std::string last_error;

template <class Step>
int guarded(hisdb* connection, Step step) {
    last_error.clear();
    if (connection == nullptr || hisdb_is_valid(connection) == 0) {
        last_error = "no open hisdb connection";
        return HISDB_MISUSE;
    }
    try {
        step(connection);
        return HISDB_OK;
    } catch (const std::exception& e) {
        last_error = e.what();
    } catch (...) {
        last_error = "unknown failure";
    }
    return HISDB_ERROR;
}

}  // namespace

extern "C" int refhis_install(hisdb* db) {
    return guarded(db, [](hisdb* d) {
        refhis::install(d);
        refhis::install_insurance(d);
    });
}

extern "C" int refhis_register_routines(hisdb* db) {
    return guarded(db, [](hisdb* d) {
        refhis::register_routines(d);
        refhis::register_insurance_routines(d);
    });
}

extern "C" const char* refhis_errmsg(void) { return last_error.c_str(); }
