// The insurance side of the reference hospital database: the tables,
// dictionaries and database functions the insurance library reads and
// writes. It builds on the payment side (refhis::install), which must be
// installed on the connection first.
#pragma once

#include "hisdb.h"

namespace refhis {

// Creates or updates the insurance tables, adds the columns the insurance
// lookups read to the payment side's patient, account and employee tables,
// seeds a database that has no settlement dictionary yet and registers the
// insurance database functions. Commits. Throws db::Error. On PostgreSQL
// the functions are created in the database.
void install_insurance(hisdb* db);

// Registers the insurance database functions on a connection to an existing
// reference database (each new connection needs them).
void register_insurance_routines(hisdb* db);

}  // namespace refhis
