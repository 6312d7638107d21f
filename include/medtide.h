/*
 * Medtide: the medical-insurance library a hospital information system (the
 * host) loads into its own process. One export per business action: the
 * multi-point settlement interface, inpatient uploads, the front page of the
 * medical record, the cross-province NCMS settlement and the maternity
 * interface.
 *
 * Argument kinds:
 *   MED_HWND        the host application's main window (HWND on Windows, an
 *                   X11 window id on Linux; 0 when the host has none)
 *   MED_HISDB       the host's open database connection (see hisdb.h)
 *   MED_TEXT        counted text in: one length byte (0..255) followed by that
 *                   many bytes of GBK text; copied on entry, never written
 *   double          identifiers, codes and amounts (amounts in yuan)
 *   MED_CTEXT       zero-terminated GBK text in; read only
 *   MED_HOSTTEXT    host text: the host's reference-counted string (below)
 *   MED_TEXT_OUT +  counted text out: the caller's buffer and its capacity, the
 *   MED_CAPACITY    largest number of text bytes it holds (the buffer itself is
 *                   capacity + 1 bytes long: the length byte comes first; at
 *                   most 255). The text is cut to the capacity on a character
 *                   boundary.
 *
 * Host text layout. The host hands over a pointer to the first character of
 * one of its long strings; the string's header stands just before it:
 *
 *     p - 8   int32   reference count (-1 for a string constant)
 *     p - 4   int32   length in bytes, without the terminating zero
 *     p[0] ..         the GBK characters, followed by one zero byte
 *
 * A null pointer is the empty text (the host's empty string is null). The
 * library reads the length and the characters and nothing else: it never
 * writes the characters and never changes the reference count, so the count
 * stays balanced and a string constant in read-only memory is safe to pass.
 * The host keeps its own reference for the length of the call.
 *
 * On 32-bit Windows every export is stdcall; each takes exactly the number of
 * 4-byte stack slots the host declares (a double takes two, an output text two:
 * pointer and capacity).
 *
 * The library is not re-entrant: a call made while another call of the library
 * is still running is refused with the export's failure result.
 */
#ifndef MEDTIDE_H
#define MEDTIDE_H

#include <stdint.h>

#include "hisdb.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define MED_CALL __stdcall
#if defined(MEDTIDE_BUILDING)
#define MED_API __declspec(dllexport)
#else
#define MED_API __declspec(dllimport)
#endif
#else
#define MED_CALL
#define MED_API __attribute__((visibility("default")))
#endif

typedef uintptr_t MED_HWND;
typedef hisdb* MED_HISDB;
typedef const unsigned char* MED_TEXT;
typedef const char* MED_CTEXT;
typedef const char* MED_HOSTTEXT;
typedef unsigned char* MED_TEXT_OUT;
typedef int32_t MED_CAPACITY;

/* The multi-point settlement interface (11 slots). AInPara carries the request
 * keys as <KEY>value</KEY> elements, InOther further keys (MainFormHandle).
 * Result 1 success, 0 failure; ReturnCode is "successful" or "failure". */
MED_API int32_t MED_CALL His_YBJSJK_Interface_Public(
    MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00, MED_CTEXT AInPara, MED_CTEXT InOther,
    MED_TEXT_OUT ReturnDDLSH0, MED_CAPACITY ReturnDDLSH0_capacity, MED_TEXT_OUT ReturnCode,
    MED_CAPACITY ReturnCode_capacity, MED_TEXT_OUT ReturnErrMsg,
    MED_CAPACITY ReturnErrMsg_capacity);

/* Reserved (46 slots): reads nothing, answers "99" in its second output and
 * the empty text in the others, returns -1. */
MED_API int32_t MED_CALL His_YBJSJK_NEW(
    MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT text_03, MED_TEXT text_04, MED_TEXT text_05,
    MED_TEXT text_06, double number_07, MED_TEXT text_09, double number_10, double number_12,
    double number_14, MED_TEXT text_16, MED_TEXT text_17, MED_TEXT text_18, double number_19,
    double number_21, double number_23, MED_TEXT text_25, MED_TEXT text_26, MED_TEXT text_27,
    MED_TEXT text_28, MED_TEXT text_29, MED_TEXT text_30, MED_TEXT text_31, MED_TEXT text_32,
    MED_TEXT text_33, MED_TEXT text_34, MED_TEXT text_35, MED_TEXT text_36, MED_TEXT text_37,
    MED_TEXT text_38, MED_TEXT_OUT out_39, MED_CAPACITY out_39_capacity, MED_TEXT_OUT out_41,
    MED_CAPACITY out_41_capacity, MED_TEXT_OUT out_43, MED_CAPACITY out_43_capacity,
    MED_TEXT_OUT out_45, MED_CAPACITY out_45_capacity);

/* Reserved (15 slots): reads nothing, answers "99" in its first output and the
 * empty text in the second, returns -1. */
MED_API int32_t MED_CALL His_YBJSJK_NEW_Service(MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT text_03,
                                                MED_TEXT text_04, double number_05,
                                                MED_TEXT text_07, double number_08,
                                                double number_10, MED_TEXT_OUT out_12,
                                                MED_CAPACITY out_12_capacity, MED_TEXT_OUT out_14,
                                                MED_CAPACITY out_14_capacity);

/* Inpatient uploads (13 slots). PJKLX00 selects the upload, letter case
 * ignored: "zybasy", "gszybasy", "zybasycx", "gszybasycx", "zycdrg",
 * "zycdrgcx", "zycdrgsh", "yjjzsf". PZYBRXX is the patient parameter
 * "BRID00|ZYH000|ZYID00|JZDH00|selector". PBYRC00 and the two reserved slots
 * are not read; PERRMSG is left as the host passed it. Result 1 when the
 * upload succeeded, otherwise 0 (also for an unknown kind). */
MED_API int32_t MED_CALL His_ZY_YBJK_Send(MED_HWND HNDL00, MED_HISDB HISDb, MED_HOSTTEXT PJKLX00,
                                          MED_HOSTTEXT PBYRC00, double PCZY000,
                                          MED_HOSTTEXT PZYBRXX, MED_TEXT_OUT PID0000,
                                          MED_CAPACITY PID0000_capacity, MED_TEXT_OUT PERRMSG,
                                          MED_CAPACITY PERRMSG_capacity, int32_t reserved_12,
                                          int32_t reserved_13);

/* The medical-record front page (14 slots): the four front-page kinds of
 * His_ZY_YBJK_Send, with the host's version code. */
MED_API int32_t MED_CALL His_Basy_YBJK(MED_HWND HNDL00, MED_HISDB HISDb, MED_HOSTTEXT PXTDM00,
                                       MED_HOSTTEXT PJKLX00, MED_HOSTTEXT PBYRC00, double PCZY000,
                                       MED_HOSTTEXT PZYBRXX, MED_TEXT_OUT PID0000,
                                       MED_CAPACITY PID0000_capacity, MED_TEXT_OUT PERRMSG,
                                       MED_CAPACITY PERRMSG_capacity, int32_t reserved_13,
                                       int32_t reserved_14);

/* Cross-province NCMS settlement of an inpatient (29 slots). Result 1
 * success, 0 failure, -1 when an error escaped. */
MED_API int32_t MED_CALL His_XNHKSJB_ZY(MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00,
                                        double PJKLXBH, double PCZY000, MED_TEXT PCZYXM0,
                                        double PCZYKS0, double PBRID00, double PZYID00,
                                        MED_TEXT PZYH000, double PJZDH00, MED_TEXT PQROZDH,
                                        MED_TEXT PZJBH00, MED_TEXT PCHQDBM, MED_TEXT PINCS00,
                                        MED_TEXT_OUT PDDLSH0, MED_CAPACITY PDDLSH0_capacity,
                                        MED_TEXT_OUT PZXZT00, MED_CAPACITY PZXZT00_capacity,
                                        MED_TEXT_OUT PERRMSG, MED_CAPACITY PERRMSG_capacity,
                                        MED_TEXT_OUT PFHXX00, MED_CAPACITY PFHXX00_capacity);

/* Maternity insurance interface of an inpatient (31 slots). Result 1
 * success, 0 failure, -1 when an error escaped. */
MED_API int32_t MED_CALL His_YBSYJK_NEW_ZY(MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00,
                                           double PJKLXBH, double PCZY000, MED_TEXT PCZYXM0,
                                           double PCZYKS0, double PBRID00, double PZYID00,
                                           MED_TEXT PZYH000, double PHJJE00, double PJZDH00,
                                           double PID0000, MED_TEXT PINCS00, MED_TEXT PCOMMIT,
                                           MED_TEXT_OUT PDDLSH0, MED_CAPACITY PDDLSH0_capacity,
                                           MED_TEXT_OUT PZXZT00, MED_CAPACITY PZXZT00_capacity,
                                           MED_TEXT_OUT PERRMSG, MED_CAPACITY PERRMSG_capacity,
                                           MED_TEXT_OUT PFHXX00, MED_CAPACITY PFHXX00_capacity);

#ifdef __cplusplus
}
#endif

#endif /* MEDTIDE_H */
