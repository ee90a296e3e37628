-- The task page reads pending lines in the order of their order's key and counts lines by their
-- period, end, task, technicians and customer. These indexes hold every column those statements
-- read, so that the engine answers them from an index instead of the tables:
-- the pending lines in the list's order (the first rows of the list are the first entries);
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETAREAS_PENDIENTES ON V_MV_CPTETAREAS
    (IDCOMPROBANTE, IDCOMPLEMENTO, ID, TC, PRIORIDAD, FECHAESTINICIO, IDTAREA, IDTECNICO, IDTECNICO2)
    WHERE FECHAREALFIN IS NULL;
-- the lines of a period with what the summary counts of them;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETAREAS_PERIODO ON V_MV_CPTETAREAS
    (FECHAESTINICIO, FECHAREALFIN, TC, IDCOMPROBANTE, IDTAREA, IDTECNICO, IDTECNICO2);
-- an order's header as the lists and the summary join it (cancelled flag, customer).
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_RESUMEN ON V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, ANULADA, CUENTA, NOMBRE);
