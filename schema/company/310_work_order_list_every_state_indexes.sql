-- The work-order page's other options ("Finalizadas", "Facturadas", "Todas") list the first orders
-- of their kind in the same orders as "Pendientes": by date as stored, by one of its three dates and
-- number, or by customer when grouped. The partial indexes of script 276 hold the pending orders
-- only, so the engine read and sorted every order of the option's kind. The same indexes of every
-- work order, whatever its state: the engine walks one in the list's order, keeps the orders of the
-- option (finished, applied or any) and stops at the list's number. Their condition is the list's
-- own ("TC = 'OT' OR TC = '  OT'"): the engine takes an index only where the statement holds it.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FECHA ON V_MV_CPTE (FECHA, ID)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_CARGA ON V_MV_CPTE (FECHA, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_INICIO ON V_MV_CPTE (FECHAESTINICIO, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FIN ON V_MV_CPTE (FECHAESTFIN, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_CUENTA ON V_MV_CPTE (CUENTA, SUCURSALCUENTA)
    WHERE (TC = 'OT' OR TC = '  OT');
-- The engine's statistics of the table, so that it plans with the new indexes as with the others.
ANALYZE V_MV_CPTE;
