-- Seed rows for a new reference database: the payment platform dictionary
-- and the payment methods of a typical cashier's desk. Inserted only into an
-- empty database.
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) VALUES
  ('支付统一平台参数', 'PAY_Virtual_Open', 'N', 1, '模拟交易开关'),
  ('支付统一平台参数', 'PAY_Virtual_Error', 'N', 2, '模拟失败开关'),
  ('支付统一平台参数', 'PAY_Virtual_Query', 'N', 3, '模拟查询开关'),
  ('支付统一平台参数', 'Log_Open', 'Y', 4, '日志开关'),
  ('支付统一平台参数', 'serveraddr', 'http://127.0.0.1:18080/pay', 5, '平台服务地址'),
  ('支付统一平台参数', 'serveraddr_tk', 'http://127.0.0.1:18080/refund', 6, '退款服务地址'),
  ('支付统一平台参数', 'appid', 'HOSP0001', 7, '应用标识'),
  ('支付统一平台参数', 'appsecret', 'demo-secret-change-me', 8, '应用密钥'),
  ('支付统一平台参数', 'YLTKSFQYDJ', 'N,Y', 9, '退款模式(门诊,住院)'),
  ('支付统一平台参数', 'DDCXQXDDSJ', '30', 10, '订单查询取消等待秒数'),
  ('支付统一平台参数', 'MZMLZFFS', '0', 11, '门诊模拟支付方式'),
  ('支付统一平台参数', 'ZYMLZFFS', '0', 12, '住院模拟支付方式'),
  ('支付统一平台参数', 'orgCode', '450000001', 13, '机构编码'),
  ('支付统一平台参数', 'Not_Refund_ZFQDBM', 'ZHLDZF', 14, '不可退款渠道'),
  ('福建预交金统一平台', 'Open_MZ', 'N', 1, '门诊预交金平台开关'),
  ('福建预交金统一平台', 'Open_ZY', 'N', 2, '住院预交金平台开关'),
  ('福建预交金统一平台', 'Log_Open', 'Y', 3, '日志开关'),
  ('移动医保结算参数', 'Open_MZ', 'N', 1, '门诊移动医保开关'),
  ('移动医保结算参数', 'Open_ZY', 'N', 2, '住院移动医保开关'),
  ('移动医保结算参数', 'Log_Open', 'Y', 3, '日志开关');

INSERT INTO BM_ZFFS00 (ZFFSBH, ZFFSMC) VALUES
  (1, '现金'),
  (8, '银行卡'),
  (24, '微信扫码'),
  (25, '支付宝扫码'),
  (28, '聚合扫码');

-- The demo hospital, its patients, admissions and cashiers. Patient 100003
-- has no active card; admission 6001 comes from an older system and keeps its
-- number padded to the CHAR(12) column, 6002 is stored as typed.
INSERT INTO BM_YYXX00 (YYID00, YYMC00) VALUES ('450000001', '示范人民医院');

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, YBKH00, YBID00, BRXM00, BRXB00, BRCSRQ, BRZJLX, BRZJBH,
                       BRDH00, BRLXXM, BRLXDZ, BRLXDH, FBBH00, YBLB00, YBBRLB) VALUES
  (100001, 'BL100001', 'YB35010000001', 'YBID0001', '陈明', '男', '1980-05-12', '01',
   '350102198005120011', '13800000001', '陈红', '福州市鼓楼区东街1号', '13900000001', 1, '1', '11'),
  (100002, 'BL100002', 'YB35010000002', 'YBID0002', '林小芳', '女', '1992-11-03', '01',
   '350103199211030022', '13800000002', '林大海', '福州市台江区江滨路8号', '13900000002', 2, '2', '21'),
  (100003, 'BL100003', '', '', '黄伟', '男', '1975-02-28', '01',
   '350104197502280033', '13800000003', '', '福州市仓山区上渡路3号', '', 1, '', '');

INSERT INTO IC_YHXX00 (BRID00, ICKH00, ICKNBH, KMH000, KLDH00, ICKSX0, ZT0000) VALUES
  (100001, 'IC0100001', 'NB0100001', 'KM0100001', '1', '1', '1'),
  (100002, 'IC0100002', 'NB0100002', 'KM0100002', '1', '1', '1'),
  (100003, 'IC0100003', 'NB0100003', 'KM0100003', '1', '1', '0');

INSERT INTO ZY_BRXXB0 (ZYID00, ZYH000, BRID00, YBZYH0, RYRQ00, RYSJ00, RYLB00, RYBQ00, DQBQ00,
                       RYCWH0, CYRQ00, CYSJ00, FBBH00, TYJE00) VALUES
  (6001, 'ZY2024001   ', 100002, 'YBZY2024001', '2024-03-01', '08:30:00', '1', 12, 12, '12-05',
   '', '', 2, 0),
  (6002, 'ZY2024002', 100001, '', '2024-03-04', '15:10:00', '2', 21, 22, '22-01', '', '', 1, 0);

INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XB0000, XKH000, BMBH00, BMMC00, YSZJHM) VALUES
  (1001, '收费员张三', '男', '', 12, '门诊收费处', '350102198801010044'),
  (1002, '收费员李四', '女', '', 21, '住院收费处', '350102199002020055');

INSERT INTO SF_BRZHXX (BRID00, ZHYE00, TYJE00) VALUES (100001, 0, 0), (100002, 0, 0), (100003, 0, 0);

INSERT INTO BM_ZFFSMX (ZFMXBH, ZFMXMC, ZFFSBH) VALUES
  ('B', '银行卡', 8),
  ('K', '微信', 24),
  ('K1', '微信医保', 24),
  ('L', '支付宝', 25),
  ('L1', '支付宝医保', 25),
  ('M', '聚合扫码', 28),
  ('X', '现金', 1);

INSERT INTO BM_ZFQD00 (ZFQDBM, ZFQDMC, CGXYBM, XTCSZM) VALUES
  ('YHPAY', '统一支付平台', '000000', 'Y'),
  ('YHZF', '统一支付平台', '000000', ''),
  ('VMPAY', '院内支付', 'success', 'M'),
  ('QROF', '院内支付', 'success', ''),
  ('LKWL', 'LKWL支付', '1', 'P'),
  ('LKWLPAY', 'LKWL支付', '1', ''),
  ('JKZLPAY', '健康之路当面付', '10000', 'R'),
  ('YLPAY', '医联支付', '00', 'Q'),
  ('RBPAY', '睿博支付', 'SUCCESS', ''),
  ('RBZF', '睿博支付', 'SUCCESS', ''),
  ('YJPAY', '易家支付', '2', 'J'),  -- the channel answers the order status: 2 paid
  ('BTPAY', 'BTPAY支付', '1', 'T');  -- the plug-in's PayCode 1: paid

INSERT INTO BM_ZFJKLX (JKLXBH, JKLXMC, TRANSTYPE) VALUES
  (0, '支付平台客户端设置', 'hop.trade.setinfo'),
  (3, '门诊扫码支付', 'hop.trade.pay'),
  (4, '门诊缴费', 'hop.trade.pay'),
  (5, '住院预交金', 'hop.trade.pay'),
  (6, '住院出院结算', 'hop.trade.pay'),
  (98, '银行卡终端签到', 'hop.pos.signin'),
  (99, '银行卡POS结算单', 'hop.pos.settle'),
  (2000, '腕带付床头卡', 'portal.wb.getWristbandCode');

INSERT INTO BM_ZFQDPZ (MZZYBZ, JKLXBH, ZFFS00, JFBZ00, ZFQDBM) VALUES
  ('0', 3, 0, NULL, 'YHPAY'),
  ('0', 4, 0, NULL, 'VMPAY'),
  ('0', 4, 8, NULL, 'YLPAY'),
  ('1', 5, 0, NULL, 'VMPAY'),
  ('1', 5, 8, NULL, 'YLPAY'),
  ('1', 6, 0, NULL, 'VMPAY'),
  -- Outpatient settlements scanned with WeChat go to JKZLPAY (its order
  -- query and cancellation too), with Alipay to YJPAY.
  ('0', 4, 24, NULL, 'JKZLPAY'),
  ('0', 4, 25, NULL, 'YJPAY'),
  ('0', 10, 24, NULL, 'JKZLPAY'),
  -- The insurance settlement's payments.
  ('0', 12, 0, NULL, 'VMPAY'),
  ('1', 12, 0, NULL, 'VMPAY');

-- Order serials and payment document numbers continue from the demo data.
INSERT INTO hisdb_sequences (name, value) VALUES
  ('SQ_BM_ZFRZ00_DDLSH0', 100000),
  ('SQ_SF_BRJFB0_DJH000', 500000),
  ('SQ_ZY_BRJFB0_DJH000', 700000);


-- The mobile-insurance messages: the dictionary of their platform, two
-- departments, patient 100001's visit 5001 (an insured patient) and patient
-- 100002's visit 5002 (no insurance card), with their prescriptions,
-- examinations and the visit's pickup at the pharmacy machine.
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) VALUES
  ('移动医保结算参数', 'serveraddr', 'http://127.0.0.1:18080/mobile', 4, '平台服务地址'),
  ('移动医保结算参数', 'appid_MZ', 'YDMZ0001', 5, '门诊应用标识'),
  ('移动医保结算参数', 'appsecret_MZ', 'demo-mz-secret-change-me', 6, '门诊应用密钥'),
  ('移动医保结算参数', 'appid_ZY', 'YDZY0001', 7, '住院应用标识'),
  ('移动医保结算参数', 'appsecret_ZY', 'demo-zy-secret-change-me', 8, '住院应用密钥'),
  ('移动医保结算参数', 'Msg_Open', 'N', 9, '结果提示开关'),
  ('移动医保结算参数', 'QYXSTSKQ', 'N', 10, '取药状态推送开关');

INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (31, '内科门诊'), (32, '儿科门诊');

INSERT INTO SF_BRXXB0 (GHID00, BRID00, GHH000, GHY000, GHYXM0, JZYS00, JZYSXM, GHRQ00, GHSJ00,
                       GHKS00) VALUES
  (5001, 100001, 'MZ20240305001', 1001, '收费员张三', 2001, '王医生', '20240305', '09:12:30', 31),
  (5002, 100002, 'MZ20240305002', 1001, '收费员张三', 2002, '李医生', '20240305', '10:05:00', 32);

INSERT INTO YF_MZCF00 (CFLSH0, BRID00, GHID00, CFZJE0) VALUES
  ('CF5001A', 100001, 5001, 36.5),
  ('CF5001B', 100001, 5001, 12),
  ('CF5002A', 100002, 5002, 20);

INSERT INTO YJ_YW0000 (YJDH00, BRID00, ZYGHID, MZZYBZ, ZJE000) VALUES
  (800001, 100001, 5001, '0', 80),
  (800002, 100001, 6002, '1', 300);

INSERT INTO SST_CFLSH0_LOG (XTGZH0, BRID00, GHID00, CZRQ00) VALUES
  ('ZZ202403050001', 100001, 5001, '2024-03-05 09:40:00'),
  ('ZZ202403050007', 100001, 5001, '2024-03-05 09:55:00');
-- Sample payment vendors for the vendor configuration: AHLEAN serves WeChat
-- and Alipay scans, AHUNION the bank terminal.
INSERT INTO BM_CJZFMX (CJBM00, CJMC00, SETXML, ZFFSBH, ZFMXBH, ZFMXMC, YXBZ00) VALUES
  ('AHLEAN', '安联扫码支付', '<setlist><MZYLTK name="门诊原路退启用">1</MZYLTK><MZQRJE name="门诊二次输入金额">0</MZQRJE><MZTMSR name="门诊输入条形码">1</MZTMSR><ZYYLTK name="住院原路退启用">1</ZYYLTK><ZYQRJE name="住院二次输入金额">0</ZYQRJE><ZYTMSR name="住院输入条形码">1</ZYTMSR></setlist>', 24, 'K', '微信', '1'),
  ('AHLEAN', '安联扫码支付', '<setlist><MZYLTK name="门诊原路退启用">1</MZYLTK><MZQRJE name="门诊二次输入金额">0</MZQRJE><MZTMSR name="门诊输入条形码">1</MZTMSR><ZYYLTK name="住院原路退启用">0</ZYYLTK><ZYQRJE name="住院二次输入金额">0</ZYQRJE><ZYTMSR name="住院输入条形码">0</ZYTMSR></setlist>', 25, 'L', '支付宝', '1'),
  ('AHUNION', '安银联合支付', '<setlist><MZYLTK name="门诊原路退启用">0</MZYLTK><MZQRJE name="门诊二次输入金额">1</MZQRJE><MZTMSR name="门诊输入条形码">0</MZTMSR><ZYYLTK name="住院原路退启用">0</ZYYLTK><ZYQRJE name="住院二次输入金额">1</ZYQRJE><ZYTMSR name="住院输入条形码">0</ZYTMSR></setlist>', 8, 'B', '银行卡', '1');
