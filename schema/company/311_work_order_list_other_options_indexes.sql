-- The work-order page's other options ("Finalizadas", "Facturadas", "Todas") list the first orders
-- of their kind in the same orders as "Pendientes": by date as stored, by one of its three dates and
-- number, or by customer when grouped. The partial indexes of script 276 hold the pending orders
-- only, so the engine read and sorted every order of the option's kind.
--
-- The finished orders get the same indexes as the pending ones, their condition the option's own
-- ("Finalizada = 1"): the engine reads the list's first orders from one of them and stops at its
-- number, on a small company's statistics as on a big one's (an index of every work order, which
-- holds more orders than the option lists, lost there to a search by type and a sort).
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FINALIZADAS_FECHA ON V_MV_CPTE (FECHA, ID)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 1;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FINALIZADAS_CARGA ON V_MV_CPTE (FECHA, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 1;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FINALIZADAS_INICIO ON V_MV_CPTE (FECHAESTINICIO, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 1;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FINALIZADAS_FIN ON V_MV_CPTE (FECHAESTFIN, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 1;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FINALIZADAS_CUENTA ON V_MV_CPTE (CUENTA, SUCURSALCUENTA)
    WHERE (TC = 'OT' OR TC = '  OT') AND FINALIZADA = 1;
--
-- The invoiced orders are those an application names, which no condition of the orders' table
-- holds, and "Todas" lists every work order: the same indexes by date of every work order, whatever
-- its state, the engine walks one in the list's order, keeps the option's orders and stops at the
-- list's number. Grouped by customer, both are read in account order through the index of accounts
-- and types (IX_V_MV_CPTE_CUENTA_TC), up to the list's number. The condition is the list's own
-- ("TC = 'OT' OR TC = '  OT'"): the engine takes an index only where the statement holds it.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FECHA ON V_MV_CPTE (FECHA, ID)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_CARGA ON V_MV_CPTE (FECHA, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_INICIO ON V_MV_CPTE (FECHAESTINICIO, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OT_FIN ON V_MV_CPTE (FECHAESTFIN, IDCOMPROBANTE)
    WHERE (TC = 'OT' OR TC = '  OT');
-- The engine's statistics of the table, so that it plans with the new indexes as with the others.
ANALYZE V_MV_CPTE;
