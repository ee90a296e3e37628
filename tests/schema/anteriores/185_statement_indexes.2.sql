-- Statement work table: a workstation's rows of one account are found by key and account (the
-- balance of every row is carried over from its account's balance row, which has no voucher type).
CREATE INDEX IF NOT EXISTS IX_AUX_MAYORES_CUENTA ON AUX_MAYORES (USUARIO, Cuenta, TC);
-- The applications a paying voucher made (pending credits, days of payment) are found by its key.
CREATE INDEX IF NOT EXISTS IX_MV_APLICACION_CPTE ON MV_APLICACION (TC, IDCOMPROBANTE);
