/*
 * Paxtide: the payment library a hospital information system (the host) loads
 * into its own process. One export per business action at a cashier's desk.
 *
 * Argument kinds:
 *   PAX_HWND        the host application's main window (HWND on Windows, an X11
 *                   window id on Linux; 0 when the host has none)
 *   PAX_HISDB       the host's open database connection (see hisdb.h)
 *   PAX_TEXT        counted text in: one length byte (0..255) followed by that
 *                   many bytes of GBK text; never written
 *   double          identifiers, codes and amounts (amounts in yuan)
 *   PAX_CTEXT       NUL-terminated GBK text in
 *   PAX_TEXT_OUT +  counted text out: the caller's buffer and its capacity, the
 *   PAX_CAPACITY    largest number of text bytes it holds (the buffer itself is
 *                   capacity + 1 bytes long: the length byte comes first). The
 *                   text is cut to the capacity on a character boundary.
 *
 * The library is not re-entrant: a call made while another call of the library
 * is still running is refused with -1 and the initial outputs.
 */
#ifndef PAXTIDE_H
#define PAXTIDE_H

#include <stdint.h>

#include "hisdb.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define PAX_CALL __stdcall
#if defined(PAXTIDE_BUILDING)
#define PAX_API __declspec(dllexport)
#else
#define PAX_API __declspec(dllimport)
#endif
#else
#define PAX_CALL
#define PAX_API __attribute__((visibility("default")))
#endif

typedef uintptr_t PAX_HWND;
typedef hisdb* PAX_HISDB;
typedef const unsigned char* PAX_TEXT;
typedef const char* PAX_CTEXT;
typedef unsigned char* PAX_TEXT_OUT;
typedef int32_t PAX_CAPACITY;

/* Platform client set-up, outpatient and inpatient. */
PAX_API int32_t PAX_CALL His_QroPay_Service(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                            double PJKLXBH, double PCZY000, PAX_TEXT PCZYXM0,
                                            double pCZYKS0, PAX_TEXT_OUT PReCode,
                                            PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG,
                                            PAX_CAPACITY PERRMSG_capacity);

PAX_API int32_t PAX_CALL His_QroPay_Service_ZY(PAX_HWND PHNDL00, PAX_HISDB PHISDb,
                                               PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
                                               PAX_TEXT PCZYXM0, double pCZYKS0,
                                               PAX_TEXT_OUT PReCode, PAX_CAPACITY PReCode_capacity,
                                               PAX_TEXT_OUT PERRMSG,
                                               PAX_CAPACITY PERRMSG_capacity);

/* Payment through the platform client, outpatient. */
PAX_API int32_t PAX_CALL His_QroPayPublic_MZ(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PGHID00, PAX_TEXT PGHH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Payment through the platform client, inpatient. */
PAX_API int32_t PAX_CALL His_QroPayPublic_ZY(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYID00, PAX_TEXT PZYH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Payment through the in-hospital channel, outpatient. */
PAX_API int32_t PAX_CALL His_YN_PayPublic_MZ(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PGHID00, PAX_TEXT PGHH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Payment through the in-hospital channel, inpatient. */
PAX_API int32_t PAX_CALL His_YN_PayPublic_ZY(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYID00, PAX_TEXT PZYH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Prepaid-deposit platform top-up. */
PAX_API int32_t PAX_CALL His_Tessel_Public(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                           double PJKLXBH, double PCZY000, PAX_TEXT PCZYXM0,
                                           double pCZYKS0, double PBRID00, PAX_TEXT PCARDNO,
                                           PAX_TEXT PMZZYBZ, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
                                           PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity,
                                           PAX_TEXT_OUT PReCode, PAX_CAPACITY PReCode_capacity,
                                           PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Statement reconciliation of the prepaid-deposit platforms. */
PAX_API int32_t PAX_CALL His_Tessel_JYMXDZ(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                           PAX_TEXT PMZZYBZ, PAX_TEXT PDZLX00, PAX_TEXT PDZLB00,
                                           double PCZY000, PAX_TEXT PCZYXM0, double PCZYKS0,
                                           PAX_TEXT PDZKSRQ, PAX_TEXT PDZJSRQ, PAX_TEXT PInData,
                                           PAX_TEXT_OUT FDDLSH0, PAX_CAPACITY FDDLSH0_capacity,
                                           PAX_TEXT_OUT FReCode, PAX_CAPACITY FReCode_capacity,
                                           PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity);

/* Vendor payment dispatcher. */
PAX_API int32_t PAX_CALL His_DLL_PayPublic(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00,
    double PJZDH00, double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT PPJXH00,
    PAX_TEXT PZPKHYH, PAX_TEXT PZPDWMC, PAX_TEXT PZPH000, PAX_TEXT PXTCSZ0, PAX_TEXT pInData,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

/* Transaction query. */
PAX_API int32_t PAX_CALL His_DLL_PayPublic_JYCX(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, double PZFFS00, double PJFJE00, PAX_TEXT PCXDDH0,
    PAX_TEXT PPTLSH0, PAX_TEXT PQDLSH0, PAX_TEXT PXTCSZ0, PAX_CTEXT pInData, PAX_TEXT PBYRC00,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT FDDLSH0, PAX_CAPACITY FDDLSH0_capacity, PAX_TEXT_OUT FReCode,
    PAX_CAPACITY FReCode_capacity, PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity);

/* Mobile-insurance settlement push and wristband bedside card. */
PAX_API int32_t PAX_CALL His_DLL_OtherPublic(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, PAX_TEXT PMZZYBZ,
    double PCZY000, PAX_TEXT PCZYXM0, double PCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, double PJZDH00, PAX_TEXT PInData, PAX_TEXT PCOMMIT, PAX_TEXT_OUT FDDLSH0,
    PAX_CAPACITY FDDLSH0_capacity, PAX_TEXT_OUT FReCode, PAX_CAPACITY FReCode_capacity,
    PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity);

/* Three-pay flow (called by the insurance library). */
PAX_API int32_t PAX_CALL His_Three_PayPublic(PAX_HWND HNDL00, PAX_HISDB HISDb, PAX_TEXT PXTDM00,
                                             double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0,
                                             PAX_CTEXT InParameter, PAX_CTEXT InOther,
                                             PAX_TEXT_OUT ReturnDDLSH0,
                                             PAX_CAPACITY ReturnDDLSH0_capacity,
                                             PAX_TEXT_OUT ReturnCode,
                                             PAX_CAPACITY ReturnCode_capacity,
                                             PAX_TEXT_OUT ReturnErrMsg,
                                             PAX_CAPACITY ReturnErrMsg_capacity);

/* Vendor payment with operator confirmation; interface type 1 opens the
 * payment-vendor configuration. */
PAX_API int32_t PAX_CALL His_ALL_Factory_Pay(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, PAX_TEXT PZFCJBM, double PZFFS00, PAX_TEXT PZFFSMC,
    PAX_TEXT PZFMXBH, double PJFJE00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity);

#ifdef __cplusplus
}
#endif

#endif /* PAXTIDE_H */
