#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Each target splits its input with FuzzedDataProvider: strings are taken from
the front (a backslash followed by another character ends one), numbers from
the back, the rest is the reply. The seeds are replies as the tests know them,
laid out so that the targets read them with sensible names and numbers.
"""
import hashlib
import pathlib

HERE = pathlib.Path(__file__).resolve().parent / "corpus"


def gbk(s):
    return s.encode("gbk")


def front(s):
    """A string the provider reads from the front, then stops."""
    data = s.encode() if isinstance(s, str) else s
    return data.replace(b"\\", b"\\\\") + b"\\;"


def number(value, low, high):
    """Tail bytes that ConsumeIntegralInRange(low, high) turns into value."""
    span = high - low
    offset = value - low
    out = []
    shift = 0
    while shift < 64 and (span >> shift) > 0:
        out.append(0)
        shift += 8
    # The provider reads the last byte first, as the most significant.
    for i in range(len(out)):
        out[i] = (offset >> (8 * i)) & 0xFF
    return bytes(out)


I32 = (-(2**31), 2**31 - 1)
I64 = (-(2**63), 2**63 - 1)

YJPAY = [
    '{"errorcode":"0000","message":"","entity":{"status":2,"payOrderId":"P9","channelOrder":"C9",'
    '"mchOrderNo":"YJ0001","amount":1250,"businessType":"MZ","mchOrderId":"M1",'
    '"mchOrderTime":"20240305090001"}}',
    '{"errorcode":"0000","entity":{"status":1,"payOrderId":"P7"}}',
    '{"errorcode":"0000","entity":"{\\"status\\":2,\\"payOrderId\\":\\"P1\\"}"}',
    '{"errorcode":"0000","entity":5}',
    '{"errorcode":"0000","entity":{"status":"paid"}}',
    '{"errorcode":"0000","entity":{"status":-1.0,"refundOrderId":"R1","refundAmount":"3.5"}}',
]
JKZLDMF = [
    "<Resp><TotalFee>12.50</TotalFee><TransactionId> QD9 </TransactionId><RespCode>10000"
    "</RespCode><RespMessage>ok</RespMessage><OrderId>O1</OrderId><TradeState>SUCCESS"
    "</TradeState><OrderState>1</OrderState></Resp>",
    "<Resp><RespCode>10000",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Resp><RespCode>20000</RespCode>"
    "<RespMessage>订单不存在</RespMessage><TradeResult>FAIL</TradeResult></Resp>",
    "<html><body>502 Bad Gateway</body></html>",
]
BTPAY = [
    (False, "TradeNo", "<xml><PayCode>1</PayCode><FailMsg></FailMsg><TradeNo> T1 </TradeNo></xml>"),
    (False, "HisTradeNo", "<xml><PayCode>-1</PayCode><FailMsg>余额不足</FailMsg></xml>"),
    (False, "PayCode", "<xml><PayCode>paid</PayCode></xml>"),
    (True, "outTradeRefundNo", "<xml><code>-1</code><msg>交易失败</msg></xml>"),
    (True, "code", "<xml>  <code>1</code>    <outTradeRefundNo>4688772</outTradeRefundNo>  "
                   "<msg>null</msg></xml>"),
]
AHLEAN = [
    "#*|0000|调用成功|WX|20180101010001|500|*#",
    "#*|0000",
    "#*|0001|余额不足|*#",
    "\"#*|T01|12.50|*#",
]
AHUNION = [
    "00" + "6222000000000000000 " + "0000" + "000001" + "000000000001" + "模拟交易成功" + " " * 28,
    "05" + " " * 42 + "余额不足" + " " * 32 + "X" * 100,
    "00",
]
PAYCLIENT = [
    '{"respCode":"000000","respMsg":"交易成功","data":{"amount":"12.50"}}',
    '{"respCode":" 000000 ","respMsg":"支付成功","n":1}',
    '{"respCode":"100001","respMsg":"签名错误"}',
    '{"respCode":000000}',
]
TEXTS = [
    ("RespCode", "</RespCode>", "<Resp><RespCode> null </RespCode><RespMessage>ok</RespMessage></Resp>"),
    ("|", "*#", "#*|0000|调用成功|WX|*#"),
    ("respCode", ",", '{"respCode":"000000","respMsg":"成功","n":1.5,"o":{"a":[1,2]}}'),
    ("app", ",", "appid,secret,org001"),
]

# The insurer client libraries' answers.
SIC = [
    '{"pWarnmsg":"","pErrmsg":"","pCardno":"C001","pId":"350102198005120011","pName":"陈明",'
    '"pStatusMsg":{"xming0":"陈明","fzxbm0":"350100","grzhye":12.5}}',
    '{"retCode":"0000","retMsg":"交易成功","card_no":"C9","id_no":"ID1","psn_no":"P77"}',
    '{"respCode":"000000","respMsg":"撤销成功","param":{"medCancelSn":"CX77"}}',
    '{"encryptType":"PLAIN","param":null,"respCode":"040019","respMsg":"原消费流水不存在"}',
    '{"pErrmsg":"卡片未插入","pStatusMsg":"{\\"xming0\\":\\"<&>\\"}"}',
    "<html>502</html>",
]
MPS = [
    "<response><result>0</result><msg>登记成功</msg><zylsh0> ZY88 </zylsh0></response>",
    "<result>-7</result><msg>重复登记</msg>",
    "<result>null</result><msg>",
]
ICK = ["01#350100#陈明#YB0042#x#y#z#2#a#b#c#d#e", "##", "a#b#c#d#e#f#g#1"]


def write(target, seeds):
    folder = HERE / target
    folder.mkdir(parents=True, exist_ok=True)
    for data in seeds:
        name = hashlib.sha1(data).hexdigest()
        (folder / name).write_bytes(data)


def main():
    write("fuzz_yjpay_reply", [front("amount") + r.encode() for r in YJPAY] +
          [front("message") + gbk('{"errorcode":"1001","message":"签名错误"}')])
    write("fuzz_jkzldmf_reply", [front("TotalFee") + r.encode() for r in JKZLDMF])
    write("fuzz_btpay_reply", [front(name) + gbk(r) + number(int(refund), 0, 255)
                               for refund, name, r in BTPAY])
    write("fuzz_ahlean_reply", [gbk(r) + number(3, 0, 40) + number(3, *I32) for r in AHLEAN])
    write("fuzz_ahunion_reply", [gbk(r) + number(0, 0, 6) for r in AHUNION])
    write("fuzz_payclient_reply", [gbk(r) + number(len(gbk(r)), *I32) for r in PAYCLIENT] +
          [gbk(PAYCLIENT[0]) + number(12, *I32)])
    write("fuzz_text_helpers", [front(a) + front(b) + gbk(r) + number(12, -8, 600) +
                                number(2, *I32) for a, b, r in TEXTS])
    write("fuzz_gbk", [gbk(r) + number(count, *I64) + number(index, -4, 400) + number(cut, 0, 300)
                       for r, cut, index, count in [
                           ("模拟交易成功 00", 5, 2, 4),
                           ("交易失败,请联系管理员！", 11, 45, 40),
                           ("·ASCII only", 3, 1, 2)]] +
         [b"\x81\x40\xfe\xfe\x80\xa1" + number(5, *I64) + number(0, -4, 400) + number(3, 0, 300)])
    write("fuzz_boundary_text", [front(gbk(c)) + front(gbk(z)) + o.encode() + number(cap, -3, 300)
                                 for c, z, o, cap in [
                                     ("0001", "医保电子凭证结算扫码", "999999", 2),
                                     ("张三", "", "接口返回码:100001 错误信息:签名错误", 10),
                                     ("", "Y", "交易成功" * 40, 255),
                                     ("X" * 200, "N", "fail", 0)]])
    # A driver's text, then a column's SQL type (ODBC's codes: 12 varchar,
    # 2 numeric, -5 bigint, 8 double).
    write("fuzz_odbc_reply", [r.encode() + number(t, -12, 12) for t, r in [
        (12, "ERROR: 余额不足(x);\nError while executing the query"),
        (12, "ERROR: duplicate key value\nDETAIL: Key (x)=(1) already exists.;\n"
             "Error while executing the query"),
        (12, "[unixODBC][Driver Manager]Data source name not found"),
        (12, "[Oracle][ODBC][Ora]ORA-20001: 余额不足\nORA-06512: at line 1"),
        (2, "12.50"), (-5, "9007199254740993"), (8, "1e308"), (2, "-0.01")]])
    # The insurer client libraries' answers.
    write("fuzz_sic_replies", [front(c) + gbk(r) for c, r in
                               zip(["cardno", "sfzhao", "", "telephone", "id0000", "x"], SIC)])
    write("fuzz_mps_reply", [front(c) + gbk(r) for c, r in zip(["zylsh0", "msg", "result"], MPS)])
    write("fuzz_ick_answer", [gbk(r) for r in ICK])
    write("fuzz_vendor_area", [gbk(r) + number(n, 0, 300)
                               for r, n in [("交易成功", 5), ("x" * 40, 40), ("陈明", 3)]])
    # The insurers' HTTP services' XML answers (UTF-8).
    write("fuzz_vm_answer", [front(c) + r.encode() for c, r in [
        ("jslsh0", '<?xml version="1.0" encoding="utf-8"?><response><result>0</result>'
                   "<msg>结算成功</msg><qfje00>12.5</qfje00><jslsh0> JS77 </jslsh0></response>"),
        ("jsxx00", "<response><code>0</code><message>ok</message>"
                   "<jsxx00><zfje>3.00</zfje></jsxx00></response>"),
        ("note", "<response><msg>NULL</msg><note><![CDATA[a<b]]></note></response>"),
        ("result", "<response><result>0</result><msg>结算成功")]])


if __name__ == "__main__":
    main()
