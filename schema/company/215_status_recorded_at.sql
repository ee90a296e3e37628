-- When a state movement was recorded, as the server's clock read it while writing the row. The
-- operator types the date of a change (a finishing dated yesterday, a date without an hour), and
-- movement numbers are counted per business unit: neither tells which of two movements was
-- recorded last. Rows written before this column existed keep it empty and sort after every
-- recorded one, among themselves by their date and number as before.
ALTER TABLE V_MV_STATUS ADD COLUMN FechaHora_Grabacion DATETIME;
CREATE INDEX IF NOT EXISTS IX_V_MV_STATUS_ORDEN ON V_MV_STATUS (IDCOMPROBANTE, FechaHora_Grabacion);
