-- The task-time report and its chart read the worked hours of a period (of all customers, of one,
-- or of some technicians) grouped by customer or technician and day: the period's rows are a range
-- of this index, which holds every column those statements read, so the table itself is not read.
CREATE INDEX IF NOT EXISTS IX_V_MV_DIARIOS_INFORME ON V_MV_DIARIOS (FECHA, TC, CUENTA, IDTECNICO, MINUTOS);
