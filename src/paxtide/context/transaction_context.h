// The payment library's process-wide context: the transaction record TJyxx,
// the patient TBrxx and the operator TYgxx, plus the reply and bank-terminal
// buffers of the channels. One instance each, zero-filled at load, living as
// long as the library; the settings loader resets part of TJyxx at the start
// of every call.
#pragma once

#include <cstdint>
#include <string>

#include "common/bounded_text.h"

namespace paxtide {

using text::Counted;
using Text = std::string;

struct PJYXX00 {
    // Switches and endpoints loaded from the parameter dictionaries.
    Text PAY_Virtual_Open, PAY_Virtual_Error, PAY_Virtual_Query;
    Text Open_MZ, Open_ZY, Log_Open, Msg_Open, QYXSTSKQ;
    Text serveraddr, serveraddr_tk, POS_URL, POS_IP;
    Text appid, appsecret, appid_ZY, appsecret_ZY, appid_MZ, appsecret_MZ;
    Text YHKSKFS, YHKSKFS_ZY, SFJYSZFW, MZMLZFFS, ZYMLZFFS;
    Text DzUrl, DzPort, deptId, deptKey, token, desKey, termId_MZ, termId_ZY;
    Text WXSMFS, ZFBSMFS, JKZLXTKJK, orgCode, YLTKSFQYDJ, MZ_PAY_TKMSCS, ZY_PAY_TKMSCS;
    Text JKZL_MZ_00, JKZL_MZ_01, JKZL_MZ_02, JKZL_MZ_03, JKZL_MZ_04, JKZL_MZ_05, JKZL_MZ_06;
    Text JKZL_ZY_00, JKZL_ZY_01, JKZL_ZY_02, JKZL_ZY_03, JKZL_ZY_04, JKZL_ZY_05, JKZL_ZY_06;
    Text DDCXQXDDSJ, LYTDZMXPTSJHQFS, TYZD_NotRefundZFQDBM;
    // The largest amount of one call (yuan; empty: the default).
    Text ZDJFJE;
    // Per-payment-method overrides (VW_SF_BRZFFS).
    Text MZJKQY, MZCJBM, MZQRYM, MZYLTK, MZFWDZ, MZYYID, MZYYMM, MZJYBM;
    Text ZYJKQY, ZYCJBM, ZYQRYM, ZYYLTK, ZYFWDZ, ZYYYID, ZYYYMM, ZYJYBM;

    // Call inputs copied from the export's arguments.
    Text XTDM00, MZZYBZ;
    double JKLXBH = 0;
    Text JFBZ00;
    double ZFFS00 = 0;
    Text ZFFSMC;
    double JFJE00 = 0;
    Counted COMMIT;
    double CZY000 = 0;
    Counted CZYXM0;
    double CZYKS0 = 0;
    double BRID00 = 0;
    double ZYGHID = 0;
    Counted ZYHGHH;
    double JZDH00 = 0;
    double YJDH00 = 0;
    double JFDJH0 = 0;
    Text InData;
    Counted FKTM00, TKDDH0, PJXH00, ZPKHYH, ZPDWMC, ZPH000;
    Text XTCSZ0;
    Counted ZDBH00;
    Text cardNo, CXDDH0, PTLSH0, QDLSH0, BYCS00;
    Counted ZFCJBM;
    Text DZLX00, DZLXMC, DZLB00, DZLBMC, DZKSRQ, DZJSRQ;
    // Element-tagged inputs of the three-pay flow.
    Text InPara, InOther, TYZDCS, MKLXBH, MKLXMC, NBJYDH, XJDJH0, ZZDJH0, TKHJJE, SFZEBJ,
        ZEBJFS, ZEBJJE, TKDJH0, TKYY00, TKSHR0, TKSHSJ, PayCJBM, Pay_Dll_Path;

    // Routing derived during the call.
    Text ZFQDBM, PAYZFQDBM, JKLXMC, transType, ZFMXBH, ZFMXMC;
    Counted JGBM00, JGMC00;
    Text SFMNJH, notes, YYID00, IPDZ00, ZHDJZT, YesNotRefundType, JKZXZTBZ;
    // The wristband vendor and its display name.
    Text CJBM00, CJMC00;

    // Outcome.
    bool result = false;
    double ZXZT00 = 0;
    Counted DDLSH0, respCode, respMsg, ERRMSG, ErrStr;
    Text MsgStr, MsgMx0, PAYZT0, NBJKBM;
    double YNTKMS_Result = 0;
    Counted YNTKMS_Errmsg, ReturnDDLSH0, ReturnCode, ReturnErrMsg;
    Text OutErrStr;

    // Channel working fields: request and reply texts.
    Text JSON_STR, inParams, outParams;
    Counted pindata, poutdata;
    Text XmlStr, InXmlStr, OutXmlStr, InJosnStr, OutJosnStr, XML000, biz_content;
    // Platform message fields.
    Text param, extra, extra_num, operatorId, operatorName, cardType, accountType, idNo,
        outChargeNo, outAuthorizeNo, outAuthorizeTime, treatmentCode, idType, userName, userSex,
        mobilePhone, birthday, telephone, address, workUnit, Service;
    // Parsed reply fields.
    Text ReCode, IsSuccess, IsSuccess_mc, MessageStr, SubCode, SubMessage, TradeNo, OpenUserID,
        Code, Code_mc, Trade_No, WT_Trade_No, Sign, SignatureStr, SignatureMD5;
    // State names.
    Text JKBTBM, JKBTMC, JKFSBM, JKFSMC, JDBM00, ZJDBM0, JKFSZ0, JKFHZ0, PAYMC0, PAYZT0_Service,
        PAYZT0_Refund, PAYMC0_Refund, PAYZT0_JYCX, PAYMC0_JYCX, PAYZT0_QDZT, PAYZT0_ZFJG,
        PAYMC0_ZFJG, PAY_QueryState, PAYMC0_CXZT, PAYMC0_JYZT, PAYMC0_QDZT, PAYZT0_TKCXZT;
    // Transaction and order queries.
    Text RespCode_JYCX, RespMessage_JYCX, OrderId_JYCX, TransactionId_JYCX, InXmlStr_JYCX,
        OutXmlStr_JYCX, RespCode_DDCX, RespMessage_DDCX, OrderId_DDCX, TransactionId_DDCX,
        PAYZT0_DDCX, OutXmlStr_DDCX, OrderId, TransactionId, RespMessage, TradeState, TradeResult,
        FormState, OrderId_Ord, TransactionId_Ord, OrderState, FKTM00_Ord;
    double JKLXBH_ORD = 0, ZFFS00_ORD = 0;
    // Vendor-library calls.
    int32_t DLLZT0 = 0;
    Text Dll_PTLSH0_DDCX, Dll_PTLSH0_DDGB, Dll_QDLSH0_DDCX, Dll_QDLSH0_DDGB, DLL_JYCX_In,
        DLL_JYCX_Out, Dll_ReCode, Dll_ReCode_DDCX, Dll_ReCode_DDCX_MC, Dll_ReCode_DDGB,
        Dll_ReCode_DDGB_MC, Dll_ErrMsg, Dll_ErrMsg_DDCX, Dll_ErrMsg_DDGB;
    int32_t DLL_Result = 0, DLL_Result_DDCX = 0, DLL_Result_DDGB = 0;
    Text DLL_trade_status, DLL_trade_Name;
    // Platform tokens, reconciliation, three-pay and the rest.
    Text AccessToken, AccessToken_url, encrypt, UrlStr;
    Text outDZMX, ADataList;
    Text ReturnMessage;
    Text TK_YCZYXM, SFZXJK, YHSKXX;
    // Bank-terminal transaction text handed to the prepaid-account top-up.
    Text IN_POSTRANS;
    bool Update_Result = false;
    Text beginEndFlag, BZ0000;

    // Logging.
    Text Log_Str, Log_Title, LogTem, LogFlag;

    // The YL and VM channels: "Y" while a payment is open and must be
    // queried; the host machine's address sent as the terminal's; the VM
    // platform's field key (digest prefix and cipher key).
    Text SFJYCX, DMIPDZ, VMPAY_KEY;
};

struct PBRXX00 {
    Text BRID00, BRBLH0, YBKH00, YBID00, BRXM00, BRXB00, BRCSRQ, BRZJLX, BRZJBH, BRLXXM, BRLXDZ,
        BRLXDH, BRDH00;
    int32_t FBBH00 = 0;
    Text YBLB00, YBBRLB, ICKH00, ICKNBH, KMH000, KLDH00, ICKSX0;
    double ZYID00 = 0;
    Text ZYH000, YBZYH0, RYRQ00, RYSJ00, RYLB00;
    double RYBQ00 = 0, DQBQ00 = 0;
    Text RYCWH0, CYRQ00, CYSJ00;
};

struct PCZYXX0 {
    double YGBH00 = 0;
    Text ZWXM00, XB0000, XKH000;
    double BMBH00 = 0;
    Text BMMC00, YSZJHM;
};

// Fixed-width bank-terminal request and reply blocks (no separators).
struct TInputBuf {
    char posid[20], operid[20], trans[2], amount[12], old_date[8], old_reference[12],
        old_trace[6], bussinessno[30], payno[2], authCode[50], lrc[3];
};
struct TOutputBuf {
    char resp_code[2], card_no[20], expr[4], trace[6], amount[12], fee[12], settleamount[12],
        reference[12], batchno[6], authno[6], payno[2], date[8], time[6], userno[15], terno[15],
        cardtype[20], bussinessno[30], resp_chin[40], lrc[3];
};
static_assert(sizeof(TInputBuf) == 165 && sizeof(TOutputBuf) == 231);

// Output area of the platform client's payTrans.
struct V_poutdata {
    char data[20481];
};

extern PJYXX00 TJyxx;
extern PBRXX00 TBrxx;
extern PCZYXX0 TYgxx;
extern V_poutdata Tpoutdata;
extern TInputBuf PosIn;
extern TOutputBuf PosOut;

}  // namespace paxtide
