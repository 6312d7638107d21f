/*
 * refhis: the reference hospital database as a C library, for a host that
 * wants to try the payment and insurance libraries before it connects them
 * to its own HIS. It installs the schema, dictionaries, database functions
 * and stored procedures the libraries expect on a connection opened with
 * hisdb (see hisdb.h).
 *
 * On SQLite the database functions and procedures are callbacks registered
 * on the connection: every new connection to a reference database needs
 * refhis_register_routines. On PostgreSQL they are created in the database
 * by refhis_install (the same objects as the scripts installed under
 * share/paxtide/reference-his/postgres), and registering does nothing.
 *
 * Use it on a test database only, never on the hospital's own.
 */
#ifndef REFHIS_H
#define REFHIS_H

#include "hisdb.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define REFHIS_API
#else
#define REFHIS_API __attribute__((visibility("default")))
#endif

/* Creates or updates the payment and insurance sides of the reference HIS,
 * seeds an empty database and registers the routines on this connection.
 * Commits. Returns HISDB_OK, HISDB_MISUSE for a null or foreign handle, or
 * HISDB_ERROR with the database's text in refhis_errmsg(). */
REFHIS_API int refhis_install(hisdb* db);

/* Registers the database functions and procedures of both sides on a new
 * connection to an existing reference database. Same returns. */
REFHIS_API int refhis_register_routines(hisdb* db);

/* Why the last failed call of this thread failed ("" after a success). */
REFHIS_API const char* refhis_errmsg(void);

#ifdef __cplusplus
}
#endif

#endif /* REFHIS_H */
