-- completa: 185_statement_indexes.sql
-- Files made with earlier texts of the statements' indexes lack the applications' index or have it
-- led by the voucher type: it is made again led by the paying voucher's number.
DROP INDEX IF EXISTS IX_MV_APLICACION_CPTE;
CREATE INDEX IX_MV_APLICACION_CPTE ON MV_APLICACION (IDCOMPROBANTE, TC);
