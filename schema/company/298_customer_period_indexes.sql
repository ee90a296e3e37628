-- The task report's customer list ("Cliente/periodo") figures for each customer the first and the
-- last date of its invoices, and the hours of its budgets and the minutes of its work orders in the
-- period. Each of those figures is one customer's vouchers of one or two types: an index by
-- customer, type and date, holding what they read of the voucher, finds them by the customer. The
-- budgets' and orders' figures read the vouchers of the period of their type, of every customer,
-- for each customer instead (the index by type and date), so the list grew with the period's
-- vouchers of the whole company; the first and last invoice read each voucher of the customer.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_CUENTA_TC ON V_MV_CPTE (CUENTA, TC, FECHA, IDCOMPROBANTE, NROORDENDETRABAJO);
-- The engine's statistics of the table, so that it plans with the new index as with the others.
ANALYZE V_MV_CPTE;
