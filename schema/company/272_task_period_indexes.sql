-- The summary's counts of a period read the pending lines or the finished ones of that period: an
-- index of each, by planned start, holding what those counts read. One index of both, with the
-- end second, let the engine take it for the task list's first rows on a large company (its
-- statistics see the pending lines' empty end as one value among thousands), reading and sorting
-- every pending line of the company instead of the first 500 in the list's order.
DROP INDEX IF EXISTS IX_V_MV_CPTETAREAS_PERIODO;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETAREAS_PERIODO_PENDIENTES ON V_MV_CPTETAREAS
    (FECHAESTINICIO, TC, IDCOMPROBANTE, IDTAREA, IDTECNICO, IDTECNICO2, FECHAREALFIN)
    WHERE FECHAREALFIN IS NULL;
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETAREAS_PERIODO_FINALIZADAS ON V_MV_CPTETAREAS
    (FECHAESTINICIO, TC, IDCOMPROBANTE, IDTAREA, IDTECNICO, IDTECNICO2, FECHAREALFIN)
    WHERE NOT FECHAREALFIN IS NULL;
-- The engine's statistics of the table, so that it plans with the new indexes as with the others.
ANALYZE V_MV_CPTETAREAS;
