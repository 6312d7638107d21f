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
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL, PJKQQCS text DEFAULT NULL,
  PZFMXBH text DEFAULT NULL, PCZYKS0 text DEFAULT NULL,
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

-- SP_SF_PAY_OTHER: books the bank part of a filing or admission deposit the
-- platform client was paid, once per order. PZXZT00 1 booked, 0 when the
-- order is not in the payment log or booked already. Never commits.
DROP FUNCTION IF EXISTS SP_SF_PAY_OTHER;
CREATE FUNCTION SP_SF_PAY_OTHER(
  PDDLSH0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  PZFFSBH text DEFAULT NULL, PZFMXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL,
  PBRXM00 text DEFAULT NULL, PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL,
  PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL, PCZYKS0 text DEFAULT NULL,
  PDJH000 text DEFAULT NULL, PJFJE00 text DEFAULT NULL, PYHJYXX text DEFAULT NULL,
  PBYRC00 text DEFAULT NULL, PQDCJBM text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_order text := coalesce(refhis_trim(PDDLSH0), '');
BEGIN
  IF NOT EXISTS (SELECT 1 FROM BM_ZFRZ00 WHERE DDLSH0 = v_order) THEN
    PZXZT00 := 0;
    PERRMSG := '订单[' || v_order || ']不存在';
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM SF_YHJFDJ WHERE DDLSH0 = v_order) THEN
    PZXZT00 := 0;
    PERRMSG := '订单[' || v_order || ']的银行缴费已登记';
    RETURN;
  END IF;
  INSERT INTO SF_YHJFDJ (DDLSH0, MZZYBZ, JFBZ00, ZFFSBH, ZFMXBH, BRID00, BRXM00, ZYGHID, ZYHGHH,
                         CZY000, CZYXM0, CZYKS0, DJH000, JFJE00, YHJYXX, BYRC00, QDCJBM, DJSJ00)
  VALUES (v_order, coalesce(refhis_trim(PMZZYBZ), ''), coalesce(refhis_trim(PJFBZ00), ''),
          refhis_number(PZFFSBH), coalesce(refhis_trim(PZFMXBH), ''), refhis_number(PBRID00),
          coalesce(refhis_trim(PBRXM00), ''), refhis_number(PZYGHID),
          coalesce(refhis_trim(PZYHGHH), ''), refhis_number(PCZY000),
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
    -- Locked until the booking commits: two desks booking on one account at
    -- once would otherwise each add to the balance they both read.
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM SF_BRZHXX WHERE BRID00 = v_patient
      FOR UPDATE;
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
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM ZY_YJJZH0 WHERE ZYID00 = v_admission
      FOR UPDATE;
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

-- SP_ZY_PAY_YNZFQR: the inpatient confirmation, the same step on the same
-- order log as the outpatient one.
DROP FUNCTION IF EXISTS SP_ZY_PAY_YNZFQR;
CREATE FUNCTION SP_ZY_PAY_YNZFQR(
  PDDLSH0 text DEFAULT NULL, PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL,
  PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL,
  PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL, PJFJE00 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL, PYNZXMS text DEFAULT NULL, PQTBYCS text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM SP_SF_PAY_YNZFQR(PDDLSH0, PJKLXBH, PBRID00, PZYGHID, PZYHGHH, PCZY000, PCZYXM0,
                                 PMZZYBZ, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00, PCOMMIT, PYNZXMS,
                                 PQTBYCS)
$$;

-- ---- orders of the vendor channels -----------------------------------------

-- SP_SF_PAY_YNZFRZ (outpatient) and SP_ZY_PAY_YNZFRZ (inpatient): register
-- an order of the vendor channel PZFQDBM. Creates the order's BM_ZFRZ00
-- header (channel PZFQDBM, payment detail PZFMXBH) with a new serial (date
-- and sequence SQ_BM_ZFRZ00_DDLSH0) and its BM_ZFRZMX field rows from the
-- channel's templates BM_ZFQDMB: those of the order's interface type when
-- the channel has any, else those of every type (0). A refund (PJFBZ00 '1')
-- names in PTKDDH0 a payment the hospital confirmed (ZXZTBZ '1'), for no more
-- than is left of it; a payment never names an earlier order, so naming any
-- other order asks after it (a query, header JYLXMC '订单查询', any amount,
-- the payer's code of the order queried when none is given). PJKQQCS is
-- accepted and not read: the callers never set it. PZXZT00 1 registered, 0
-- refused (with PERRMSG).
DROP FUNCTION IF EXISTS SP_SF_PAY_YNZFRZ;
CREATE FUNCTION SP_SF_PAY_YNZFRZ(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PZYGHID text DEFAULT NULL,
  PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL,
  PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL, PJZDH00 text DEFAULT NULL,
  PYJDH00 text DEFAULT NULL, PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PFKTM00 text DEFAULT NULL, PTKDDH0 text DEFAULT NULL,
  PPJXH00 text DEFAULT NULL, PZDBH00 text DEFAULT NULL, PZFQDBM text DEFAULT NULL,
  PZPKHYH text DEFAULT NULL, PZPDWMC text DEFAULT NULL, PZPH000 text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PZFMXBH text DEFAULT NULL, PCZYKS0 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL, PJKQQCS text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_jklxbh numeric := refhis_number(PJKLXBH);
  v_brid00 numeric := refhis_number(PBRID00);
  v_zyghid numeric := refhis_number(PZYGHID);
  v_czy000 numeric := refhis_number(PCZY000);
  v_czyks0 numeric := refhis_number(PCZYKS0);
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
  v_zfqdbm text := upper(coalesce(refhis_trim(PZFQDBM), ''));
  v_zfmxbh text := coalesce(refhis_trim(PZFMXBH), '');
  v_pjxh00 text := coalesce(refhis_trim(PPJXH00), '');
  v_zdbh00 text := coalesce(refhis_trim(PZDBH00), '');
  v_zpkhyh text := coalesce(refhis_trim(PZPKHYH), '');
  v_zpdwmc text := coalesce(refhis_trim(PZPDWMC), '');
  v_zph000 text := coalesce(refhis_trim(PZPH000), '');
  v_jklxmc text;
  v_brxm00 text := '';
  v_yyid00 text;
  v_ddlsh0 text;
  v_sjc000 text;
  v_query boolean;
  v_payment text := '';
  v_type numeric;
  v_left numeric;
  n_found boolean := false;
  n_jfbz00 text;
  n_zxztbz text;
  n_tkddh0 text;
  n_fktm00 text;
  n_jfje00 numeric;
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
  IF v_brid00 > 0 THEN
    SELECT coalesce(refhis_trim(BRXM00), '') INTO v_brxm00 FROM BM_BRXXB0 WHERE BRID00 = v_brid00;
    IF NOT FOUND THEN
      PERRMSG := '病人信息不存在(BRID00=' || refhis_number_text(v_brid00) || ')';
      RETURN;
    END IF;
  END IF;

  -- The earlier order named, when it is this patient's.
  IF v_tkddh0 <> '' THEN
    SELECT coalesce(refhis_trim(JFBZ00), ''), coalesce(refhis_trim(ZXZTBZ), ''),
           coalesce(refhis_trim(TKDDH0), ''), coalesce(refhis_trim(FKTM00), ''),
           abs(coalesce(JFJE00, 0))
      INTO n_jfbz00, n_zxztbz, n_tkddh0, n_fktm00, n_jfje00
      FROM BM_ZFRZ00 WHERE DDLSH0 = v_tkddh0 AND BRID00 = v_brid00 LIMIT 1;
    n_found := FOUND;
  END IF;
  v_query := v_tkddh0 <> '' AND (v_jfbz00 = '0' OR (n_found AND n_jfbz00 = '1'));
  IF v_query THEN
    IF NOT n_found THEN
      PERRMSG := '查询的原订单[' || v_tkddh0 || ']不存在';
      RETURN;
    END IF;
    v_payment := CASE WHEN n_jfbz00 = '1' THEN n_tkddh0 ELSE v_tkddh0 END;
    IF v_fktm00 = '' THEN
      v_fktm00 := n_fktm00;
    END IF;
  ELSE
    IF abs(v_jfje00) < 0.005 THEN
      PERRMSG := '缴费金额不能为0';
      RETURN;
    END IF;
    IF v_jfbz00 = '1' THEN
      IF NOT n_found OR n_jfbz00 <> '0' OR n_zxztbz <> '1' THEN
        PERRMSG := '原支付订单[' || v_tkddh0 || ']不存在或未确认支付成功';
        RETURN;
      END IF;
      v_payment := v_tkddh0;
      SELECT n_jfje00 - coalesce(sum(abs(JFJE00)), 0) INTO v_left FROM BM_ZFRZ00
       WHERE TKDDH0 = v_tkddh0 AND JFBZ00 = '1' AND ZXZTBZ = '1';
      IF abs(v_jfje00) > v_left + 0.005 THEN
        PERRMSG := '退款金额[' || refhis_amount_text(v_jfje00) || ']超过原订单可退金额[' ||
                   refhis_amount_text(v_left) || ']';
        RETURN;
      END IF;
    END IF;
  END IF;

  v_yyid00 := coalesce(refhis_trim(SF_SF_GETYYID00()), '');
  v_ddlsh0 := to_char(localtimestamp, 'YYYYMMDD') || nextval('SQ_BM_ZFRZ00_DDLSH0');
  v_sjc000 := to_char(localtimestamp, 'YYYYMMDDHH24MISS');
  -- The document the order pays: an admission's deposit slip, a new
  -- outpatient file's payment slip, or the outpatient settlement.
  INSERT INTO BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JKLXBH, JFBZ00, DJH000, ZFFS00, ZFFSMC, ZFMXBH,
                         ZFQDBM, JFJE00, ZYGHID, ZYHGHH, CZY000, CZYXM0, JZDH00, YJDH00, FKTM00,
                         TKDDH0, BZ0000, JYLXMC, ZXZTBZ, CZRQ00)
  VALUES (v_ddlsh0, v_brid00, v_mzzybz, v_jklxbh, v_jfbz00,
          CASE WHEN v_mzzybz = '1' THEN v_yjdh00
               WHEN v_zyhghh = '门诊建档' THEN v_zyghid ELSE v_jzdh00 END,
          v_zffs00, v_zffsmc, v_zfmxbh, v_zfqdbm, v_jfje00, v_zyghid, v_zyhghh, v_czy000,
          v_czyxm0, v_jzdh00, v_yjdh00, v_fktm00, v_tkddh0, v_incs00,
          CASE WHEN v_query THEN '订单查询' ELSE '' END, '0', refhis_now_text());

  v_type := CASE WHEN EXISTS (SELECT 1 FROM BM_ZFQDMB WHERE ZFQDBM = v_zfqdbm
                                 AND JFBZ00 = v_jfbz00 AND JKLXBH = v_jklxbh)
                 THEN v_jklxbh ELSE 0 END;
  INSERT INTO BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00, XML000)
  SELECT v_ddlsh0, f.grp, f.key, f.description, f.value, f.direction, f.n,
         '<' || f.key || '>' || refhis_xml_text(f.value) || '</' || f.key || '>'
    FROM (
      SELECT refhis_trim(m.CSLXMC) AS grp, refhis_trim(m.ZDBM00) AS key,
             coalesce(refhis_trim(m.ZDSM00), '') AS description,
             coalesce(nullif(refhis_trim(m.FSLX00), ''), '0') AS direction,
             row_number() OVER (PARTITION BY refhis_trim(m.CSLXMC) ORDER BY m.MXID00) AS n,
             CASE WHEN left(s.source, 1) = '=' THEN substr(s.source, 2)
                  WHEN left(s.source, 1) = '@' THEN
                    coalesce((SELECT refhis_trim(x.JKFHZ0) FROM BM_ZFRZMX x
                               WHERE v_payment <> '' AND x.DDLSH0 = v_payment
                                 AND x.ZDBM00 = substr(s.source, 2)
                                 AND coalesce(trim(x.JKFHZ0), '') <> ''
                               ORDER BY x.MXID00 LIMIT 1), '')
                  ELSE CASE s.source
                         WHEN 'DDH000' THEN CASE WHEN v_query THEN v_tkddh0 ELSE v_ddlsh0 END
                         WHEN 'DDLSH0' THEN v_ddlsh0
                         WHEN 'TKDDH0' THEN v_tkddh0
                         WHEN 'JFJE00' THEN refhis_amount_text(v_jfje00)
                         WHEN 'JEFEN0' THEN refhis_number_text(round(abs(v_jfje00) * 100))
                         WHEN 'SJC000' THEN v_sjc000
                         WHEN 'FKTM00' THEN v_fktm00
                         WHEN 'BRID00' THEN refhis_number_text(v_brid00)
                         WHEN 'BRXM00' THEN v_brxm00
                         WHEN 'ZYGHID' THEN refhis_number_text(v_zyghid)
                         WHEN 'ZYHGHH' THEN v_zyhghh
                         WHEN 'CZY000' THEN refhis_number_text(v_czy000)
                         WHEN 'CZYXM0' THEN v_czyxm0
                         WHEN 'CZYKS0' THEN refhis_number_text(v_czyks0)
                         WHEN 'ZFFS00' THEN refhis_number_text(v_zffs00)
                         WHEN 'ZFFSMC' THEN v_zffsmc
                         WHEN 'ZFQDBM' THEN v_zfqdbm
                         WHEN 'ZFMXBH' THEN v_zfmxbh
                         WHEN 'JKLXMC' THEN v_jklxmc
                         WHEN 'YYID00' THEN v_yyid00
                         WHEN 'INCS00' THEN v_incs00
                         WHEN 'JZDH00' THEN refhis_number_text(v_jzdh00)
                         WHEN 'YJDH00' THEN refhis_number_text(v_yjdh00)
                         WHEN 'MZZYBZ' THEN v_mzzybz
                         WHEN 'PJXH00' THEN v_pjxh00
                         WHEN 'ZDBH00' THEN v_zdbh00
                         WHEN 'ZPKHYH' THEN v_zpkhyh
                         WHEN 'ZPDWMC' THEN v_zpdwmc
                         WHEN 'ZPH000' THEN v_zph000
                         ELSE '' END END AS value
        FROM BM_ZFQDMB m
       CROSS JOIN LATERAL (SELECT coalesce(refhis_trim(m.SJLY00), '') AS source) s
       WHERE m.ZFQDBM = v_zfqdbm AND m.JFBZ00 = v_jfbz00 AND m.JKLXBH = v_type) f;

  PZXZT00 := 1;
  PDDLSH0 := v_ddlsh0;
  PERRMSG := '';
END $$;

DROP FUNCTION IF EXISTS SP_ZY_PAY_YNZFRZ;
CREATE FUNCTION SP_ZY_PAY_YNZFRZ(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PZYGHID text DEFAULT NULL,
  PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL,
  PMZZYBZ text DEFAULT NULL, PJFBZ00 text DEFAULT NULL, PJZDH00 text DEFAULT NULL,
  PYJDH00 text DEFAULT NULL, PZFFS00 text DEFAULT NULL, PZFFSMC text DEFAULT NULL,
  PJFJE00 text DEFAULT NULL, PFKTM00 text DEFAULT NULL, PTKDDH0 text DEFAULT NULL,
  PPJXH00 text DEFAULT NULL, PZDBH00 text DEFAULT NULL, PZFQDBM text DEFAULT NULL,
  PZPKHYH text DEFAULT NULL, PZPDWMC text DEFAULT NULL, PZPH000 text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PZFMXBH text DEFAULT NULL, PCZYKS0 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL, PJKQQCS text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM SP_SF_PAY_YNZFRZ(PJKLXBH, PBRID00, PZYGHID, PZYHGHH, PCZY000, PCZYXM0, PMZZYBZ,
                                 PJFBZ00, PJZDH00, PYJDH00, PZFFS00, PZFFSMC, PJFJE00, PFKTM00,
                                 PTKDDH0, PPJXH00, PZDBH00, PZFQDBM, PZPKHYH, PZPDWMC, PZPH000,
                                 PINCS00, PZFMXBH, PCZYKS0, PCOMMIT, PJKQQCS)
$$;

-- ---- wristband bedside cards ---------------------------------------------------

-- The admission PZYGHID (of patient PBRID00 when given), or by its number
-- PZYHGHH when the caller has no id; NULLs when there is none.
CREATE OR REPLACE FUNCTION refhis_wristband_admission(
  id text, patient text, number text,
  OUT ZYID00_ numeric, OUT BRID00_ numeric, OUT ZYH000_ text, OUT discharged boolean)
LANGUAGE sql AS $$
  SELECT ZYID00, BRID00, coalesce(refhis_trim(ZYH000), ''), coalesce(trim(CYRQ00), '') <> ''
    FROM ZY_BRXXB0
   WHERE ((refhis_number(id) > 0 AND ZYID00 = refhis_number(id))
          OR (refhis_number(id) <= 0 AND trim(ZYH000) = coalesce(refhis_trim(number), '')))
     AND (refhis_number(patient) <= 0 OR BRID00 = refhis_number(patient))
   ORDER BY ZYID00 LIMIT 1
$$;

CREATE OR REPLACE FUNCTION refhis_no_admission(id text, patient text, number text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT '住院登记信息不存在(ZYID00=' || refhis_number_text(refhis_number(id)) || ',ZYH000=' ||
         coalesce(refhis_trim(number), '') || ',BRID00=' ||
         refhis_number_text(refhis_number(patient)) || ')'
$$;

-- The vendor's message of a wristband order: a payment-log header of the
-- order (channel = the vendor code) and its field rows from the vendor's
-- templates (the interface type's, else those of every type), which the
-- vendor call fills and answers into.
CREATE OR REPLACE FUNCTION refhis_wristband_message(
  p_serial text, p_vendor text, p_jklxbh numeric, p_zyid00 numeric, p_brid00 numeric,
  p_zyh000 text, p_czy000 numeric, p_czyxm0 text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_jklxmc text := coalesce((SELECT refhis_trim(JKLXMC) FROM BM_ZFJKLX WHERE JKLXBH = p_jklxbh),
                            '');
  v_brxm00 text := coalesce((SELECT refhis_trim(BRXM00) FROM BM_BRXXB0 b
                              WHERE b.BRID00 = p_brid00), '');
  v_yyid00 text := coalesce(refhis_trim(SF_SF_GETYYID00()), '');
  v_type numeric;
BEGIN
  INSERT INTO BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JKLXBH, JFBZ00, DJH000, ZFFS00, ZFFSMC, ZFMXBH,
                         ZFQDBM, JFJE00, ZYGHID, ZYHGHH, CZY000, CZYXM0, JZDH00, YJDH00, FKTM00,
                         TKDDH0, BZ0000, JYLXMC, ZXZTBZ, CZRQ00)
  VALUES (p_serial, p_brid00, '1', p_jklxbh, '0', 0, 0, '', '', p_vendor, 0, p_zyid00, p_zyh000,
          p_czy000, p_czyxm0, 0, 0, '', '', '', '', '0', refhis_now_text());
  v_type := CASE WHEN EXISTS (SELECT 1 FROM BM_ZFQDMB WHERE ZFQDBM = p_vendor AND JFBZ00 = '0'
                                 AND JKLXBH = p_jklxbh) THEN p_jklxbh ELSE 0 END;
  INSERT INTO BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00, XML000)
  SELECT p_serial, f.grp, f.key, f.description, f.value, f.direction, f.n,
         '<' || f.key || '>' || refhis_xml_text(f.value) || '</' || f.key || '>'
    FROM (
      SELECT refhis_trim(m.CSLXMC) AS grp, refhis_trim(m.ZDBM00) AS key,
             coalesce(refhis_trim(m.ZDSM00), '') AS description,
             coalesce(nullif(refhis_trim(m.FSLX00), ''), '0') AS direction,
             row_number() OVER (PARTITION BY refhis_trim(m.CSLXMC) ORDER BY m.MXID00) AS n,
             CASE WHEN left(s.source, 1) = '=' THEN substr(s.source, 2)
                  ELSE CASE s.source
                         WHEN 'DDH000' THEN p_serial
                         WHEN 'DDLSH0' THEN p_serial
                         WHEN 'BRID00' THEN refhis_number_text(p_brid00)
                         WHEN 'BRXM00' THEN v_brxm00
                         WHEN 'ZYGHID' THEN refhis_number_text(p_zyid00)
                         WHEN 'ZYHGHH' THEN p_zyh000
                         WHEN 'CZY000' THEN refhis_number_text(p_czy000)
                         WHEN 'CZYXM0' THEN p_czyxm0
                         WHEN 'JKLXMC' THEN v_jklxmc
                         WHEN 'YYID00' THEN v_yyid00
                         WHEN 'MZZYBZ' THEN '1'
                         ELSE '' END END AS value
        FROM BM_ZFQDMB m
       CROSS JOIN LATERAL (SELECT coalesce(refhis_trim(m.SJLY00), '') AS source) s
       WHERE m.ZFQDBM = p_vendor AND m.JFBZ00 = '0' AND m.JKLXBH = v_type) f;
END $$;

-- SP_ZY_WDFCTK_JKRZ00: registers a wristband bedside-card order of vendor
-- PCJBM00 for an admission still in hospital, in ZY_WDFCTK with a new serial
-- ('WD', date, sequence SQ_ZY_WDFCTK_DDLSH0), with the vendor's message
-- (refhis_wristband_message). PZXZT00 1 registered, 0 refused (unknown
-- admission, discharged, no vendor).
DROP FUNCTION IF EXISTS SP_ZY_WDFCTK_JKRZ00;
CREATE FUNCTION SP_ZY_WDFCTK_JKRZ00(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PZYGHID text DEFAULT NULL,
  PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL,
  PCZYKS0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL, PCJBM00 text DEFAULT NULL,
  PJKQQCS text DEFAULT NULL, PKCCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  a record;
BEGIN
  PZXZT00 := 0;
  PDDLSH0 := '';
  SELECT * INTO a FROM refhis_wristband_admission(PZYGHID, PBRID00, PZYHGHH);
  IF a.ZYID00_ IS NULL THEN
    PERRMSG := refhis_no_admission(PZYGHID, PBRID00, PZYHGHH);
    RETURN;
  END IF;
  IF a.discharged THEN
    PERRMSG := '病人已出院(住院号' || a.ZYH000_ || '),不能办理腕带付床头卡';
    RETURN;
  END IF;
  IF coalesce(refhis_trim(PCJBM00), '') = '' THEN
    PERRMSG := '腕带付厂家编码不能为空';
    RETURN;
  END IF;
  PDDLSH0 := 'WD' || to_char(localtimestamp, 'YYYYMMDD') || nextval('SQ_ZY_WDFCTK_DDLSH0');
  INSERT INTO ZY_WDFCTK (DDLSH0, ZYID00, ZYH000, BRID00, JKLXBH, MZZYBZ, CJBM00, JKQQCS, KCCS00,
                         CZY000, CZYXM0, CZYKS0, ZXZTBZ, CZRQ00)
  VALUES (PDDLSH0, a.ZYID00_, a.ZYH000_, a.BRID00_, refhis_number(PJKLXBH),
          coalesce(refhis_trim(PMZZYBZ), ''), refhis_trim(PCJBM00),
          coalesce(refhis_trim(PJKQQCS), ''), coalesce(refhis_trim(PKCCS00), ''),
          refhis_number(PCZY000), coalesce(refhis_trim(PCZYXM0), ''), refhis_number(PCZYKS0),
          '0', refhis_now_text());
  PERFORM refhis_wristband_message(PDDLSH0, upper(refhis_trim(PCJBM00)), refhis_number(PJKLXBH),
                                   a.ZYID00_, a.BRID00_, a.ZYH000_, refhis_number(PCZY000),
                                   coalesce(refhis_trim(PCZYXM0), ''));
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- SP_ZY_WDFCTK_JKQR00: confirms wristband order PDDLSH0 of the admission
-- (ZXZTBZ '1', on the order and its payment-log header). The vendor may
-- report the same payment twice, so confirming a confirmed order is answered
-- 1 again. PZXZT00 0 for an unknown order or
-- one of another admission.
DROP FUNCTION IF EXISTS SP_ZY_WDFCTK_JKQR00;
CREATE FUNCTION SP_ZY_WDFCTK_JKQR00(
  PDDLSH0 text DEFAULT NULL, PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL,
  PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL,
  PCZYXM0 text DEFAULT NULL, PCZYKS0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PCJBM00 text DEFAULT NULL, PJKQQCS text DEFAULT NULL, PKCCS00 text DEFAULT NULL,
  PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_serial text := coalesce(refhis_trim(PDDLSH0), '');
  v_admission numeric := refhis_number(PZYGHID);
  v_ordered numeric;
BEGIN
  PZXZT00 := 0;
  SELECT ZYID00 INTO v_ordered FROM ZY_WDFCTK WHERE DDLSH0 = v_serial;
  IF v_serial = '' OR NOT FOUND THEN
    PERRMSG := '腕带付订单[' || v_serial || ']不存在';
    RETURN;
  END IF;
  IF v_admission > 0 AND v_ordered <> v_admission THEN
    PERRMSG := '腕带付订单[' || v_serial || ']不属于住院ID[' || refhis_number_text(v_admission) ||
               ']';
    RETURN;
  END IF;
  UPDATE ZY_WDFCTK SET ZXZTBZ = '1' WHERE DDLSH0 = v_serial;
  UPDATE BM_ZFRZ00 SET ZXZTBZ = '1' WHERE DDLSH0 = v_serial;
  PZXZT00 := 1;
  PERRMSG := '';
END $$;

-- SP_ZY_SCQROVMWDH: gives the admission (PZYGHID, or PZYHGHH) the number its
-- QR wristband is printed with, 'WD' and eight digits of the sequence
-- SQ_ZY_BRWDH0_WDH000, kept in ZY_BRWDH0. An admission that has one keeps it:
-- a reprinted wristband must still open the bedside card already made for
-- it. No outputs: an unknown admission is raised.
DROP FUNCTION IF EXISTS SP_ZY_SCQROVMWDH;
CREATE FUNCTION SP_ZY_SCQROVMWDH(
  PZYGHID text DEFAULT NULL, PZYHGHH text DEFAULT NULL, PCZY000 text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  a record;
BEGIN
  SELECT * INTO a FROM refhis_wristband_admission(PZYGHID, NULL, PZYHGHH);
  IF a.ZYID00_ IS NULL THEN
    RAISE EXCEPTION '%', refhis_no_admission(PZYGHID, NULL, PZYHGHH);
  END IF;
  IF EXISTS (SELECT 1 FROM ZY_BRWDH0 WHERE ZYID00 = a.ZYID00_) THEN
    RETURN;
  END IF;
  INSERT INTO ZY_BRWDH0 (ZYID00, ZYH000, WDH000, CZY000, CZRQ00)
  VALUES (a.ZYID00_, a.ZYH000_, 'WD' || lpad(nextval('SQ_ZY_BRWDH0_WDH000')::text, 8, '0'),
          refhis_number(PCZY000), refhis_now_text());
END $$;

-- ---- the prepaid platforms' bookings -------------------------------------------

-- A top-up made on a prepaid platform (channel 'TS' TESSEL, 'JK' JKT) or a
-- recharge of the one-card account (kind 'PT' top-up, 'YC' recharge), booked
-- on the patient's prepaid account: outpatient (PMZZYBZ '0') SF_BRZHXX, or
-- inpatient ('1') the deposit account ZY_YJJZH0 of the patient's admission
-- still in hospital. PINCS00 is amount|platform serial|remark; a platform
-- serial is booked at most once. PCARDNO must be an active card, of PBRID00
-- when given. PRECODE '00' booked (PDDLSH0 the journal's trace number); '01'
-- unknown patient or card, '02' bad amount, '03' no platform serial, '04' not
-- in hospital, '05' bad side, '06' booked already.
CREATE OR REPLACE FUNCTION refhis_platform_booking(
  channel text, kind text, PBRID00 text, PCARDNO text, PCZY000 text, PCZYXM0 text,
  PMZZYBZ text, PINCS00 text,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PRECODE text, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_patient numeric := refhis_number(PBRID00);
  v_card text := coalesce(refhis_trim(PCARDNO), '');
  v_side text := coalesce(refhis_trim(PMZZYBZ), '');
  v_transaction text := coalesce(refhis_trim(PINCS00), '');
  v_amount_text text := coalesce(refhis_trim(split_part(v_transaction, '|', 1)), '');
  v_amount numeric := refhis_number(split_part(v_transaction, '|', 1));
  v_serial text := coalesce(refhis_trim(split_part(v_transaction, '|', 2)), '');
  v_owner numeric;
  v_type text;
  v_admission numeric := 0;
  v_balance numeric;
BEGIN
  PZXZT00 := 0;
  PDDLSH0 := '';
  IF v_patient > 0 AND NOT EXISTS (SELECT 1 FROM BM_BRXXB0 WHERE BRID00 = v_patient) THEN
    PRECODE := '01';
    PERRMSG := '病人信息不存在(BRID00=' || refhis_number_text(v_patient) || ')';
    RETURN;
  END IF;
  SELECT BRID00 INTO v_owner FROM IC_YHXX00
   WHERE ZT0000 = '1' AND (trim(KMH000) = v_card OR trim(ICKH00) = v_card)
   ORDER BY BRID00 LIMIT 1;
  IF v_card = '' OR NOT FOUND THEN
    PRECODE := '01';
    PERRMSG := '卡号[' || v_card || ']不存在或已停用';
    RETURN;
  END IF;
  IF v_patient > 0 AND v_owner <> v_patient THEN
    PRECODE := '01';
    PERRMSG := '卡号[' || v_card || ']不是病人(BRID00=' || refhis_number_text(v_patient) || ')的卡';
    RETURN;
  END IF;
  IF NOT v_amount > 0 THEN
    PRECODE := '02';
    PERRMSG := '充值金额[' || v_amount_text || ']无效';
    RETURN;
  END IF;
  IF v_serial = '' THEN
    PRECODE := '03';
    PERRMSG := '平台流水号不能为空';
    RETURN;
  END IF;
  IF v_side = '0' THEN
    v_type := '01';
    INSERT INTO SF_BRZHXX (BRID00, ZHYE00, TYJE00) VALUES (v_owner, 0, 0) ON CONFLICT DO NOTHING;
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM SF_BRZHXX WHERE BRID00 = v_owner
      FOR UPDATE;
  ELSIF v_side = '1' THEN
    v_type := '02';
    SELECT ZYID00 INTO v_admission FROM ZY_BRXXB0
     WHERE BRID00 = v_owner AND coalesce(trim(CYRQ00), '') = ''
     ORDER BY ZYID00 DESC LIMIT 1;
    IF NOT FOUND THEN
      PRECODE := '04';
      PERRMSG := '病人没有在院的住院登记,不能充值住院预交金';
      RETURN;
    END IF;
    INSERT INTO ZY_YJJZH0 (ZYID00, BRID00, ZHYE00) VALUES (v_admission, v_owner, 0)
      ON CONFLICT DO NOTHING;
    SELECT coalesce(ZHYE00, 0) INTO v_balance FROM ZY_YJJZH0 WHERE ZYID00 = v_admission
      FOR UPDATE;
  ELSE
    PRECODE := '05';
    PERRMSG := '门诊住院标志[' || v_side || ']无效';
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM BM_YJJLS0 WHERE JYLX00 = 'CZ' AND WBDDH0 = v_serial) THEN
    PRECODE := '06';
    PERRMSG := '平台流水号[' || v_serial || ']已入账';
    RETURN;
  END IF;

  v_balance := v_balance + v_amount;
  IF v_type = '01' THEN
    UPDATE SF_BRZHXX SET ZHYE00 = v_balance WHERE BRID00 = v_owner;
  ELSE
    UPDATE ZY_YJJZH0 SET ZHYE00 = v_balance WHERE ZYID00 = v_admission;
  END IF;
  PDDLSH0 := nextval('SQ_BM_YJJLS0_JYLSH0')::text;
  INSERT INTO BM_YJJLS0 (JYLSH0, JYLX00, ZHLX00, KLX000, KH0000, BRID00, ZYID00, CZLX00, QDLX00,
                         TKJYLX, JYJE00, ZHYE00, WBDDH0, POSJY0, CZY000, CZYXM0, BZ0000, JYSJ00)
  VALUES (PDDLSH0, 'CZ', v_type, '', v_card, v_owner, v_admission, kind, channel, '', v_amount,
          v_balance, v_serial, '', refhis_number_text(refhis_number(PCZY000)),
          coalesce(refhis_trim(PCZYXM0), ''),
          coalesce(refhis_trim(split_part(v_transaction, '|', 3)), ''), refhis_now_text());
  PZXZT00 := 1;
  PRECODE := '00';
  PERRMSG := '';
END $$;

DROP FUNCTION IF EXISTS SP_TESSEL_YJJPTJK;
CREATE FUNCTION SP_TESSEL_YJJPTJK(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PCARDNO text DEFAULT NULL,
  PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PRECODE text, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_platform_booking('TS', 'PT', PBRID00, PCARDNO, PCZY000, PCZYXM0, PMZZYBZ,
                                        PINCS00)
$$;

DROP FUNCTION IF EXISTS SP_TESSEL_YJJYCCZ;
CREATE FUNCTION SP_TESSEL_YJJYCCZ(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PCARDNO text DEFAULT NULL,
  PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PRECODE text, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_platform_booking('TS', 'YC', PBRID00, PCARDNO, PCZY000, PCZYXM0, PMZZYBZ,
                                        PINCS00)
$$;

DROP FUNCTION IF EXISTS SP_JKT_YJJPTJK;
CREATE FUNCTION SP_JKT_YJJPTJK(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PCARDNO text DEFAULT NULL,
  PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PRECODE text, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_platform_booking('JK', 'PT', PBRID00, PCARDNO, PCZY000, PCZYXM0, PMZZYBZ,
                                        PINCS00)
$$;

DROP FUNCTION IF EXISTS SP_JKT_YJJYCCZ;
CREATE FUNCTION SP_JKT_YJJYCCZ(
  PJKLXBH text DEFAULT NULL, PBRID00 text DEFAULT NULL, PCARDNO text DEFAULT NULL,
  PCZY000 text DEFAULT NULL, PCZYXM0 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  PINCS00 text DEFAULT NULL, PCOMMIT text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PDDLSH0 text, OUT PRECODE text, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_platform_booking('JK', 'YC', PBRID00, PCARDNO, PCZY000, PCZYXM0, PMZZYBZ,
                                        PINCS00)
$$;

-- SP_SF_TESSEL_DZ / SP_SF_JKT_DZ: match a reconciliation run's statement
-- lines (SF_SSTMX0 of PDZLSH0) against the prepaid accounts' journal
-- BM_YJJLS0 of the platform (channel 'TS', method 28, one side PMZZYBZ; or
-- 'JK', method 26, both sides). Kind '02' lists top-ups ('CZ'), kind '01'
-- withdrawals ('TK'). Two passes, each giving a journal row to the first
-- line (lowest ID0000) asking for it: by the platform's serial (PTLSH0 =
-- WBDDH0, any day), then by the hospital's (DDLSH0 = JYLSH0). Lines get
-- DZZT00 '1' agrees to the fen, '2' amounts differ, '3' no journal row; each
-- difference becomes an SF_SSTDZ0 row of the run (CLJGDM '1' platform only,
-- '2' hospital only: a journal row of the day no line matched, '3' amounts
-- differ). PZXZT00 1 reconciled (PERRMSG the counts), 0 refused.
DROP FUNCTION IF EXISTS refhis_statement_match;
CREATE FUNCTION refhis_statement_match(
  channel text, platform_method numeric, by_side boolean, PDZLSH0 text, PDZLX00 text,
  PDZRQ00 text, PZFFS00 text, PMZZYBZ text, OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_serial text := coalesce(refhis_trim(PDZLSH0), '');
  v_kind text := coalesce(refhis_trim(PDZLX00), '');
  v_date text := coalesce(refhis_trim(PDZRQ00), '');
  v_side text := coalesce(refhis_trim(PMZZYBZ), '');
  v_method numeric := refhis_number(PZFFS00);
  v_journal text;
  v_day text;
  v_account text;
  v_lines bigint;
  v_agree bigint;
  v_differ bigint;
  v_platform_only bigint;
  v_hospital_only bigint;
BEGIN
  PZXZT00 := 0;
  IF NOT EXISTS (SELECT 1 FROM SF_SSTDZ0 WHERE DZLSH0 = v_serial AND CLJGDM = '0') THEN
    PERRMSG := '对账流水号[' || v_serial || ']不存在';
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM SF_SSTDZ0 WHERE DZLSH0 = v_serial AND CLJGDM <> '0')
     OR EXISTS (SELECT 1 FROM SF_SSTMX0 WHERE DZLSH0 = v_serial AND DZZT00 IS NOT NULL) THEN
    PERRMSG := '对账流水号[' || v_serial || ']已对账';
    RETURN;
  END IF;
  v_journal := CASE v_kind WHEN '02' THEN 'CZ' WHEN '01' THEN 'TK' END;
  IF v_journal IS NULL THEN
    PERRMSG := '对账类型[' || v_kind || ']无效';
    RETURN;
  END IF;
  IF v_method <> platform_method THEN
    PERRMSG := '支付方式[' || refhis_number_text(v_method) || ']与对账平台不符';
    RETURN;
  END IF;
  IF v_date ~ '^[0-9]{8}$' THEN
    v_day := substr(v_date, 1, 4) || '-' || substr(v_date, 5, 2) || '-' || substr(v_date, 7, 2);
  ELSIF v_date ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
    v_day := v_date;
  ELSE
    PERRMSG := '对账日期[' || v_date || ']无效';
    RETURN;
  END IF;
  IF by_side THEN
    IF v_side NOT IN ('0', '1') THEN
      PERRMSG := '门诊住院标志[' || v_side || ']无效';
      RETURN;
    END IF;
    v_account := CASE v_side WHEN '0' THEN '01' ELSE '02' END;
  END IF;

  -- The platform's serial first.
  UPDATE SF_SSTMX0 m SET YYLSH0 = c.JYLSH0, YYJE00 = c.JYJE00
    FROM (SELECT DISTINCT ON (j.JYLSH0) l.ID0000, j.JYLSH0, j.JYJE00
            FROM SF_SSTMX0 l
            JOIN BM_YJJLS0 j ON j.WBDDH0 = refhis_trim(l.PTLSH0)
           WHERE l.DZLSH0 = v_serial AND coalesce(refhis_trim(l.PTLSH0), '') <> ''
             AND j.JYLX00 = v_journal AND j.QDLX00 = channel
             AND (v_account IS NULL OR j.ZHLX00 = v_account)
           ORDER BY j.JYLSH0, l.ID0000) c
   WHERE m.ID0000 = c.ID0000;
  -- Then the hospital's, for the lines still unmatched.
  UPDATE SF_SSTMX0 m SET YYLSH0 = c.JYLSH0, YYJE00 = c.JYJE00
    FROM (SELECT DISTINCT ON (j.JYLSH0) l.ID0000, j.JYLSH0, j.JYJE00
            FROM SF_SSTMX0 l
            JOIN BM_YJJLS0 j ON j.JYLSH0 = refhis_trim(l.DDLSH0)
           WHERE l.DZLSH0 = v_serial AND l.YYLSH0 IS NULL
             AND coalesce(refhis_trim(l.DDLSH0), '') <> ''
             AND j.JYLX00 = v_journal AND j.QDLX00 = channel
             AND (v_account IS NULL OR j.ZHLX00 = v_account)
             AND NOT EXISTS (SELECT 1 FROM SF_SSTMX0 x
                              WHERE x.DZLSH0 = v_serial AND x.YYLSH0 = j.JYLSH0)
           ORDER BY j.JYLSH0, l.ID0000) c
   WHERE m.ID0000 = c.ID0000;
  UPDATE SF_SSTMX0
     SET DZZT00 = CASE WHEN YYLSH0 IS NULL THEN '3'
                       WHEN round(abs(JYJE00) * 100) = round(abs(YYJE00) * 100) THEN '1'
                       ELSE '2' END
   WHERE DZLSH0 = v_serial;

  INSERT INTO SF_SSTDZ0 (DZLSH0, DZRQ00, DZLX00, DZLXMC, DZLB00, DZLBMC, JYLSH0, CARDNO, CZJE00,
                         JYLX00, ZDBH00, CLJGDM, DZJYZS, DZMC00, MZZYBZ, CLJGMC, PTJE00, YYJE00,
                         YYLSH0)
  SELECT h.DZLSH0, h.DZRQ00, h.DZLX00, h.DZLXMC, h.DZLB00, h.DZLBMC,
         CASE WHEN coalesce(refhis_trim(m.PTLSH0), '') = '' THEN refhis_trim(m.DDLSH0)
              ELSE refhis_trim(m.PTLSH0) END,
         m.CARDNO, round(m.JYJE00 - coalesce(m.YYJE00, 0), 2), h.JYLX00,
         CASE WHEN coalesce(m.ZDH000, '') = '' THEN '无' ELSE m.ZDH000 END,
         CASE m.DZZT00 WHEN '2' THEN '3' ELSE '1' END, h.DZJYZS, h.DZMC00, h.MZZYBZ,
         CASE m.DZZT00 WHEN '2' THEN '金额不符' ELSE '平台有医院无' END,
         m.JYJE00, m.YYJE00, m.YYLSH0
    FROM SF_SSTMX0 m
    JOIN SF_SSTDZ0 h ON h.DZLSH0 = m.DZLSH0 AND h.CLJGDM = '0'
   WHERE m.DZLSH0 = v_serial AND m.DZZT00 IN ('2', '3');
  INSERT INTO SF_SSTDZ0 (DZLSH0, DZRQ00, DZLX00, DZLXMC, DZLB00, DZLBMC, JYLSH0, CARDNO, CZJE00,
                         JYLX00, ZDBH00, CLJGDM, DZJYZS, DZMC00, MZZYBZ, CLJGMC, PTJE00, YYJE00,
                         YYLSH0)
  SELECT h.DZLSH0, h.DZRQ00, h.DZLX00, h.DZLXMC, h.DZLB00, h.DZLBMC, j.WBDDH0,
         j.KH0000, round(-j.JYJE00, 2), h.JYLX00, '无', '2', h.DZJYZS, h.DZMC00, h.MZZYBZ,
         '医院有平台无', NULL, j.JYJE00, j.JYLSH0
    FROM BM_YJJLS0 j
    JOIN SF_SSTDZ0 h ON h.DZLSH0 = v_serial AND h.CLJGDM = '0'
   WHERE j.JYLX00 = v_journal AND j.QDLX00 = channel
     AND (v_account IS NULL OR j.ZHLX00 = v_account)
     AND substr(j.JYSJ00, 1, 10) = v_day
     AND NOT EXISTS (SELECT 1 FROM SF_SSTMX0 m WHERE m.DZLSH0 = v_serial AND m.YYLSH0 = j.JYLSH0);

  SELECT count(*), count(*) FILTER (WHERE DZZT00 = '1'), count(*) FILTER (WHERE DZZT00 = '2'),
         count(*) FILTER (WHERE DZZT00 = '3')
    INTO v_lines, v_agree, v_differ, v_platform_only
    FROM SF_SSTMX0 WHERE DZLSH0 = v_serial;
  SELECT count(*) INTO v_hospital_only FROM SF_SSTDZ0 WHERE DZLSH0 = v_serial AND CLJGDM = '2';
  PZXZT00 := 1;
  PERRMSG := '对账完成:平台明细' || v_lines || '笔,相符' || v_agree || '笔,金额不符' || v_differ ||
             '笔,平台有医院无' || v_platform_only || '笔,医院有平台无' || v_hospital_only || '笔';
END $$;

DROP FUNCTION IF EXISTS SP_SF_TESSEL_DZ;
CREATE FUNCTION SP_SF_TESSEL_DZ(
  PDZLSH0 text DEFAULT NULL, PDZLX00 text DEFAULT NULL, PDZRQ00 text DEFAULT NULL,
  PZFFS00 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_statement_match('TS', 28, true, PDZLSH0, PDZLX00, PDZRQ00, PZFFS00,
                                       PMZZYBZ)
$$;

DROP FUNCTION IF EXISTS SP_SF_JKT_DZ;
CREATE FUNCTION SP_SF_JKT_DZ(
  PDZLSH0 text DEFAULT NULL, PDZLX00 text DEFAULT NULL, PDZRQ00 text DEFAULT NULL,
  PZFFS00 text DEFAULT NULL, PMZZYBZ text DEFAULT NULL,
  OUT PZXZT00 numeric, OUT PERRMSG text)
LANGUAGE sql AS $$
  SELECT * FROM refhis_statement_match('JK', 26, false, PDZLSH0, PDZLX00, PDZRQ00, PZFFS00,
                                       PMZZYBZ)
$$;
