/*
 * A tiny hospital host in C, built against the installed package (through
 * find_package and through pkg-config) to show that its headers, libraries
 * and companions are all there and find one another.
 *
 * It sets up the reference HIS on an in-memory SQLite database and takes
 * one outpatient payment: patient 100001 pays 12.50 by WeChat through the
 * platform client's export, with WeChat in the hospital's list of simulated
 * outpatient methods, so no outside platform is asked. It then checks what
 * the hospital sees: result 0, the top-up confirmed, the order's row in the
 * payment log with the simulated reply, and the amount on the patient's
 * prepaid account. Exit status 0 when every check held; one line per
 * failed check otherwise.
 */
#include <hisdb.h>
#include <paxtide.h>
#include <refhis.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CAPACITY 255

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        ++failures;
        printf("FAILED: %s\n", what);
    }
}

/* A counted text in: a length byte, then the bytes. */
typedef struct {
    unsigned char bytes[CAPACITY + 1];
} Counted;

static const unsigned char* counted(Counted* c, const char* text) {
    const size_t n = strlen(text);
    c->bytes[0] = (unsigned char)n;
    memcpy(c->bytes + 1, text, n);
    return c->bytes;
}

/* The text of a counted output, NUL-terminated in place of its length. */
static const char* text_of(unsigned char* out) {
    const unsigned char n = out[0];
    memmove(out, out + 1, n);
    out[n] = '\0';
    return (const char*)out;
}

/* The first column of the first row of a query with one :ID parameter, or
 * "" when there is none. */
static const char* first_value(hisdb* db, const char* sql, const char* id, char* value,
                               size_t size) {
    hisdb_stmt* st = NULL;
    value[0] = '\0';
    if (hisdb_prepare(db, sql, &st) != HISDB_OK) {
        printf("cannot prepare \"%s\": %s\n", sql, hisdb_errmsg(db));
        return value;
    }
    if (hisdb_bind_text(st, "ID", id) == HISDB_OK && hisdb_step(st) == HISDB_ROW) {
        const char* v = hisdb_column_text(st, 0);
        snprintf(value, size, "%s", v != NULL ? v : "");
    }
    hisdb_finalize(st);
    return value;
}

int main(void) {
    hisdb* db = NULL;
    check(refhis_install(NULL) == HISDB_MISUSE && refhis_errmsg()[0] != '\0',
          "the reference HIS refuses a missing connection and says why");
    if (hisdb_open("sqlite::memory:", &db) != HISDB_OK) {
        printf("FAILED: hisdb_open: %s\n", hisdb_open_errmsg());
        return 1;
    }
    if (refhis_install(db) != HISDB_OK) {
        printf("FAILED: refhis_install: %s\n", refhis_errmsg());
        hisdb_close(db);
        return 1;
    }
    /* WeChat (method 24) only simulates its exchange at the outpatient desk. */
    check(hisdb_exec(db,
                     "update BM_TYZD00 set MC0000='24' where BH0000='MZMLZFFS' and "
                     "ZDMC00=(select ZDMC00 from BM_TYZD00 where BH0000='PAY_Virtual_Open')") ==
                  HISDB_OK &&
              hisdb_changes(db) == 1 && hisdb_exec(db, "COMMIT") == HISDB_OK,
          "the simulated methods are set");

    Counted xtdm, czyxm, ghh, jfbz, zffsmc, fktm, tkddh, in_data, commit;
    unsigned char ddlsh[CAPACITY + 1], recode[CAPACITY + 1], errmsg[CAPACITY + 1];
    const int32_t result = His_QroPayPublic_MZ(
        0, db, counted(&xtdm, "9.0"), 3, 1001, counted(&czyxm, "cashier"), 12, 100001, 5001,
        counted(&ghh, "MZ20261214001"), counted(&jfbz, "0"), 24, counted(&zffsmc, "WeChat"), 12.5,
        0, 0, counted(&fktm, "134567890123456789"), counted(&tkddh, ""), counted(&in_data, ""),
        counted(&commit, "Y"), ddlsh, CAPACITY, recode, CAPACITY, errmsg, CAPACITY);
    const char* order = text_of(ddlsh);
    const char* code = text_of(recode);
    const char* message = text_of(errmsg);
    printf("His_QroPayPublic_MZ -> %d, order \"%s\", code \"%s\"\n", (int)result, order, code);
    check(result == 0, "the payment succeeds");
    /* "充值成功" (topped up) in GBK */
    check(strcmp(message, "\xb3\xe4\xd6\xb5\xb3\xc9\xb9\xa6") == 0, "the top-up is confirmed");
    check(order[0] != '\0', "the payment has an order serial");

    char value[256];
    first_value(db, "select JKXYBM from BM_ZFRZ00 where DDLSH0=:ID", order, value, sizeof value);
    printf("payment log reply code \"%s\"\n", value);
    check(strcmp(value, "000000") == 0, "the payment log holds the order with its reply");
    first_value(db, "select ZHYE00 from SF_BRZHXX where BRID00=:ID", "100001", value,
                sizeof value);
    printf("prepaid account balance \"%s\"\n", value);
    check(strtod(value, NULL) == 12.5, "the amount is on the patient's prepaid account");

    hisdb_close(db);
    return failures == 0 ? 0 : 1;
}
