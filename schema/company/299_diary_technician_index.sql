-- The task report by technician (by day, by customer, and its chart) reads the period's worked hours
-- of every technician or of the chosen ones. On a large company the engine reads them from the index
-- by technician and date, one range per technician, for the rows' order by technician: that index
-- held neither the type nor the customer nor the minutes, so each row of the period was read again
-- from the table (over a hundred thousand rows a week). The same index, holding what those
-- statements read, so that the table itself is not read; every statement that used it finds it as
-- before.
DROP INDEX IF EXISTS IX_V_MV_DIARIOS_TECNICO;
CREATE INDEX IF NOT EXISTS IX_V_MV_DIARIOS_TECNICO ON V_MV_DIARIOS (IDTECNICO, FECHA, TC, CUENTA, MINUTOS);
-- The engine's statistics of the table, so that it plans with the new index as with the others.
ANALYZE V_MV_DIARIOS;
