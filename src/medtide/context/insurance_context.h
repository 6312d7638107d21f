// The insurance library's process-wide context: the settlement record TJkxx,
// the patient TBrxx, the operator TYgxx, the system switches TXtcs and the
// upload record TYbjk. One instance each, zero-filled at load, living as long
// as the library; every entry point resets or overwrites what it uses before
// it uses it.
#pragma once

#include <cstdint>
#include <string>

#include "common/bounded_text.h"
#include "medtide/context/exchange_reply.h"

namespace medtide {

using text::Counted;
using Text = std::string;

// What the insurance card reader answered: its warning, error and
// qualification texts and the fields of the card in the device. The card
// type is 1 health-care card, 2 social-security card, 3 province-wide
// insurance card, 4 resident health card.
struct CardReading {
    Text pWarnmsg, pErrmsg, pStatusMsg;
    Text pIssuedeptid, pIssuedate, pCardtype, pCardno, pIdtype, pId, pName, pSex, pBirthdate,
        pCompany, pAddress, pTelephone;
};

// One call of the settlement interface: settings of the parameter
// dictionaries, the request keys, the outcome and the payment buffers.
struct PJKXX {
    Text YYID00;
    Text Open_MZ, Open_ZY;
    // Insurer platform: addresses, ports, application and terminal ids, users.
    Text Server_main, Port_main, Server_back, Port_back;
    Text appid_MZ, appid_ZY, termid_MZ, termid_ZY;
    Text userid, userid_ZY, userpw, userpw_ZY;
    Text serveraddr, ywxt00;
    Text Log_Open;
    Text SFBDMNCS;
    Text chargeaddress, chargeaddress_back;
    Text Open_ReadCard;
    Text DDJSHQCFMS;
    Text ZDMC00;
    Text XTDM00;
    double JKLXBH = 0;
    Text JKLXMC;
    Text JKLX00;
    Text MZZYBZ;
    double CZY000 = 0;
    Text CZYXM0;
    double CZYKS0 = 0;
    double BRID00 = 0;
    double ZYGHID = 0;
    Text ZYHGHH;
    Text InData;
    Text InOther;
    Text KSRQ00, JSRQ00;
    Text COMMIT;
    Counted DDLSH0;
    Counted ReCode;
    Counted ERRMSG;
    Text Pay_INDATA;
    Text MsgStr;
    Text ErrStr;
    Text CARDNO;
    Text Log_Str, Log_Title;
    bool result = false;
    Text Err_Detail, Err_Title;
    double JZDH00 = 0;
    Text YBGHH0, YBDJH0;
    int32_t PayResult = 0;
    Text CSNBID;
    double ZXZT00 = 0;
    Text BYRC00;
    Text XTGZH0;
    // Card reader.
    Text nDeviceType, nCom, nBaud, pRegion, pDeptID, pDeptKey, pReadType;
    Text CZMK00, CZLX00;
    double QFJE00 = 0;
    double ZHYE00 = 0, KTJE00 = 0;
    // Terminal number and bedside switches.
    Text DDJSZDBH, DDJSZFFS, CBJSTK_ZY;
    Text DDJSCJBM;
    Text DDJSMZJDMS;
    Text SFZDJD;
    double FBBH00 = 0;
    double KTZYE0 = 0, KTDZZF = 0, KTZZ00 = 0, KTXJ00 = 0;
    double DDJSCZJE = 0;
    Text Pay_Open_MZ, Pay_Dll_Path, Pay_Bar_code_display, Pay_BarCode_Flag;
    Text DDLSH0_In;
    Text BKE284;
    Text ECToken;
    Counted Pay_DDLSH0, Pay_ReCode, Pay_ErrMsg;
    Text Pay_InPara;
    double ZFFS00 = 0;
    // FKTM00: the pay code the payment forms scanned.
    Counted ZFFSMC, ZFFSJC, ZFMXBH, FKTM00, ZFQDBM;
    Text YYTYZFSFKQ;
    int32_t ReadCard_Result = 0;
    Counted ReadCard_Out1, ReadCard_Out2, ReadCard_Out3, ReadCard_Out4;
    double ReadCard_Num = 0;
    Text DDJSYBDK;
    Text CBJSFYBSFMYJS;
    Counted CXDJH0;
    Text macId, isDevicePay;
    // The deposit top-up amount the operator confirmed.
    double top_up_amount = 0;
    Text orgUser, orgPwd, DllPathName;
    Text YS_CZDYBZ;
    double DDJSCZY = 0;
    Counted DDJSCZYXM;
    Counted Print_Out1, Print_Out2, Print_Out3;
    Text ReadCardInfoNote, ReadCardInfoNote_ZY;
    Text MKDM00;
    Text Virtual_Open;
    std::intptr_t MainFormHandle = 0;
    Text FactoryCode;
    // Read time-out of the HTTP adapters, in milliseconds.
    int32_t ReadTimeout = 0;
    // The operator block of the vendor messages, filled with the operator.
    Text operator_hisId, operator_id, operator_idType, operator_name, operator_type;

    // The insurer client libraries' texts of the last call: the request sent,
    // the reply, the library's status, and the return code and message read
    // from the reply.
    Text vendor_request, vendor_reply, vendor_status, vendor_code, vendor_message;
    // The last card reading: the reader's whole reply and its fields.
    Text card_reply;
    CardReading card;
};

// The current patient, outpatient or inpatient.
struct PBRXX00 {
    double BRID00 = 0;
    Text BRBLH0, YBKH00, YBID00, BRXM00, BRXB00, BRCSRQ, BRZJLX, BRZJBH, BRLXXM, BRLXDZ, BRLXDH,
        BRDH00;
    int32_t FBBH00 = 0;
    Text YBLB00, YBBRLB, ICKH00, ICKNBH, KMH000, KLDH00, ICKSX0;
    double ZYID00 = 0;
    Text ZYH000, YBZYH0, RYRQ00, RYSJ00, RYLB00;
    double RYBQ00 = 0, DQBQ00 = 0;
    Text RYCWH0, CYRQ00, CYSJ00;
    double JZDH00 = 0;
    // Fifth field of the patient parameter: "1" selects the NCMS exchange.
    Text BRCS05;
    // Account balances (cash, transfer, total) and the disease code.
    double XJYE00 = 0, ZZYE00 = 0, ZYE000 = 0;
    Text DBZBM0;
};

// The current operator.
struct PCZYXX0 {
    double YGBH00 = 0;
    Text ZWXM00, XB0000, XKH000;
    double BMBH00 = 0;
    Text BMMC00, YSZJHM;
};

// Switches of the system-parameter table and the settings of the upload
// interfaces' dictionaries.
struct XtcsInfo {
    Text ZY_YBBRCYJSSFBCWJ, ZY_SFQYBASYCSJK, ZY_BAFSSFTSFCDRG;
    Text Open_ZY, Log_Open, Url, User, Pwd, sysCode, Port;
};

// The upload and inpatient entry points.
struct YbjkInfo {
    bool YBJKResult = false;
    Text XTDM00;
    Text YYID00;
    Text ZYBRXX;
    // Exchange directories and the review share.
    Text YBJK_DIR, TLJK_DIR, YBJK_DIR2, NHJK_DIR;
    Text CDRG_HisDir, CDRG_ServiceIP, CDRG_ServiceDir, CDRG_ServiceUserName, CDRG_ServicePassWord;
    Text JKLX00;
    double CZY000 = 0;
    // Request of the maternity and NCMS entry points.
    double JKLXBH = 0, BRID00 = 0, ZYID00 = 0;
    Text ZYH000, CZYXM0;
    double HJJE00 = 0, JZDH00 = 0, ID0000 = 0;
    Text INCS00;
    // The commit flag of the file exchange ("Y": commit after each update),
    // handed to the message-store writers of the exchange.
    Text COMMIT;
    // Code written on the first line of request.txt, second code, display name.
    Text interface_code, second_code, display_name;
    // Status of the last step (1 = success) and the order serial.
    double ZXZT00 = 0;
    Counted DDLSH0;
    // A flow's message for the host (the upload entry points answer with it).
    Counted ERRMSG;
    Text error_message;
    Text log_line;
    Text log_title;
    Text request_dir;

    // The reply of the last file exchange: its success text, reply flag and
    // error text (the combined error message is error_message above), the
    // slots of the returned items (reply_slots[n - 1] is slot n; slot_count of
    // them registered, never beyond slot_limit) and the legacy fields.
    Text reply_success, reply_flag, reply_error;
    int slot_limit = kReplySlotCount;
    int slot_count = 0;
    std::array<ReplySlot, kReplySlotCount> reply_slots;
    LegacyReply legacy;
};

// The local settlement of the YB vendor flow: the pending settlements the
// operator confirmed, the settlement in hand and the outcome of booking it.
struct NewYbInfo {
    // Number and total amount of the pending settlements, left by the
    // pending-settlement form.
    double count = 0, total = 0;
    // "1" insurance, "0" self-pay.
    Text settlement_type;
    // The settlement in hand and its place in the list (from 1).
    Text XTGZH0;
    double HJJE00 = 0;
    Text AKC190;
    double position = 0;
    // Outcome of booking it: 9999 before the booking, 0 booked, 1 refused.
    int32_t status = 9999;
    Counted result;
    Text error, detail;
};

extern PJKXX TJkxx;
extern PBRXX00 TBrxx;
extern PCZYXX0 TYgxx;
extern XtcsInfo TXtcs;
extern YbjkInfo TYbjk;
extern NewYbInfo RNewYB;

// Empties every text of TJkxx, zeroes its numbers and counted texts, then sets
// the defaults of a settlement call; zeroes the patient number and the
// trailing numbers of TBrxx.
void ResetJkxx();

// Empties the request and result fields of TYbjk (the exchange directories,
// read afresh by each call, stay) and sets the commit setting to "N".
void ResetYbjk();

// Empties the switches and upload settings.
void reset_xtcs();

// Empties the YB vendor flow's record: no settlement in hand, status 9999.
void reset_RNewYB();

}  // namespace medtide
