// The C API for parameter sets and procedure calls.
#include <new>
#include <string>

#include "db/handles.h"
#include "hisdb.h"

using hisdb_core::Error;
using hisdb_core::guarded;
using hisdb_core::HandleKind;
using hisdb_core::live;
using hisdb_core::ParamValue;

namespace {

// Non-null and non-empty; the same rule serves parameter, procedure and function names.
bool valid_name(const char* name) {
    return name && *name;
}

// Shared by the parameter setters. An invalid handle or name is misuse, a false from the ParamSet
// setter is misuse too, and any exception becomes HISDB_ERROR. A parameter set has no connection,
// so no error text is recorded.
template <class Set>
int set_param(hisdb_params* handle, const char* name, Set&& set) noexcept {
    hisdb_params* p = live(handle);
    if (!p || !valid_name(name)) return HISDB_MISUSE;
    try {
        return set(p->set) ? HISDB_OK : HISDB_MISUSE;
    } catch (...) {
        return HISDB_ERROR;
    }
}

const ParamValue* find_param(const hisdb_params* handle, const char* name) {
    const hisdb_params* p = live(handle);
    // Null when the handle is not live, the name is null or the set has no such parameter; each
    // getter maps that to its own default.
    return p && name ? p->set.find(name) : nullptr;
}

const ParamValue* param_at(const hisdb_params* handle, int index) {
    const hisdb_params* p = live(handle);
    // The index is checked against both ends of items() before use, so -1 or count both give null.
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->set.items().size()) {
        return nullptr;
    }
    return &p->set.items()[static_cast<std::size_t>(index)];
}

// Counts the callbacks running on a connection for as long as one runs.
class RunningCallback {
public:
    // While the count is above zero, hisdb_close refuses this connection and trace events are
    // marked nested; the destructor lowers it when the callback's scope ends.
    explicit RunningCallback(hisdb* db) : db_(db) { ++db_->callbacks_running; }
    ~RunningCallback() { --db_->callbacks_running; }
    RunningCallback(const RunningCallback&) = delete;
    RunningCallback& operator=(const RunningCallback&) = delete;

private:
    hisdb* db_;
};

// A parameter set live for one callback only (a call given none, or the
// arguments of a database function), so that the callback can use it.
class ScratchParams {
public:
    // The embedded set is registered by its address, so C API calls given it during the callback
    // pass the live check; the destructor unregisters it, and the same pointer is refused once the
    // scope ends.
    ScratchParams() { hisdb_core::registry_add(&params_, HandleKind::params); }
    ~ScratchParams() { hisdb_core::registry_remove(&params_); }
    ScratchParams(const ScratchParams&) = delete;
    ScratchParams& operator=(const ScratchParams&) = delete;
    hisdb_params* get() { return &params_; }

private:
    hisdb_params params_;
};

// Runs a host-registered procedure inside a transaction. failure is cleared first so that a
// message left by an earlier call is not taken for this one's.
int call_registered(hisdb* db, const hisdb_core::Procedure& procedure, const char* name,
                    hisdb_params* params) {
    db->session->ensure_transaction();
    params->set.failure.clear();
    int status;
    {
        RunningCallback running(db);
        status = procedure.fn(db, params, procedure.user);
    }
    if (status == HISDB_OK) {
        db->errmsg.clear();  // failures the procedure handled itself are not the caller's
        return HISDB_OK;
    }
    // The procedure's own text, else that of the statement it stopped at.
    std::string message = params->set.failure;
    if (message.empty()) message = db->errmsg;
    // Last resort when neither the procedure nor a statement left any text, e.g. "procedure audit
    // failed".
    if (message.empty()) message = "procedure " + std::string(name) + " failed";
    // Only statuses the API defines pass through; any other number a callback returns, such as 42,
    // becomes HISDB_ERROR.
    const bool known = status == HISDB_ERROR || status == HISDB_MISUSE || status == HISDB_NOTFOUND;
    throw Error(known ? status : HISDB_ERROR, message);
}

// The host function behind a registered database function: the C callback
// with its arguments in a parameter set, its failure as an exception.
hisdb_core::HostFunction host_function(hisdb* db, std::string name, hisdb_function_fn fn,
                                       void* user) {
    // name is moved into the closure because the backend keeps and calls it after this function
    // returns.
    return [db, name = std::move(name), fn, user](hisdb_core::ParamSet& args) {
        ScratchParams scratch;
        hisdb_params* p = scratch.get();
        // The arguments move into a registered scratch set so the callback reads and writes them
        // through the C API, then move back below.
        p->set = std::move(args);
        int status;
        {
            RunningCallback running(db);
            status = fn(db, p, user);
        }
        // Moved back before the status is checked, so args holds whatever the callback left
        // whether it succeeded or not.
        args = std::move(p->set);
        if (status == HISDB_OK) return;
        std::string message = args.failure;
        if (message.empty()) message = db->errmsg;  // the statement it stopped at
        if (message.empty()) message = "function " + name + " failed";
        // Unlike a procedure's, any non-OK status of a function becomes HISDB_ERROR.
        throw Error(HISDB_ERROR, message);
    };
}

}  // namespace

extern "C" {

hisdb_params* hisdb_params_new(void) {
    // nothrow new turns out of memory into null instead of an exception crossing the C boundary;
    // if registration throws, the set is freed rather than returned unregistered.
    auto* p = new (std::nothrow) hisdb_params;
    if (!p) return nullptr;
    try {
        hisdb_core::registry_add(p, HandleKind::params);
    } catch (...) {
        delete p;
        return nullptr;
    }
    return p;
}

void hisdb_params_free(hisdb_params* handle) {
    hisdb_params* p = live(handle);
    // An unknown or already freed pointer is ignored.
    if (!p) return;
    hisdb_core::registry_remove(p);
    delete p;
}

int hisdb_params_set_text(hisdb_params* p, const char* name, int direction, const char* utf8) {
    return set_param(p, name, [&](hisdb_core::ParamSet& s) {
        // A null text stores a NULL that keeps the text type.
        return utf8 ? s.set_text(name, direction, utf8) : s.set_null(name, direction, HISDB_TEXT);
    });
}

int hisdb_params_set_double(hisdb_params* p, const char* name, int direction, double value) {
    return set_param(p, name,
                     [&](hisdb_core::ParamSet& s) { return s.set_double(name, direction, value); });
}

int hisdb_params_set_int64(hisdb_params* p, const char* name, int direction, int64_t value) {
    return set_param(p, name,
                     [&](hisdb_core::ParamSet& s) { return s.set_int64(name, direction, value); });
}

int hisdb_params_declare(hisdb_params* p, const char* name, int direction, int type) {
    // Only the three value types may be declared; any other type is misuse before the set is
    // touched.
    if (type != HISDB_INTEGER && type != HISDB_FLOAT && type != HISDB_TEXT) return HISDB_MISUSE;
    return set_param(p, name,
                     [&](hisdb_core::ParamSet& s) { return s.set_null(name, direction, type); });
}

int hisdb_params_count(const hisdb_params* handle) {
    const hisdb_params* p = live(handle);
    return p ? static_cast<int>(p->set.items().size()) : 0;
}

const char* hisdb_params_name(const hisdb_params* p, int index) {
    const ParamValue* v = param_at(p, index);
    return v ? v->name.c_str() : "";
}

int hisdb_params_direction(const hisdb_params* p, int index) {
    const ParamValue* v = param_at(p, index);
    return v ? v->direction : -1;
}

int hisdb_params_type(const hisdb_params* p, const char* name) {
    const ParamValue* v = find_param(p, name);
    return v ? v->type : -1;
}

int hisdb_params_is_null(const hisdb_params* p, const char* name) {
    const ParamValue* v = find_param(p, name);
    // A missing parameter also answers 1, so 1 covers both absent and NULL.
    return !v || v->null ? 1 : 0;
}

const char* hisdb_params_text(const hisdb_params* p, const char* name) {
    const ParamValue* v = find_param(p, name);
    return v ? v->text.c_str() : "";
}

double hisdb_params_double(const hisdb_params* p, const char* name) {
    const ParamValue* v = find_param(p, name);
    return v ? v->number : 0;
}

int hisdb_register_procedure(hisdb* handle, const char* name, hisdb_procedure_fn fn, void* user) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    return guarded(db, [&] {
        if (!valid_name(name)) throw Error(HISDB_MISUSE, "no procedure name");
        db->session->register_procedure(name, {fn, user});
        return HISDB_OK;
    });
}

int hisdb_register_function(hisdb* handle, const char* name, int nargs, hisdb_function_fn fn,
                            void* user) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    return guarded(db, [&] {
        if (!valid_name(name)) throw Error(HISDB_MISUSE, "no function name");
        if (!fn) throw Error(HISDB_MISUSE, "no function");
        // Accepts -1 through 127; the backend gives -1 its meaning.
        if (nargs < -1 || nargs > 127) throw Error(HISDB_MISUSE, "invalid number of arguments");
        // host_function wraps the C callback into a C++ function over a ParamSet that throws on
        // failure, the form the backend takes.
        db->session->backend().register_function(name, nargs, host_function(db, name, fn, user));
        return HISDB_OK;
    });
}

void hisdb_params_fail(hisdb_params* handle, const char* message) {
    hisdb_params* p = live(handle);
    if (!p) return;
    try {
        // Kept for call_registered and host_function, which prefer it to the connection's error
        // text; a null message clears it, and a failed copy empties it rather than leave an older
        // text.
        p->set.failure = message ? message : "";
    } catch (...) {
        p->set.failure.clear();
    }
}

int hisdb_call(hisdb* handle, const char* procedure, hisdb_params* params) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    return guarded(db, [&] {
        if (!valid_name(procedure)) throw Error(HISDB_MISUSE, "no procedure name");
        // Checked inside guarded so the reason lands in the connection's error text.
        if (params && !live(params)) throw Error(HISDB_MISUSE, "invalid parameter set");
        // Always built, but used only when the caller passes no set, so the procedure always
        // receives a live handle.
        ScratchParams scratch;
        hisdb_params* p = params ? params : scratch.get();
        if (db->session->tracing()) {
            db->session->trace(HISDB_TRACE_PROCEDURE, procedure, &p->set);
        }
        int status = HISDB_OK;
        if (const hisdb_core::Procedure* found = db->session->find_procedure(procedure)) {
            // Copied because the procedure may re-register its name while it runs, replacing what
            // found points at.
            const hisdb_core::Procedure registered = *found;  // it may re-register itself
            status = call_registered(db, registered, procedure, p);
        } else {
            hisdb_core::Backend& backend = db->session->backend();
            // With no host procedure of that name, the backend's own procedures are the only other
            // place it can be.
            if (!backend.has_procedures()) {
                throw Error(HISDB_NOTFOUND, "procedure " + std::string(procedure) + " not found");
            }
            db->session->ensure_transaction();
            backend.call_procedure(procedure, p->set);
        }
        if (status == HISDB_OK && db->session->tracing()) {
            db->session->trace(HISDB_TRACE_RETURN, procedure, &p->set);
        }
        return status;
    });
}

int hisdb_set_trace(hisdb* handle, hisdb_trace_fn fn, void* ctx) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    // A null fn turns tracing off without clearing the error text.
    if (!fn) {
        db->session->set_trace(nullptr);
        return HISDB_OK;
    }
    return guarded(db, [&] {
        db->session->set_trace(
            [db, fn, ctx](int kind, const std::string& text, const hisdb_core::ParamSet* values) {
                // Events raised while a host callback runs on this connection are flagged nested.
                if (db->callbacks_running > 0) kind |= HISDB_TRACE_NESTED;
                if (!values) {
                    fn(ctx, text.c_str(), kind, nullptr);
                    return;
                }
                // A live handle, so that the callback reads the values through the C API.
                ScratchParams scratch;
                // The values are copied into a scratch set registered only for this call, so the
                // pointer the callback receives is refused once it returns.
                scratch.get()->set = *values;
                fn(ctx, text.c_str(), kind, scratch.get());
            });
        return HISDB_OK;
    });
}

}  // extern "C"
