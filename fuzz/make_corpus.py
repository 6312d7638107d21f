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
TOKENS = [
    '{"code":0,"access_token":"TK1","expires_in":7200}',
    '{"code":"0","access_token":"TK1"}',
    '{"code":4294967296,"access_token":"TK2"}',
    '{"code":0,"access_token":{"v":1},"msg":"ok"}',
    '{"code":1,"msg":"签名错误"}',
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
# The SOAP services, the RB platform, the wristband vendors and the e-card.
SOAP = [
    (200, "microPay", '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
     '<soap:Body><ns2:microPayResponse xmlns:ns2="urn:x"><return>&lt;response&gt;&lt;code&gt;'
     'SUCCESS&lt;/code&gt;&lt;/response&gt;</return></ns2:microPayResponse></soap:Body>'
     '</soap:Envelope>'),
    (500, "qryPayStatus", '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
     '<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>商户未开通'
     '</faultstring></soap:Fault></soap:Body></soap:Envelope>'),
    (200, "unifyExteriorPort", '<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/">'
     '<S:Body><ns2:unifyExteriorPortResponse xmlns:ns2="http://wdzf/"><String>{"code":200}'
     '</String></ns2:unifyExteriorPortResponse></S:Body></S:Envelope>'),
    (200, "wsdl", '<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
     'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" targetNamespace="http://tempuri.org/">'
     '<wsdl:types><s:schema xmlns:s="http://www.w3.org/2001/XMLSchema" elementFormDefault='
     '"qualified" targetNamespace="http://tempuri.org/"/></wsdl:types><wsdl:service name='
     '"WSFromHospital"><wsdl:port name="WSFromHospitalSoap" binding="b"><soap:address '
     'location="http://127.0.0.1/WSFromhospital.asmx"/></wsdl:port></wsdl:service>'
     '</wsdl:definitions>'),
    (502, "reverseOrder", "<html>bad gateway</html>"),
]
RB = [
    '<?xml version="1.0" encoding="utf-8" ?>\r\n<response><result>SUCCESS</result><message>操作成功'
    '</message><data><code_message>成功</code_message><code>SUCCESS</code><channel></channel>'
    '<sign></sign><trade_no>RB1</trade_no><time_end></time_end><wt_trade_no>42</wt_trade_no>'
    '</data></response>',
    '<xml><result>SUCCESS</result><Message>交易成功</Message></xml>',
    '<response><data><code>USERPAYING</code><wt_refund_no> R9 </wt_refund_no></data>',
]
LKWL = [
    '<?xml version="1.0" encoding="utf-8" ?>\r\n<xml><body><ResponseResult><IsSuccess>1</IsSuccess>'
    '<Message>支付成功</Message><SubCode></SubCode><SubMessage></SubMessage></ResponseResult>'
    '<BarcodeTradeResult><TradeNo>4200000001</TradeNo><OutTradeNo>20240305100001</OutTradeNo>'
    '<OpenUserID>oUser01</OpenUserID><TotalAmount>12.50</TotalAmount><PaymentDateTime>'
    '20240305101500</PaymentDateTime></BarcodeTradeResult></body><sign></sign></xml>',
    '<xml><body><ResponseResult><IsSuccess>0</IsSuccess><Message>付款码已过期</Message>'
    '</ResponseResult><BarcodeTradeResult/></body></xml>',
    '<xml><IsSuccess> 1 </IsSuccess><Message>',
]
WRISTBAND = [
    '<Resp><TransactionCode></TransactionCode><RespCode>10000</RespCode><RespMessage>模拟成功'
    '</RespMessage><Data><QRUrl>https://qr/1</QRUrl><OrderId>JK-9</OrderId></Data></Resp>',
    '{"encryptType":"AES","param":{"key":"K9","url":"https://yh/pay?key=K9"},'
    '"respCode":"000000","respMsg":"处理成功","signType":"MD5"}',
    '{"code":200,"msg":"成功","payUrl":"https://qv/p/1","orderNo":"QV-1"}',
    '调用POST服务异常:HTTP 502',
]
ECARD = [
    '{"respCode":"000000","respMsg":"授权成功","data":{"idType":"01","idNo":"350102198005120011",'
    '"userName":"陈明","cardNo":"350102198005120011"}}',
    '{"respCode":"000000","data":"{\\"cardNo\\":\\"KM0100002\\",\\"birthday\\":19800512}"}',
    '{"respCode":"000000","result":{"cardNo":"C1"}}',
    '{"respCode":"100001","respMsg":"用户拒绝授权"}',
]
# The prepaid platforms' statements: a regional line (11 fields, tabs), a
# 健康通 line (9 fields, fen), the regional client's reply with the
# statement in reserve1, and FZ_PreAmtClient.ini.
REGIONAL_LINE = ("20240305\t093001\t350100.IC0100001\t陈明\t收费员张三\t898350100001\tT01\t"
                 "300001\tPT0001\t50.00\t01")
JKT_LINE = "20240305\t091000\t350100\tJK0001\t收费员张三\tT09\t300011\tJK-PT-1\t12345"
PREAMT = [
    '{"errorcode":"00","message":"下载成功","reserve1":"' + REGIONAL_LINE.replace("\t", "\\t") +
    '\\n","entity":"{\\"fileTotal\\":\\"1\\"}"}',
    '{"errorcode":"00","message":"成功","fileName":"B001.txt","fileTotal":2}',
    '{"errorcode":"1001","message":"\\u7b7e\\u540d\\u9519\\u8bef","other":[1,{"a":"}"}]}',
    '{"errorcode":"00","reserve1":"a\tb\r\nc","entity":{"fileTotal":3}}',
    '{"errorcode":"00","reserve1":{"fileTotal":3}}',
]
INI = [
    "[SETTING]\r\nLogFlag=1\r\n",
    "; 对账\n[setting]\n  logflag = \" 1 \" \n[OTHER]\nLogFlag=0\n",
    "[SETTING]\nLogFlag\n",
]

# The VM platform's replies.
YL = [
    '<?xml version="1.0" encoding="gbk" ?>\r\n<Pay><response><Header><funid></funid><sign></sign>'
    '<result>00</result><errmsg>模拟支付成功</errmsg><out_trade_no>YL1</out_trade_no>'
    '<trade_no> 42 </trade_no></Header></response></Pay>',
    '<Pay><response><Header><result>01</result><errmsg>等待</errmsg></Header><Body>'
    '<trade_status>ING</trade_status><total_fee>12.50</total_fee></Body></response></Pay>',
    '<Pay><response><Header><errmsg>无结果</errmsg></Header></response></Pay>',
    '<Pay><response><result>00',
]

VM = [
    '{"result":"success","faildes":"模拟支付成功","id":"VM1","channel_id":"42","posTrans":""}',
    '{"result":"fail","faildes":"模拟交易查询失败(退款)","status":"0","out_trade_no":"",'
    '"trade_no":""}',
    '{"result":"success","status":3,"id":null,"channel_id":{"a":[1,2]}}',
    '{"result":"unknown",',
]


SWITCHES = ('<setlist><MZYLTK name="门诊原路退启用">1</MZYLTK>'
            '<MZQRJE name="门诊二次输入金额">0</MZQRJE></setlist>')
SWITCHES_TEXT = SWITCHES.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
VENDOR_FILES = [
    '<?xml version="1.0" encoding="UTF-8"?>\n<root>\n  <CJBM00 name="厂家编码">AHLEAN</CJBM00>\n'
    '  <CJMC00 name="厂家名称">安联扫码支付</CJMC00>\n  <zffsmxlist>\n    <zffsmx>\n'
    '      <SETXML>' + SWITCHES_TEXT + '</SETXML>\n'
    '      <ZFFSBH name="支付方式编码">24</ZFFSBH>\n      <ZFMXBH name="支付明细编码">K</ZFMXBH>\n'
    '      <ZFMXMC name="支付明细名称">微信</ZFMXMC>\n      <YXBZ00 name="有效标志">1</YXBZ00>\n'
    '    </zffsmx>\n  </zffsmxlist>\n</root>\n',
    '<?xml version="1.0" encoding="UTF-8"?>\n<zffsmx><SETXML></SETXML><ZFFSBH>8</ZFFSBH>'
    '<ZFMXBH>B</ZFMXBH><ZFMXMC>银行卡</ZFMXMC><YXBZ00>0</YXBZ00></zffsmx>',
    SWITCHES,
]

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
    write("fuzz_tagged_parameters", [front(n) + front(f) + gbk(t) for n, f, t in [
        ("JFJE00", "payclient", "<JKLXBH>12</JKLXBH><JFJE00>36.8</JFJE00><COMMIT>Y</COMMIT>"),
        ("JFJE00", "../pay", "<INDATA><JFJE00>0.01</JFJE00></INDATA><JFJE00>100</JFJE00>"),
        ("INDATA", "C:\\pay", "<INDATA>a&lt;b</INDATA><ZYHGHH>门诊建档</ZYHGHH>"),
        ("ZFQDBM", "", "<ZFQDBM>null</ZFQDBM><ZFQDBM>VMPAY</ZFQDBM>")]])
    write("fuzz_token_reply", [gbk(t) for t in TOKENS])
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
    write("fuzz_soap_reply", [front(op) + body.encode() + number(status, 0, 999) + number(i % 3, 0, 2)
                              for i, (status, op, body) in enumerate(SOAP)])
    write("fuzz_rb_reply", [front("trade_no") + r.encode() for r in RB])
    write("fuzz_lkwl_reply", [front(n) + r.encode() for n, r in
                              zip(["TradeNo", "Message", "IsSuccess"], LKWL)])
    write("fuzz_wristband_reply", [front(n) + r.encode() for n, r in
                                   zip(["QRUrl", "respMsg", "msg", "RespCode"], WRISTBAND)])
    write("fuzz_ecard_reply", [r.encode() for r in ECARD])
    write("fuzz_preamt_reply", [gbk(r) for r in PREAMT] + [b'{"reserve1":"\x95\x5c\\t"}'])
    # Numbers and booleans come from the back, texts from the front.
    write("fuzz_mst_outputs", [b"2" + b"f.txt" + gbk(JKT_LINE + "\n") + bytes([0, 0, 0, 5, 1])])
    write("fuzz_statement_line", [gbk(REGIONAL_LINE) + b"\x01\x01", gbk(JKT_LINE) + b"\x00\x00",
                                  gbk("\t\t350100\t\t\t\t\t\t\t-1.5\t") + b"\x00\x01"])
    write("fuzz_statement_file", [gbk(REGIONAL_LINE + "\r\n\r\n" + REGIONAL_LINE) + b"\x00\x01",
                                  gbk(JKT_LINE + "\n" + JKT_LINE + "\nbad\n") + b"\x02\x00"])
    write("fuzz_ini_file", [gbk(i) for i in INI] + [
        # a control character ends the value; a UTF-8 file with bytes that are not
        b"; \xb6\xd4\xd5K\n[setting]\n  T\x01\x00\x00\x00]\r\nLpgFag=1\r\n\xb0\xab\xb7\xba\xad\x9e\n"
        b"LogFlag=S\x1a",
        b"\xef\xbb\xbf\xd4\xd5K\n[setting]\xb7\xba\xad\x9e\nLogFlag=0" + b"\xc6" * 22 + b"\n"])
    # Payment-vendor files, a pay-way file and a stored switch document.
    write("fuzz_vendor_file", [r.encode() for r in VENDOR_FILES] +
          [VENDOR_FILES[0].replace('encoding="UTF-8"', 'encoding="GBK"').encode("gbk")])
    # The insurers' HTTP services' XML answers (UTF-8).
    write("fuzz_vm_answer", [front(c) + r.encode() for c, r in [
        ("jslsh0", '<?xml version="1.0" encoding="utf-8"?><response><result>0</result>'
                   "<msg>结算成功</msg><qfje00>12.5</qfje00><jslsh0> JS77 </jslsh0></response>"),
        ("jsxx00", "<response><code>0</code><message>ok</message>"
                   "<jsxx00><zfje>3.00</zfje></jsxx00></response>"),
        ("note", "<response><msg>NULL</msg><note><![CDATA[a<b]]></note></response>"),
        ("result", "<response><result>0</result><msg>结算成功")]])
    write("fuzz_vm_reply", [front(n) + r.encode() for n, r in
                            zip(["id", "status", "channel_id", "result"], VM)])
    write("fuzz_yh_reply", [gbk(r) + number(n, -2, 25000) for r, n in [
        ('{"respCode":"000000","respMsg":"模拟支付成功"}', 1000),
        ('{"respCode":"200002","respMsg":"余额不足","outTradeNo":"YH0001"}', 40),
        ('{"respMsg":"无结果"}', 1000),
        ("调用payclient.dll异常！", -1)]])
    write("fuzz_yl_reply", [front(n) + r.encode() for n, r in
                            zip(["trade_no", "total_fee", "result", "trade_status"], YL)] +
          [front("errmsg") + gbk(YL[0])])

    # The insurance file exchange: replies as the front ends write them, and
    # the folder settings of Login.ini.
    crlf = "\r\n".join
    write("fuzz_exchange_reply",
          [front(code) + b"".join(front(c) for c in codes) + gbk(crlf(lines)) +
           number(len(codes), 0, 6) for code, codes, lines in EXCHANGE_REPLIES])
    write("fuzz_share_location", [front(name) + text.encode() for name, text in SHARE_LOCATIONS])


EXCHANGE_REPLIES = [
    ("zysyjs", ["jsid00", "TCZF00", "reply"],
     ["zysyjs", "reply=TRUE", "success=TRUE", "error=", "JSID00=J0001", "tczf00 = 800.5",
      "bz0000=a=b", "no equals sign", ""]),
    ("[rqdsc]", ["scid00"], ["[rqdsc]", "reply=true", "scid00=S1"]),
    ("zycdrg", [],
     ["[zycdrg]", "reply=TRUE", "success=FALSE", "error=卡号不存在", "xming0=王?芳",
      "sfsj00=930", "zhzfe0=12.5", "GSJJZF=3", "aab034_mc=福州"]),
    ("zybasy", ["cardno"], ["[zycdrg]", "reply=TRUE", "cardno=C1"]),
]
SHARE_LOCATIONS = [
    ("reply.txt", "\\\\10.0.0.5\\cdrg\\exchange"),
    ("请求.txt", "smb://front-end:4450/交换/目录"),
    ("..", "//his-srv/ybjk/"),
    ("a/b", "\\\\user:pw@srv\\s"),
    ("x", "D:\\ybjk"),
]


if __name__ == "__main__":
    main()
