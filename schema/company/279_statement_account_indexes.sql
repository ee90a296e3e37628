-- An account's statement (the one the balances page mails) reads the account's open purchase
-- vouchers and then, for each of its rows, the cheques the account gave or received that are not
-- yet due. Without an index of the account the first read every purchase voucher of the company,
-- and each row of the statement every cheque.
CREATE INDEX IF NOT EXISTS IX_C_MV_CPTE_CUENTA ON C_MV_CPTE (CUENTA, FECHA);
CREATE INDEX IF NOT EXISTS IX_MV_CHEQUES_ORIGEN ON MV_CHEQUES (CuentaOrigen, vencimiento);
