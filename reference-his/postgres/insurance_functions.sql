-- Database functions of the reference HIS's insurance side on PostgreSQL.
-- They answer as the SQLite reference database's registered functions do,
-- for the same data; arguments are text read tolerantly, as in functions.sql
-- (installed first).
--
-- Replaced on every install (CREATE OR REPLACE).

-- SF_ZY_YBJKMC(interface number, kind): kind 0 the code of the first line of
-- request.txt, 1 the second code, 2 the display name. NULL for another kind
-- or an unknown number.
CREATE OR REPLACE FUNCTION SF_ZY_YBJKMC(JKLXBH_ text, FHLX00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE refhis_number(FHLX00_) WHEN 0 THEN JKBM00::text WHEN 1 THEN JKBM01::text
                                     WHEN 2 THEN JKMC00::text END
    FROM ZY_YBJKMC WHERE JKLXBH = refhis_number(JKLXBH_)
$$;

-- SF_SF_PAYZFQDBM(side, pay way, detail code, log text, switch): the pay
-- way's own vendor for the side when it names one, otherwise the unified
-- payment platform.
CREATE OR REPLACE FUNCTION SF_SF_PAYZFQDBM(MZZYBZ_ text, ZFFS00_ text, ZFMXBH_ text,
                                           LOGCS0_ text, BYCS00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif((SELECT refhis_trim(CASE WHEN MZZYBZ_ = '0' THEN MZCJBM ELSE ZYCJBM END)
                            FROM VW_SF_BRZFFS WHERE ZFFSBH = refhis_number(ZFFS00_)
                           LIMIT 1), ''), 'YHPAY')
$$;

-- SF_SF_PUBLIC_REQEUST_VARSTR(platform, business, interface, side, operator,
-- department, patient, kind, order, input): the platform's request template
-- with the call's values in place of #JKLXBH#, #MZZYBZ#, #CZY000#, #CZYKS0#,
-- #BRID00#, #DDLSH0# and #INTXML#; NULL when the platform has none.
CREATE OR REPLACE FUNCTION SF_SF_PUBLIC_REQEUST_VARSTR(
  PJKCJBH text, PYWCJBH text, PJKLXBH text, PMZZYBZ text, PCZY000 text, PCZYKS0 text,
  PBRID00 text, PBWFHLX text, PDDLSH0 text, PINTXML text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  request text;
BEGIN
  SELECT QQMB00 INTO request FROM BM_YBQQMB
   WHERE JKCJBH = PJKCJBH AND YWCJBH = PYWCJBH AND JKLXBH = PJKLXBH
     AND BWFHLX = refhis_number(PBWFHLX)
   LIMIT 1;
  IF request IS NULL THEN
    RETURN NULL;
  END IF;
  request := replace(request, '#JKLXBH#', coalesce(PJKLXBH, ''));
  request := replace(request, '#MZZYBZ#', coalesce(PMZZYBZ, ''));
  request := replace(request, '#CZY000#', coalesce(PCZY000, ''));
  request := replace(request, '#CZYKS0#', coalesce(PCZYKS0, ''));
  request := replace(request, '#BRID00#', coalesce(PBRID00, ''));
  request := replace(request, '#DDLSH0#', coalesce(PDDLSH0, ''));
  request := replace(request, '#INTXML#', coalesce(PINTXML, ''));
  RETURN request;
END $$;

-- SP_SST_MZ_DAXXDJ_YKT: the desk registration of an insured patient. A new
-- patient (the next BRID00) with the insurer's card as active card;
-- P_BYCC00 returns the patient id. Refused in P_ERRMSG without a name or
-- identity number, or when the identity number is registered already. The
-- inputs the reference does not keep (terminal, centre, age, insured kind,
-- employer, account balance, spare input) are taken and ignored.
DROP FUNCTION IF EXISTS SP_SST_MZ_DAXXDJ_YKT;
CREATE FUNCTION SP_SST_MZ_DAXXDJ_YKT(
  P_ZDBH00 text DEFAULT NULL, P_FZXBH0 text DEFAULT NULL, P_CARDNO text DEFAULT NULL,
  P_ID0000 text DEFAULT NULL, P_SFZHAO text DEFAULT NULL, P_XMING0 text DEFAULT NULL,
  P_XBIE00 text DEFAULT NULL, P_BRNL00 text DEFAULT NULL, P_RYLB00 text DEFAULT NULL,
  P_CSRQ00 text DEFAULT NULL, P_FZXMC0 text DEFAULT NULL, P_GZDWMC text DEFAULT NULL,
  P_GRZHYE text DEFAULT NULL, P_LXDH00 text DEFAULT NULL, P_BYRC00 text DEFAULT NULL,
  OUT P_ERRMSG text, OUT P_BYCC00 text)
LANGUAGE plpgsql AS $$
DECLARE
  v_patient numeric;
BEGIN
  P_BYCC00 := '';
  IF coalesce(P_XMING0, '') = '' OR coalesce(P_SFZHAO, '') = '' THEN
    P_ERRMSG := '姓名和身份证号不能为空';
    RETURN;
  END IF;
  SELECT BRID00 INTO v_patient FROM BM_BRXXB0 WHERE BRZJBH = P_SFZHAO LIMIT 1;
  IF FOUND THEN
    P_ERRMSG := '身份证号已建档,病人ID:' || refhis_number_text(v_patient);
    RETURN;
  END IF;
  SELECT coalesce(max(BRID00), 0) + 1 INTO v_patient FROM BM_BRXXB0;
  INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, BRZJLX, BRZJBH, BRDH00, YBKH00, YBID00)
  VALUES (v_patient, P_XMING0, P_XBIE00, P_CSRQ00, '01', P_SFZHAO, P_LXDH00, P_CARDNO, P_ID0000);
  INSERT INTO IC_YHXX00 (BRID00, ICKH00, ZT0000) VALUES (v_patient, P_CARDNO, '1');
  P_ERRMSG := '';
  P_BYCC00 := refhis_number_text(v_patient);
END $$;

-- SP_SF_MZSF00_YBJK00: prepares the fee list of a self-pay outpatient
-- settlement for its resend to the insurer: the settlement's fee lines are
-- copied into BM_SFCFMX_TEMP00 under a new list id (AD_ID0000), with the
-- sub-centre they go to. A settlement of another patient, a reversed one and
-- one without fee lines are refused in AS_YHMSG0, with nothing prepared.
-- The charge kind, registration number and resend flag are taken and
-- ignored.
DROP FUNCTION IF EXISTS SP_SF_MZSF00_YBJK00;
CREATE FUNCTION SP_SF_MZSF00_YBJK00(
  AD_BRID00 text DEFAULT NULL, AD_JFLBID text DEFAULT NULL, AS_GHH000 text DEFAULT NULL,
  AS_YBMC00 text DEFAULT NULL, AD_JZDH00 text DEFAULT NULL, as_BFSYB0 text DEFAULT NULL,
  OUT AD_ID0000 numeric, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
  v_settlement numeric := refhis_number(AD_JZDH00);
  v_number text := refhis_number_text(refhis_number(AD_JZDH00));
  v_reversal numeric;
BEGIN
  AD_ID0000 := 0;
  AS_SYSMSG := '';
  SELECT coalesce(CXJZDH, 0) INTO v_reversal FROM SF_JZB000
   WHERE JZDH00 = v_settlement AND BRID00 = refhis_number(AD_BRID00);
  IF NOT FOUND THEN
    AS_YHMSG0 := '结账单[' || v_number || ']不存在';
    RETURN;
  END IF;
  IF v_reversal <> 0 THEN
    AS_YHMSG0 := '结账单[' || v_number || ']已冲销';
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM SF_MZFYMX WHERE JZDH00 = v_settlement) THEN
    AS_YHMSG0 := '结账单[' || v_number || ']没有收费明细';
    RETURN;
  END IF;
  SELECT coalesce(max(ID0000), 0) + 1 INTO AD_ID0000 FROM BM_SFCFMX_TEMP00;
  INSERT INTO BM_SFCFMX_TEMP00 (ID0000, MXXH00, JZDH00, YBMC00, XMBH00, XMMC00, XMDW00, XMSL00,
                                XMDJ00, XMJE00)
  SELECT AD_ID0000, MXXH00, JZDH00, AS_YBMC00, XMBH00, XMMC00, XMDW00, XMSL00, XMDJ00, XMJE00
    FROM SF_MZFYMX WHERE JZDH00 = v_settlement;
  AS_YHMSG0 := '';
END $$;
