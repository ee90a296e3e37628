-- completa: 170_print_work_tables.sql
-- The print work table's index of files made with the earlier text of its script does not reach a
-- voucher's dispatch rows: it is made again with the row type.
DROP INDEX IF EXISTS IX_AUX_MV_CPTE_USUARIO;
CREATE INDEX IX_AUX_MV_CPTE_USUARIO ON AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO);
