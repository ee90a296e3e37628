-- Row security of the balances the company file keeps. TA_SALDOS_CUENTAS holds each account's sums
-- by business unit, kept from the journal entries by triggers; the journal entries are read through
-- SS_MV_ASIENTOS by a user who is not an administrator, so their sums are too: the data layer sends
-- such a user to SS_TA_SALDOS_CUENTAS, which shows an administrator's session every row and anyone
-- else only the rows of accounts that are not confidential, as SS_MV_ASIENTOS does.
DROP VIEW IF EXISTS SS_TA_SALDOS_CUENTAS;
CREATE VIEW SS_TA_SALDOS_CUENTAS AS
SELECT * FROM TA_SALDOS_CUENTAS
WHERE ss_es_administrador() = 1
   OR NOT EXISTS (SELECT 1 FROM MA_CUENTAS K WHERE K.CODIGO = TA_SALDOS_CUENTAS.CUENTA AND IFNULL(K.Confidencial, 0) <> 0);

-- The views of the balances read the sums through it, so that each shows a user what the rights
-- allow (the account's own row already kept the confidential ones from the balances page) and the
-- engine reports the restricted view as the one through which they read the kept sums.
DROP VIEW IF EXISTS VE_SALDOSCTA_UNEG;
CREATE VIEW VE_SALDOSCTA_UNEG AS
SELECT S.CUENTA AS CUENTA, C.DESCRIPCION AS DESCRIPCION,
       CASE WHEN S.DEBE_SIN_IMPORTE < S.LINEAS THEN S.DEBE / 10000.0 END AS TOTALDEBE,
       CASE WHEN S.HABER_SIN_IMPORTE < S.LINEAS THEN S.HABER / 10000.0 END AS TOTALHABER,
       CASE WHEN S.SIN_IMPORTE < S.LINEAS THEN S.SALDO / 10000.0 END AS SALDO,
       S.UNEGOCIO AS UNEGOCIO, C.TIPOVISTA AS TIPOVISTA
FROM SS_TA_SALDOS_CUENTAS S INNER JOIN SS_MA_CUENTAS C ON C.CODIGO = S.CUENTA
WHERE S.LINEAS > 0;

DROP VIEW IF EXISTS VE_SALDOSCTA;
CREATE VIEW VE_SALDOSCTA AS
SELECT S.CUENTA AS CUENTA,
       CASE WHEN SUM(S.SIN_IMPORTE) < SUM(S.LINEAS) THEN SUM(S.SALDO) / 10000.0 END AS SALDO
FROM SS_TA_SALDOS_CUENTAS S
WHERE S.LINEAS > 0
GROUP BY S.CUENTA;
