// The catalogue of fixed replies the payment library answers with when the
// hospital runs it without a payment platform (PAY_Virtual_Open "Y"): one
// per platform exchange, each in the platform's own format.
#pragma once

#include <string_view>

namespace paxtide::forms {

// JKZLDMF payment or refund (methods other than 24 and 25), stand-alone
// query and cancellation.
inline constexpr std::string_view JKZL_XML =
    "<Resp><TotalFee></TotalFee><TransactionId></TransactionId><RespCode>10000</RespCode>"
    "<TradeType>MICROPAY</TradeType><CargeType></CargeType><PayTime></PayTime><OrderId></OrderId>"
    "<HisOrderId></HisOrderId><RespMessage>模拟支付成功</RespMessage></Resp>";
// JKZLDMF payment of methods 24 and 25: with a platform and a channel serial.
inline constexpr std::string_view JKZL_XML_WXZFB =
    "<Resp><TotalFee></TotalFee><TransactionId>健康之路_渠道流水号</TransactionId>"
    "<RespCode>10000</RespCode><TradeType>MICROPAY</TradeType><CargeType></CargeType>"
    "<PayTime></PayTime><OrderId>健康之路_平台流水号</OrderId><HisOrderId></HisOrderId>"
    "<RespMessage>模拟支付成功</RespMessage></Resp>";
// JKZLDMF payment with PAY_Virtual_Error.
inline constexpr std::string_view JKZL_XML_Error =
    "<Resp><TotalFee></TotalFee><TransactionId></TransactionId><RespCode>-10000</RespCode>"
    "<TradeType>MICROPAY</TradeType><CargeType></CargeType><PayTime></PayTime><OrderId></OrderId>"
    "<HisOrderId></HisOrderId>"
    "<RespMessage>系统异常|err_code_des:当前使用此业务的用户较多，请稍后再试。</RespMessage></"
    "Resp>";
// JKZLDMF refund query with PAY_Virtual_Query.
inline constexpr std::string_view JKZL_XML_JYCX_TK_error =
    "<Resp><TotalFee></TotalFee><TransactionId></TransactionId><RespCode>999999</RespCode>"
    "<TradeType>MICROPAY</TradeType><CargeType></CargeType><PayTime></PayTime><OrderId></OrderId>"
    "<HisOrderId></HisOrderId><RespMessage>订单查询交易失败</RespMessage>"
    "<OrderState>789</OrderState></Resp>";

// JKZLDMF order queries: refund (OrderState 1) and payment (TradeResult 1).
inline constexpr std::string_view JKZL_XML_JYCX_TK =
    "<Resp><TotalFee></TotalFee><TransactionId></TransactionId><RespCode>10000</RespCode>"
    "<TradeType>MICROPAY</TradeType><CargeType></CargeType><PayTime></PayTime><OrderId></OrderId>"
    "<HisOrderId></HisOrderId><RespMessage>交易模拟成功</RespMessage><OrderState>1</OrderState>"
    "</Resp>";
inline constexpr std::string_view JKZL_XML_JYCX_JK =
    "<Resp><TotalFee></TotalFee><TransactionId></TransactionId><RespCode>10000</RespCode>"
    "<TradeType>MICROPAY</TradeType><CargeType></CargeType><PayTime></PayTime><OrderId></OrderId>"
    "<HisOrderId></HisOrderId><RespMessage>交易模拟成功</RespMessage><TradeResult>1</TradeResult>"
    "</Resp>";

// YL payment and order query.
inline constexpr std::string_view QROF_Xml_Const_Success =
    "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n"
    "<Pay><response><Header><funid></funid><sign></sign><result>00</result>"
    "<errmsg>模拟支付成功</errmsg><out_trade_no></out_trade_no><trade_no></trade_no></Header>"
    "</response></Pay>";

// VM payment query.
inline constexpr std::string_view VMPAY_Trading_Const_JK_JYCX =
    "{\"result\":\"success\",\"faildes\":\"模拟交易查询成功(交款)\",\"status\":\"1\",\"id\":\"\","
    "\"channel_id\":\"\",\"posTrans\":\"\"}";

// RB payment and query.
inline constexpr std::string_view RBPAY_Xml_Const_Success =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<response><result>SUCCESS</result><message>操作成功</message><data>"
    "<code_message>模拟支付成功</code_message><code>SUCCESS</code><channel></channel><sign></sign>"
    "<trade_no></trade_no><time_end></time_end><wt_trade_no></wt_trade_no></data></response>";

// ---- RB failure, the wristband vendors and the platform client's set-up ----

// RB payment and query with PAY_Virtual_Error.
inline constexpr std::string_view RBPAY_Xml_Const_Error =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<response><result>ERROR</result><message>操作失败</message><data>"
    "<code_message>模拟支付失败</code_message><code>ERROR</code><channel></channel><sign></sign>"
    "<trade_no></trade_no><time_end></time_end><wt_trade_no></wt_trade_no></data></response>";

// JKZL wristband/bedside-card QR code.
inline constexpr std::string_view JKZL_WDFCTK_Const =
    "<Resp><TransactionCode></TransactionCode><RespCode>10000</RespCode>"
    "<RespMessage>模拟成功</RespMessage><Data>"
    "<QRUrl>健康之路腕带付床头卡_模拟_QRUrl</QRUrl>"
    "<OrderId>健康之路腕带付床头卡_模拟_OrderId</OrderId>"
    "<QRPicUrl>健康之路腕带付床头卡_模拟_QRPicUrl</QRPicUrl>"
    "<GuideId>健康之路腕带付床头卡_模拟_GuideId</GuideId></Data></Resp>";

// The platform client's set-up (the YHKJ wristband vendor's first step).
inline constexpr std::string_view YHPAY_Service_Const =
    "{\"respCode\":\"000000\",\"respMsg\":\"模拟设置成功\"}";

// YHKJ wristband/bedside-card QR code: a key and the recharge page it opens.
inline constexpr std::string_view YHKJ_WDFCTK_Const =
    "{\"encryptType\":\"AES\",\"param\":{\"key\":\"Q7M2XK\",\"url\":"
    "\"https://wb.platform.example/portal/recharge/index.html?key=Q7M2XK\"},"
    "\"respCode\":\"000000\",\"respMsg\":\"处理成功\",\"signType\":\"MD5\"}";

// QROVM wristband/bedside-card QR code, in the vendor's JSON: a success like
// the other two vendors', with the members the reference templates return.
inline constexpr std::string_view QROVM_WDFCTK_Const =
    "{\"code\":\"200\",\"msg\":\"模拟成功\",\"payUrl\":\"QroVomar腕带付床头卡_模拟_payUrl\","
    "\"orderNo\":\"QroVomar腕带付床头卡_模拟_orderNo\"}";

// ---- the YL, VM, YH and LKWL channels ----

// YL payment and order query with PAY_Virtual_Error / PAY_Virtual_Query.
inline constexpr std::string_view QROF_Xml_Const_Error =
    "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n"
    "<Pay><response><Header><funid></funid><sign></sign><result>99</result>"
    "<errmsg>模拟支付失败</errmsg><out_trade_no></out_trade_no><trade_no></trade_no></Header>"
    "</response></Pay>";

// VM payment, and with PAY_Virtual_Error.
inline constexpr std::string_view VMPAY_Trading_Const =
    "{\"result\":\"success\",\"faildes\":\"模拟支付成功\",\"id\":\"\",\"channel_id\":\"\","
    "\"posTrans\":\"\"}";
inline constexpr std::string_view VMPAY_Trading_Const_Error =
    "{\"result\":\"fail\",\"faildes\":\"模拟交易失败\",\"id\":\"\",\"channel_id\":\"\","
    "\"posTrans\":\"\"}";
// VM payment query with PAY_Virtual_Query (the success is with the polling
// form's replies above).
inline constexpr std::string_view VMPAY_Trading_Const_JK_JYCX_Error =
    "{\"result\":\"fail\",\"faildes\":\"模拟交易查询失败(交款)\",\"status\":\"0\",\"id\":\"\","
    "\"channel_id\":\"\",\"posTrans\":\"\"}";
// VM refund query, and its failure.
inline constexpr std::string_view VMPAY_Trading_Const_TK_JYCX =
    "{\"result\":\"success\",\"faildes\":\"模拟交易查询成功(退款)\",\"status\":\"3\","
    "\"out_trade_no\":\"\",\"trade_no\":\"\",\"posTrans\":\"\"}";
inline constexpr std::string_view VMPAY_Trading_Const_TK_JYCX_Error =
    "{\"result\":\"fail\",\"faildes\":\"模拟交易查询失败(退款)\",\"status\":\"0\","
    "\"out_trade_no\":\"\",\"trade_no\":\"\",\"posTrans\":\"\"}";

// YH trade through the platform client, and the terminal's settlement slip.
inline constexpr std::string_view YHPAY_Trading_Const =
    "{\"respCode\":\"000000\",\"respMsg\":\"模拟支付成功\"}";
inline constexpr std::string_view YHPAY_POS_JSD =
    "{\"respCode\":\"000000\",\"respMsg\":\"Pos结算调用成功(本地模拟)\"}";

// LKWL payment or refund.
inline constexpr std::string_view LKWL_Xml =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<xml><body><ResponseResult><IsSuccess>1</IsSuccess><Message>模拟支付成功</Message>"
    "<SubCode></SubCode><SubMessage></SubMessage></ResponseResult><BarcodeTradeResult>"
    "<TradeNo></TradeNo><OutTradeNo></OutTradeNo><OpenUserID></OpenUserID>"
    "<TotalAmount></TotalAmount><PaymentDateTime></PaymentDateTime></BarcodeTradeResult>"
    "</body><sign></sign></xml>";
// LKWL payment or refund with PAY_Virtual_Error, and the stand-alone order
// query with PAY_Virtual_Query: refused, with no trade to name.
inline constexpr std::string_view LKWL_Xml_Error =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<xml><body><ResponseResult><IsSuccess>0</IsSuccess><Message>模拟支付失败</Message>"
    "<SubCode>SIMULATED</SubCode><SubMessage>本地模拟交易失败</SubMessage></ResponseResult>"
    "<BarcodeTradeResult/></body><sign></sign></xml>";

}  // namespace paxtide::forms
