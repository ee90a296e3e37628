-- A click on "Detalle" after other columns sorts the news that share the first detail by the columns
-- clicked before it: the page walked the detail's key index through that whole group (thousands of
-- news on a big company, where a few dozen details repeat over the whole table) and read each of
-- them from the table, a page of it apart, to test the filter and take the other kept keys. The
-- detail's index going up now carries what that walk reads: the other kept keys, the columns their
-- computed fallback is made of (a row whose key a change took away) and the filter's, so that the
-- group is one run of the index. The rows of a detail are sorted by the later columns anyway, so the
-- walk takes this index either way of the key; the index of the key going down stays as it was, for
-- the detail followed by the date, where the page stops after its first rows.
DROP INDEX IF EXISTS IX_MV_AGENDANOVEDADES_ORDEN_DETALLE;
CREATE INDEX IF NOT EXISTS IX_MV_AGENDANOVEDADES_ORDEN_DETALLE ON MV_AGENDANOVEDADES (
    ORDEN_DETALLE, FECHAHORA, ORDEN_PRIORIDAD, PRIORIDAD, ORDEN_PARA, PARA, ORDEN_CUENTA, CUENTA, ORDEN_TAREA, IDTAREA,
    ORDEN_USUARIO, USUARIO, ORDEN_NUMERO, Numero, ORDEN_ESTADO, CodigoEstado);
ANALYZE IX_MV_AGENDANOVEDADES_ORDEN_DETALLE;
