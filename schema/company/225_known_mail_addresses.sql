-- The e-mail addresses known to the system: the contacts' own and the accounts' (customers and
-- suppliers), each account's with the account's name and its contact (the account's name when it
-- has none). An address a contact already holds is listed once, as the contact's. Mailing an
-- account's statement to the account's own address then finds it known and adds no nameless
-- contact for it.
DROP VIEW IF EXISTS vt_e_mail;
CREATE VIEW vt_e_mail AS
SELECT K.NOMBRE_Y_APELLIDO AS CONTACTO, K.CARGO AS CARGO, K.TELEFONO AS TELEFONO, K.EMAIL AS EMAIL,
       C.DESCRIPCION AS RAZONSOCIAL, K.CUENTAREL AS CUENTA
FROM MA_CONTACTOS K LEFT JOIN MA_CUENTAS C ON C.CODIGO = K.CUENTAREL
WHERE IFNULL(K.EMAIL, '') <> ''
UNION ALL
SELECT CASE WHEN IFNULL(A.CONTACTO, '') <> '' THEN A.CONTACTO ELSE C.DESCRIPCION END, NULL, A.TELEFONO, A.MAIL,
       C.DESCRIPCION, C.CODIGO
FROM MA_CUENTAS C INNER JOIN MA_CUENTASADIC A ON A.CODIGO = C.CODIGO
WHERE IFNULL(A.MAIL, '') <> ''
  AND NOT EXISTS (SELECT 1 FROM MA_CONTACTOS K WHERE K.EMAIL = A.MAIL);
