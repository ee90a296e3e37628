-- The task panel checks the account typed by its code as the server compares it, trimmed and in
-- any case ("LTRIM(RTRIM(CODIGO)) = ?"): an index of that very form, so that every save of the
-- panel seeks one account instead of reading all of them.
CREATE INDEX IF NOT EXISTS IX_MA_CUENTAS_CODIGO_RECORTADO ON MA_CUENTAS (LTRIM(RTRIM(CODIGO)) COLLATE SQLCI);
