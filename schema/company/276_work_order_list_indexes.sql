-- The work-order page lists the first pending orders (500 unless the operator asks for another
-- number) in one of its orders: by date as stored, by one of its three dates and number, or by
-- customer when grouped. A partial index of the pending orders in each of those orders, so that the
-- engine reads the list's first orders from one of them and stops at its number, instead of
-- reading and sorting every pending order of the company. Their condition is the list's own
-- ("TC = 'OT' OR TC = '  OT'", FINALIZADA = 0): the engine takes an index only where the
-- statement holds its condition.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_PENDIENTES_FECHA ON V_MV_CPTE (FECHA, ID)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 0;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_PENDIENTES_CARGA ON V_MV_CPTE (FECHA, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 0;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_PENDIENTES_INICIO ON V_MV_CPTE (FECHAESTINICIO, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 0;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_PENDIENTES_FIN ON V_MV_CPTE (FECHAESTFIN, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 0;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_PENDIENTES_CUENTA ON V_MV_CPTE (CUENTA, SUCURSALCUENTA)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 0;
-- The engine's statistics of the table, so that it plans with the new indexes as with the others.
ANALYZE V_MV_CPTE;
