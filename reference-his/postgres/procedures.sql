-- Stored procedures of the reference HIS on PostgreSQL, in PL/pgSQL. They
-- answer and write as the SQLite reference database's registered procedures
-- do, for the same data.
--
-- How they meet the port:
-- * A stored procedure is a function with OUT parameters, called in named
--   notation with the host's parameter names (the server folds them to lower
--   case, as it folded the names below). Every input is text with a default,
--   so a caller that leaves one out gets NULL, as on SQLite, and numbers are
--   read tolerantly.
-- * A function cannot end the caller's transaction: where a SQLite procedure
--   commits on PCOMMIT = 'Y', this one leaves its work to the next COMMIT
--   statement of the flow or the host.
--
-- Dropped and created again on every install (OUT parameters cannot be
-- replaced in place).

-- SP_ZY_PAY_YNCYJSSJXR: at a discharge settlement whose refund goes back
-- inside the hospital first, hold the refund amount |PJFJE00| on the
-- admission (ZY_BRXXB0.TYJE00) and mark the order's log row as held, so the
-- cashier cannot pay the same money out twice while the channel refund is
-- pending. PZXZT00 1 held, 0 refused (with PERRMSG).
DROP FUNCTION IF EXISTS SP_ZY_PAY_YNCYJSSJXR;
CREATE FUNCTION SP_ZY_PAY_YNCYJSSJXR(
  PDDLSH0 text DEFAULT NULL, PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL,
  PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL, PJFJE00 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  admission numeric := refhis_number(PZYGHID);
  patient numeric := refhis_number(PBRID00);
  amount numeric := abs(refhis_number(PJFJE00));
BEGIN
  IF NOT EXISTS (SELECT 1 FROM ZY_BRXXB0
                  WHERE ZYID00 = admission AND (patient <= 0 OR BRID00 = patient)) THEN
    PZXZT00 := 0;
    PERRMSG := '住院登记信息不存在(ZYID00=' || refhis_number_text(admission) ||
               ',BRID00=' || refhis_number_text(patient) || ')';
    RETURN;
  END IF;
  UPDATE ZY_BRXXB0 SET TYJE00 = coalesce(TYJE00, 0) + amount WHERE ZYID00 = admission;
  UPDATE BM_ZFRZ00 SET TKJYLX = 'DJ', TKDJJE = amount WHERE DDLSH0 = PDDLSH0;
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- SP_SF_PAY_ZFRZ00: registers a platform-client payment or refund. Creates
-- the order's BM_ZFRZ00 header with a new serial (date and sequence
-- SQ_BM_ZFRZ00_DDLSH0) and its BM_ZFRZMX field rows from the templates
-- BM_ZFRZMB. Refuses (PZXZT00 0 with PERRMSG) unknown interface types, sides
-- or directions, a zero amount, an unknown patient, and a refund of an order
-- that was never paid or of more than is left of it.
DROP FUNCTION IF EXISTS SP_SF_PAY_ZFRZ00;
CREATE FUNCTION SP_SF_PAY_ZFRZ00(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PZYGHID text DEFAULT NULL,
  PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL,
  PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL, PJZDH00 text DEFAULT NULL,
  PYJDH00 text DEFAULT NULL, PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PFKTM00 text DEFAULT NULL, PTKDDH0 text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_jklxbh numeric := refhis_number(PJKLXBH);
  v_brid00 numeric := refhis_number(PBRID00);
  v_zyghid numeric := refhis_number(PZYGHID);
  v_czy000 numeric := refhis_number(PCZY000);
  v_jzdh00 numeric := refhis_number(PJZDH00);
  v_yjdh00 numeric := refhis_number(PYJDH00);
  v_zffs00 numeric := refhis_number(PZFFS00);
  v_jfje00 numeric := refhis_number(PJFJE00);
  v_zyhghh text := coalesce(refhis_trim(PZYHGHH), '');
  v_czyxm0 text := coalesce(refhis_trim(PCZYXM0), '');
  v_mzzybz text := coalesce(refhis_trim(PMZZYBZ), '');
  v_jfbz00 text := coalesce(refhis_trim(PJFBZ00), '');
  v_zffsmc text := coalesce(refhis_trim(PZFFSMC), '');
  v_fktm00 text := coalesce(refhis_trim(PFKTM00), '');
  v_tkddh0 text := coalesce(refhis_trim(PTKDDH0), '');
  v_incs00 text := coalesce(refhis_trim(PINCS00), '');
  v_jklxmc text;
  v_brxm00 text := '';
  v_yyid00 text;
  v_ddlsh0 text;
  v_paid numeric;
  v_left numeric;
BEGIN
  PZXZT00 := 0;
  PDDLSH0 := '';
  SELECT coalesce(refhis_trim(JKLXMC), '') INTO v_jklxmc FROM BM_ZFJKLX WHERE JKLXBH = v_jklxbh;
  IF NOT FOUND THEN
    PERRMSG := '接口类型[' || refhis_number_text(v_jklxbh) || ']未定义';
    RETURN;
  END IF;
  IF v_mzzybz NOT IN ('0', '1') THEN
    PERRMSG := '门诊住院标志[' || v_mzzybz || ']无效';
    RETURN;
  END IF;
  IF v_jfbz00 NOT IN ('0', '1') THEN
    PERRMSG := '缴费标志[' || v_jfbz00 || ']无效';
    RETURN;
  END IF;
  IF abs(v_jfje00) < 0.005 THEN
    PERRMSG := '缴费金额不能为0';
    RETURN;
  END IF;
  IF v_brid00 > 0 THEN
    SELECT coalesce(refhis_trim(BRXM00), '') INTO v_brxm00 FROM BM_BRXXB0 WHERE BRID00 = v_brid00;
    IF NOT FOUND THEN
      PERRMSG := '病人信息不存在(BRID00=' || refhis_number_text(v_brid00) || ')';
      RETURN;
    END IF;
  END IF;
  IF v_jfbz00 = '1' THEN
    SELECT abs(JFJE00) INTO v_paid FROM BM_ZFRZ00
     WHERE DDLSH0 = v_tkddh0 AND BRID00 = v_brid00 AND JFBZ00 = '0' AND JKXYBM = '000000'
     LIMIT 1;
    IF v_tkddh0 = '' OR NOT FOUND THEN
      PERRMSG := '原支付订单[' || v_tkddh0 || ']不存在或未支付成功';
      RETURN;
    END IF;
    SELECT coalesce(v_paid, 0) - coalesce(sum(abs(JFJE00)), 0) INTO v_left FROM BM_ZFRZ00
     WHERE TKDDH0 = v_tkddh0 AND JFBZ00 = '1' AND JKXYBM = '000000';
    IF abs(v_jfje00) > v_left + 0.005 THEN
      PERRMSG := '退款金额[' || refhis_amount_text(v_jfje00) || ']超过原订单可退金额[' ||
                 refhis_amount_text(v_left) || ']';
      RETURN;
    END IF;
  END IF;

  v_yyid00 := coalesce(refhis_trim(SF_SF_GETYYID00()), '');
  v_ddlsh0 := to_char(localtimestamp, 'YYYYMMDD') || nextval('SQ_BM_ZFRZ00_DDLSH0');
  -- The document the order pays: an admission's deposit slip, a new
  -- outpatient file's payment slip, or the outpatient settlement.
  INSERT INTO BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JKLXBH, JFBZ00, DJH000, ZFFS00, ZFFSMC, ZFQDBM,
                         JFJE00, ZYGHID, ZYHGHH, CZY000, CZYXM0, JZDH00, YJDH00, FKTM00, TKDDH0,
                         BZ0000, ZXZTBZ, CZRQ00)
  VALUES (v_ddlsh0, v_brid00, v_mzzybz, v_jklxbh, v_jfbz00,
          CASE WHEN v_mzzybz = '1' THEN v_yjdh00
               WHEN v_zyhghh = '门诊建档' THEN v_zyghid ELSE v_jzdh00 END,
          v_zffs00, v_zffsmc, 'YHPAY', v_jfje00, v_zyghid, v_zyhghh, v_czy000, v_czyxm0,
          v_jzdh00, v_yjdh00, v_fktm00, v_tkddh0, v_incs00, '0', refhis_now_text());

  -- The message fields from the templates of every type and of the order's
  -- own type, numbered afresh within each group.
  INSERT INTO BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00)
  SELECT v_ddlsh0, refhis_trim(m.CSLXMC), refhis_trim(m.ZDBM00), coalesce(refhis_trim(m.ZDSM00), ''),
         CASE WHEN left(s.source, 1) = '=' THEN substr(s.source, 2)
              ELSE CASE s.source
                     WHEN 'DDLSH0' THEN v_ddlsh0
                     WHEN 'TKDDH0' THEN v_tkddh0
                     WHEN 'JFJE00' THEN refhis_amount_text(v_jfje00)
                     WHEN 'FKTM00' THEN v_fktm00
                     WHEN 'BRID00' THEN refhis_number_text(v_brid00)
                     WHEN 'BRXM00' THEN v_brxm00
                     WHEN 'ZYGHID' THEN refhis_number_text(v_zyghid)
                     WHEN 'ZYHGHH' THEN v_zyhghh
                     WHEN 'CZY000' THEN refhis_number_text(v_czy000)
                     WHEN 'CZYXM0' THEN v_czyxm0
                     WHEN 'ZFFS00' THEN refhis_number_text(v_zffs00)
                     WHEN 'ZFFSMC' THEN v_zffsmc
                     WHEN 'JKLXMC' THEN v_jklxmc
                     WHEN 'YYID00' THEN v_yyid00
                     WHEN 'INCS00' THEN v_incs00
                     WHEN 'JZDH00' THEN refhis_number_text(v_jzdh00)
                     WHEN 'YJDH00' THEN refhis_number_text(v_yjdh00)
                     WHEN 'MZZYBZ' THEN v_mzzybz
                     ELSE '' END END,
         '0',
         row_number() OVER (PARTITION BY refhis_trim(m.CSLXMC) ORDER BY m.JKLXBH, m.MXID00)
    FROM BM_ZFRZMB m
    CROSS JOIN LATERAL (SELECT coalesce(refhis_trim(m.SJLY00), '') AS source) s
   WHERE m.JFBZ00 = v_jfbz00 AND (m.JKLXBH = 0 OR m.JKLXBH = v_jklxbh);

  PZXZT00 := 1;
  PDDLSH0 := v_ddlsh0;
  PERRMSG := '';
END $$;

-- SP_SF_PAY_POSLSZ: journals a bank-card payment of order PDDLSH0 with the
-- card information PYHJYXX. PZXZT00 1 journaled, 0 when the order is
-- journaled already.
DROP FUNCTION IF EXISTS SP_SF_PAY_POSLSZ;
CREATE FUNCTION SP_SF_PAY_POSLSZ(
  PDDLSH0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  PZFFSBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PBRXM00 text DEFAULT NULL,
  PZYID00 text DEFAULT NULL, PZYH000 text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PCZYKS0 text DEFAULT NULL, PDJH000 text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PYHJYXX text DEFAULT NULL, PBYRC00 text DEFAULT NULL,
  PQDCJBM text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_order text := coalesce(refhis_trim(PDDLSH0), '');
BEGIN
  IF EXISTS (SELECT 1 FROM SF_POSLSZ WHERE DDLSH0 = v_order) THEN
    PZXZT00 := 0;
    PERRMSG := 'POS流水[' || v_order || ']已登记';
    RETURN;
  END IF;
  INSERT INTO SF_POSLSZ (DDLSH0, MZZYBZ, JFBZ00, ZFFSBH, BRID00, BRXM00, ZYID00, ZYH000, CZY000,
                         CZYXM0, CZYKS0, DJH000, JFJE00, YHJYXX, BYRC00, QDCJBM, DJSJ00)
  VALUES (v_order, coalesce(refhis_trim(PMZZYBZ), ''), coalesce(refhis_trim(PJFBZ00), ''),
          refhis_number(PZFFSBH), refhis_number(PBRID00), coalesce(refhis_trim(PBRXM00), ''),
          refhis_number(PZYID00), coalesce(refhis_trim(PZYH000), ''), refhis_number(PCZY000),
          coalesce(refhis_trim(PCZYXM0), ''), refhis_number(PCZYKS0), refhis_number(PDJH000),
          refhis_number(PJFJE00), coalesce(refhis_trim(PYHJYXX), ''),
          coalesce(refhis_trim(PBYRC00), ''), coalesce(refhis_trim(PQDCJBM), ''),
          refhis_now_text());
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- The patients' prepaid accounts: a top-up (kind 'CZ') or a withdrawal
-- ('TK') as the prepaid platform's procedures book them. Outpatient accounts
-- (type '01') are found by the patient's active card (face or card number)
-- and kept in SF_BRZHXX; admission accounts (type '02') by the admission
-- number, kept in ZY_YJJZH0; either is opened on first use. Every booking is
-- journaled in BM_YJJLS0, at most once per order serial. OUT_RETCODE '00'
-- booked; '01' to '06' refused with OUT_RETMSG.
CREATE OR REPLACE FUNCTION refhis_book(
  kind text, IN_OPERETORID text, IN_OPERETORNAME text, IN_CARDTYPE text, IN_CARDNO text,
  IN_ACCOUNTTYPE text, booking_type text, IN_AMOUNT text, IN_CHANNELTYPE text,
  IN_OUTRECHARGENO text, IN_POSTRANS text, IN_NOTES text, IN_TKJYLX text,
  OUT OUT_RETCODE text, OUT OUT_RETMSG text, OUT OUT_BALANCE numeric, OUT OUT_TRACETIME text,
  OUT OUT_TRACENO text)
LANGUAGE plpgsql AS $$
DECLARE
  v_order text := coalesce(refhis_trim(IN_OUTRECHARGENO), '');
  v_amount_text text := coalesce(refhis_trim(IN_AMOUNT), '');
  v_amount numeric := refhis_number(IN_AMOUNT);
  v_type text := coalesce(refhis_trim(IN_ACCOUNTTYPE), '');
  v_number text := coalesce(refhis_trim(IN_CARDNO), '');
  v_patient numeric := 0;
  v_admission numeric := 0;
  v_balance numeric;
  v_trace text;
  v_time text;
BEGIN
  OUT_BALANCE := 0;
  OUT_TRACETIME := '';
  OUT_TRACENO := '';
  IF NOT v_amount > 0 THEN
    OUT_RETCODE := '04';
    OUT_RETMSG := '金额[' || v_amount_text || ']无效';
    RETURN;
  END IF;
  IF v_order = '' THEN
    OUT_RETCODE := '05';
    OUT_RETMSG := '外部充值单号不能为空';
    RETURN;
  END IF;
  IF v_type = '01' THEN
    SELECT BRID00 INTO v_patient FROM IC_YHXX00
     WHERE ZT0000 = '1' AND (trim(KMH000) = v_number OR trim(ICKH00) = v_number) LIMIT 1;
    IF v_number = '' OR NOT FOUND THEN
      OUT_RETCODE := '02';
      OUT_RETMSG := '卡号[' || v_number || ']不存在或已停用';
      RETURN;
    END IF;
    INSERT INTO SF_BRZHXX (BRID00, ZHYE00, TYJE00) VALUES (v_patient, 0, 0)
      ON CONFLICT DO NOTHING;
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM SF_BRZHXX WHERE BRID00 = v_patient;
  ELSIF v_type = '02' THEN
    SELECT ZYID00, BRID00 INTO v_admission, v_patient FROM ZY_BRXXB0
     WHERE trim(ZYH000) = v_number LIMIT 1;
    IF v_number = '' OR NOT FOUND THEN
      OUT_RETCODE := '03';
      OUT_RETMSG := '住院号[' || v_number || ']不存在';
      RETURN;
    END IF;
    INSERT INTO ZY_YJJZH0 (ZYID00, BRID00, ZHYE00) VALUES (v_admission, v_patient, 0)
      ON CONFLICT DO NOTHING;
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM ZY_YJJZH0 WHERE ZYID00 = v_admission;
  ELSE
    OUT_RETCODE := '01';
    OUT_RETMSG := '账户类型[' || v_type || ']无效';
    RETURN;
  END IF;

  IF EXISTS (SELECT 1 FROM BM_YJJLS0 WHERE JYLX00 = kind AND WBDDH0 = v_order) THEN
    OUT_RETCODE := '05';
    OUT_RETMSG := '订单[' || v_order || ']已入账';
    RETURN;
  END IF;
  IF kind = 'TK' AND v_balance + 0.005 < v_amount THEN
    OUT_RETCODE := '06';
    OUT_RETMSG := '账户余额不足(余额' || refhis_number_text(v_balance) || ')';
    RETURN;
  END IF;
  v_balance := v_balance + CASE WHEN kind = 'CZ' THEN v_amount ELSE -v_amount END;
  IF v_type = '01' THEN
    UPDATE SF_BRZHXX SET ZHYE00 = v_balance WHERE BRID00 = v_patient;
  ELSE
    UPDATE ZY_YJJZH0 SET ZHYE00 = v_balance WHERE ZYID00 = v_admission;
  END IF;

  v_trace := nextval('SQ_BM_YJJLS0_JYLSH0')::text;
  v_time := refhis_now_text();
  INSERT INTO BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KLX000, KH0000, BRID00, ZYID00, CZLX00, QDLX00,
                         TKJYLX, JYJE00, ZHYE00, WBDDH0, POSJY0, CZY000, CZYXM0, BZ0000, JYSJ00)
  VALUES (v_trace, kind, v_type, coalesce(refhis_trim(IN_CARDTYPE), ''), v_number, v_patient,
          v_admission, coalesce(refhis_trim(booking_type), ''),
          coalesce(refhis_trim(IN_CHANNELTYPE), ''), coalesce(refhis_trim(IN_TKJYLX), ''),
          CASE WHEN kind = 'CZ' THEN v_amount ELSE -v_amount END, v_balance, v_order,
          coalesce(refhis_trim(IN_POSTRANS), ''), coalesce(refhis_trim(IN_OPERETORID), ''),
          coalesce(refhis_trim(IN_OPERETORNAME), ''), coalesce(refhis_trim(IN_NOTES), ''), v_time);

  OUT_RETCODE := '00';
  OUT_RETMSG := CASE WHEN kind = 'CZ' THEN '充值成功' ELSE '退款成功' END;
  OUT_BALANCE := v_balance;
  OUT_TRACETIME := v_time;
  OUT_TRACENO := v_trace;
END $$;

-- SP_PAY_YJJ_ZHCZ (top-up, booked with IN_DEPOSITTYPE) and SP_PAY_YJJ_ZHTK
-- (withdrawal, booked with IN_WITHDRAWTYPE): the prepaid platform's
-- bookings. Each takes the other's type too and ignores it, as the SQLite
-- procedures ignore inputs they do not read.
DROP FUNCTION IF EXISTS SP_PAY_YJJ_ZHCZ;
CREATE FUNCTION SP_PAY_YJJ_ZHCZ(
  IN_OPERETORID text DEFAULT NULL, IN_OPERETORNAME text DEFAULT NULL, IN_TERMNO text DEFAULT NULL,
  IN_CARDTYPE text DEFAULT NULL, IN_CARDNO text DEFAULT NULL, IN_ACCOUNTTYPE text DEFAULT NULL,
  IN_IDNO text DEFAULT NULL, IN_DEPOSITTYPE text DEFAULT NULL, IN_AMOUNT text DEFAULT NULL,
  IN_CHANNELTYPE text DEFAULT NULL, IN_OUTRECHARGENO text DEFAULT NULL,
  IN_RECHARGENO text DEFAULT NULL, IN_EXTERNALNO text DEFAULT NULL,
  IN_POSTRANS text DEFAULT NULL, IN_NOTES text DEFAULT NULL, IN_TKJYLX text DEFAULT NULL,
  IN_WITHDRAWTYPE text DEFAULT NULL,
  OUT OUT_RETCODE text, OUT OUT_RETMSG text, OUT OUT_BALANCE numeric, OUT OUT_TRACETIME text,
  OUT OUT_TRACENO text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_book('CZ', IN_OPERETORID, IN_OPERETORNAME, IN_CARDTYPE, IN_CARDNO,
                            IN_ACCOUNTTYPE, IN_DEPOSITTYPE, IN_AMOUNT, IN_CHANNELTYPE,
                            IN_OUTRECHARGENO, IN_POSTRANS, IN_NOTES, IN_TKJYLX)
$$;

DROP FUNCTION IF EXISTS SP_PAY_YJJ_ZHTK;
CREATE FUNCTION SP_PAY_YJJ_ZHTK(
  IN_OPERETORID text DEFAULT NULL, IN_OPERETORNAME text DEFAULT NULL, IN_TERMNO text DEFAULT NULL,
  IN_CARDTYPE text DEFAULT NULL, IN_CARDNO text DEFAULT NULL, IN_ACCOUNTTYPE text DEFAULT NULL,
  IN_IDNO text DEFAULT NULL, IN_WITHDRAWTYPE text DEFAULT NULL, IN_AMOUNT text DEFAULT NULL,
  IN_CHANNELTYPE text DEFAULT NULL, IN_OUTRECHARGENO text DEFAULT NULL,
  IN_RECHARGENO text DEFAULT NULL, IN_EXTERNALNO text DEFAULT NULL,
  IN_POSTRANS text DEFAULT NULL, IN_NOTES text DEFAULT NULL, IN_TKJYLX text DEFAULT NULL,
  IN_DEPOSITTYPE text DEFAULT NULL,
  OUT OUT_RETCODE text, OUT OUT_RETMSG text, OUT OUT_BALANCE numeric, OUT OUT_TRACETIME text,
  OUT OUT_TRACENO text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_book('TK', IN_OPERETORID, IN_OPERETORNAME, IN_CARDTYPE, IN_CARDNO,
                            IN_ACCOUNTTYPE, IN_WITHDRAWTYPE, IN_AMOUNT, IN_CHANNELTYPE,
                            IN_OUTRECHARGENO, IN_POSTRANS, IN_NOTES, IN_TKJYLX)
$$;

-- ---- refunds inside the hospital around an object channel's refund ---------

-- SP_SF_PAY_YNZFQR: confirms an order (no mode, or mode '0'), or takes one
-- step of the hospital's refund modes PYNZXMS: '1' refund inside the
-- hospital first, '2' confirm such a refund, '3' turn a failed one into
-- cash, '4' hold the amount, '5' release it. PQTBYCS is the caller's label.
-- PZXZT00 1 done, 0 refused (with PERRMSG).
DROP FUNCTION IF EXISTS SP_SF_PAY_YNZFQR;
CREATE FUNCTION SP_SF_PAY_YNZFQR(
  PDDLSH0 text DEFAULT NULL, PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL,
  PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL, PJFJE00 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL, PYNZXMS text DEFAULT NULL, PQTBYCS text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_serial text := coalesce(refhis_trim(PDDLSH0), '');
  v_mode text := coalesce(refhis_trim(PYNZXMS), '');
  v_amount numeric := abs(refhis_number(PJFJE00));
BEGIN
  PZXZT00 := 0;
  IF NOT EXISTS (SELECT 1 FROM BM_ZFRZ00 WHERE DDLSH0 = v_serial) THEN
    PERRMSG := '订单[' || v_serial || ']不存在';
    RETURN;
  END IF;
  IF v_mode IN ('', '0', '2') THEN
    UPDATE BM_ZFRZ00 SET ZXZTBZ = '1' WHERE DDLSH0 = v_serial;
  ELSIF v_mode = '1' THEN
    IF coalesce(refhis_trim(PJFBZ00), '') <> '1' THEN
      PERRMSG := '只有退款订单可以院内优先退款';
      RETURN;
    END IF;
    UPDATE BM_ZFRZ00 SET TQTK00 = '1', JYLXMC = '院内优先退款' WHERE DDLSH0 = v_serial;
  ELSIF v_mode = '3' THEN
    UPDATE BM_ZFRZ00 SET ZXZTBZ = '1', JYLXMC = '优先退款异常转现金' WHERE DDLSH0 = v_serial;
  ELSIF v_mode = '4' THEN
    UPDATE BM_ZFRZ00 SET TKJYLX = 'DJ', TKDJJE = v_amount WHERE DDLSH0 = v_serial;
  ELSIF v_mode = '5' THEN
    UPDATE BM_ZFRZ00 SET TKJYLX = 'JD', TKDJJE = 0 WHERE DDLSH0 = v_serial;
  ELSE
    PERRMSG := '未知的退款模式[' || v_mode || ']';
    RETURN;
  END IF;
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- SP_SF_PAY_YNVMTK: refunds an outpatient order inside the hospital before
-- the channel refunds it (the order is marked TQTK00 '1').
DROP FUNCTION IF EXISTS SP_SF_PAY_YNVMTK;
CREATE FUNCTION SP_SF_PAY_YNVMTK(
  PDDLSH0 text DEFAULT NULL, PBRID00 text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_serial text := coalesce(refhis_trim(PDDLSH0), '');
BEGIN
  IF NOT EXISTS (SELECT 1 FROM BM_ZFRZ00 WHERE DDLSH0 = v_serial) THEN
    PZXZT00 := 0;
    PERRMSG := '订单[' || v_serial || ']不存在';
    RETURN;
  END IF;
  UPDATE BM_ZFRZ00 SET TQTK00 = '1', JYLXMC = '院内优先退款' WHERE DDLSH0 = v_serial;
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- SP_SF_PAY_YNZFHG / SP_ZY_PAY_YNZFHG: the channel refused a refund the
-- hospital had already made inside: the in-hospital refund is undone.
CREATE OR REPLACE FUNCTION refhis_undo_inside_refund(serial text, OUT PZXZT00 numeric,
                                                     OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_serial text := coalesce(refhis_trim(serial), '');
BEGIN
  IF NOT EXISTS (SELECT 1 FROM BM_ZFRZ00 WHERE DDLSH0 = v_serial) THEN
    PZXZT00 := 0;
    PERRMSG := '订单[' || v_serial || ']不存在';
    RETURN;
  END IF;
  UPDATE BM_ZFRZ00 SET TQTK00 = '0', JYLXMC = '院内优先退款已回滚' WHERE DDLSH0 = v_serial;
  PZXZT00 := 1;
  PERRMSG := '院内优先退款已回滚';
END $$;

DROP FUNCTION IF EXISTS SP_SF_PAY_YNZFHG;
CREATE FUNCTION SP_SF_PAY_YNZFHG(
  PDDLSH0 text DEFAULT NULL, PBRID00 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_undo_inside_refund(PDDLSH0)
$$;

DROP FUNCTION IF EXISTS SP_ZY_PAY_YNZFHG;
CREATE FUNCTION SP_ZY_PAY_YNZFHG(
  PDDLSH0 text DEFAULT NULL, PBRID00 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_undo_inside_refund(PDDLSH0)
$$;
