-- Seed rows of the insurance side, inserted once into a database that has no
-- multi-point settlement dictionary yet. The demo works in local simulation
-- with the settlement interface switched off; a hospital switches it on with
-- Open_MZ / Open_ZY once its insurer platform is reachable.
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) VALUES
  ('多点结算接口参数', 'Open_MZ', 'N', 1, '门诊多点结算开关'),
  ('多点结算接口参数', 'Open_ZY', 'N', 2, '住院多点结算开关'),
  ('多点结算接口参数', 'Log_Open', 'Y', 3, '日志开关'),
  ('多点结算接口参数', 'SFBDMNCS', 'Y', 4, '本地模拟测试'),
  ('多点结算接口参数', 'DDJSCJBM', 'YH', 5, '平台厂家编码(YH/YL/VM)'),
  ('多点结算接口参数', 'Server_main', '127.0.0.1', 6, '主服务地址'),
  ('多点结算接口参数', 'Port_main', '18082', 7, '主服务端口'),
  ('多点结算接口参数', 'chargeaddress', 'http://127.0.0.1:18081/ddjs', 8, '结算服务地址'),
  ('多点结算接口参数', 'appid_MZ', 'MZ0001', 9, '门诊应用标识'),
  ('多点结算接口参数', 'appid_ZY', 'ZY0001', 10, '住院应用标识'),
  ('多点结算接口参数', 'termid_MZ', 'T0001', 11, '门诊终端号'),
  ('多点结算接口参数', 'termid_ZY', 'T0002', 12, '住院终端号'),
  ('多点结算接口参数', 'userid', 'ddjs', 13, '厂家用户'),
  ('多点结算接口参数', 'userpw', 'demo-secret-change-me', 14, '厂家用户密码'),
  ('多点结算接口参数', 'ReadTimeout', '60000', 15, '读超时(毫秒)'),
  ('多点结算接口参数', 'DDJSYBDK', 'N,N', 16, '异步读卡(门诊,住院)'),
  ('移动医保结算参数', 'YDJSCJBM', 'VM', 11, '移动医保厂家编码'),
  ('移动医保结算参数', 'serveraddr', 'http://127.0.0.1:18081/ydjs', 12, '移动医保服务地址'),
  ('移动医保结算参数', 'appid_MZ', 'YDMZ0001', 13, '门诊应用标识'),
  ('移动医保结算参数', 'appid_ZY', 'YDZY0001', 14, '住院应用标识'),
  ('移动医保结算参数', 'ReadTimeout', '60000', 15, '读超时(毫秒)'),
  ('病案首页(新)接口参数', 'Open_ZY', 'N', 1, 'JSON模式开关'),
  ('病案首页(新)接口参数', 'Log_Open', 'Y', 2, '日志开关'),
  ('病案首页(新)接口参数', 'Url', 'http://127.0.0.1:18083/basy', 3, '上传服务地址'),
  ('病案首页(新)接口参数', 'User', 'basy', 4, '服务用户'),
  ('病案首页(新)接口参数', 'Pwd', 'demo-secret-change-me', 5, '服务密码'),
  ('病案首页(新)接口参数', 'sysCode', 'BASYCX', 6, '撤销功能号'),
  ('病案首页(新)接口参数', 'Port', 'BASYSC', 7, '上传功能号'),
  ('医保生育(新)接口参数', 'Open_ZY', 'Y', 1, '接口开关'),
  ('医保生育(新)接口参数', 'Log_Open', 'Y', 2, '日志开关'),
  ('出院小结接口参数', 'Open_ZY', 'N', 1, 'JSON模式开关'),
  ('出院小结接口参数', 'Log_Open', 'Y', 2, '日志开关'),
  ('出院小结接口参数', 'Url', 'http://127.0.0.1:18083/cyxj', 3, '上传服务地址'),
  ('出院小结接口参数', 'User', 'basy', 4, '服务用户'),
  ('出院小结接口参数', 'Pwd', 'demo-secret-change-me', 5, '服务密码'),
  ('出院小结接口参数', 'sysCode', 'CYXJCX', 6, '撤销功能号');

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SM0000) VALUES
  ('ZY_YBBRCYJSSFBCWJ', 'N', '医保病人出院结算是否保存文件'),
  ('ZY_SFQYBASYCSJK', 'N', '病案首页传送接口(R:启用CDRG)'),
  ('ZY_BAFSSFTSFCDRG', 'N', '病案首页发送时是否同时发送CDRG');

INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (1001, 'YS_CZDYBZ', '1');

INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (12, '门诊收费处'), (21, '住院收费处');

-- Account balances and identity cards for the demo patients and cashiers.
UPDATE SF_BRZHXX SET XJYE00 = 120.5, ZZYE00 = 30, ZYE000 = 150.5 WHERE BRID00 = 100001;
UPDATE SF_BRZHXX SET XJYE00 = 0, ZZYE00 = 0, ZYE000 = 0 WHERE BRID00 <> 100001;
UPDATE BM_YGBM00 SET SFZBH0 = '350102198801010044' WHERE YGBH00 = 1001;

INSERT INTO ZY_YBJKMC (JKLXBH, JKBM00, JKBM01, JKMC00) VALUES
  (3101, 'zysydj', 'SY01', '生育登记'),
  (3102, 'zysydjcx', 'SY02', '生育登记撤销'),
  (3103, 'zysyjs', 'SY03', '生育结算'),
  (3104, 'zysyjscx', 'SY04', '生育结算撤销');

INSERT INTO BM_YBQQMB (JKCJBH, YWCJBH, JKLXBH, BWFHLX, QQMB00) VALUES
  ('YH', '2', '20017', 0,
   '{"jklxbh":"#JKLXBH#","mzzybz":"#MZZYBZ#","czy000":"#CZY000#","brid00":"#BRID00#","ddlsh0":"#DDLSH0#","inxml":"#INTXML#"}');

-- Insurer client libraries: the demo outpatient's waiting prescription, and a
-- mobile settlement of his that can be reversed.
INSERT INTO SST_JSDP_JBXX (XTGZH0, BRID00, ZYID00, CARDNO, FBBH00, HJJE00, AKC190, GHKSMC, YSXM00,
                           BQMC00, CFXMS0) VALUES
  ('XT2024030500001', 100001, 0, 'YB35010000001', 1, 36.5, 'MZ2024030500001', '内科', '王医生',
   '上呼吸道感染', 2);
INSERT INTO SF_JZB000 (JZDH00, BRID00, JZY000, JZRQ00, YBSM04, YBSM05, YBSM06, YBSM11) VALUES
  (880001, 100001, 1001, '2024-03-05 09:30:00', 'XT2024030500001', 'DJ2024030500001', '',
   'MON2024030500001');
