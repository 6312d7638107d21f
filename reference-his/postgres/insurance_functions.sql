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
