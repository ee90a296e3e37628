-- An account's statement (the one the balances page mails) reads the account's open sales and
-- purchase vouchers, one voucher type of the books at a time, and then, for each of its rows, the
-- cheques the account gave or received that are not yet due. The engine reads the vouchers type by
-- type; by type and date alone each type read every voucher of that type of the company (half a
-- million work orders in a large one), and each row of the statement every cheque. Led by the
-- type and then the account, and by the cheque's account, each read is the account's own rows.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_TC_CUENTA ON V_MV_CPTE (TC, CUENTA, FECHA);
CREATE INDEX IF NOT EXISTS IX_C_MV_CPTE_TC_CUENTA ON C_MV_CPTE (TC, CUENTA, FECHA);
CREATE INDEX IF NOT EXISTS IX_MV_CHEQUES_ORIGEN ON MV_CHEQUES (CuentaOrigen, vencimiento);
