-- Every start visits each schedule and finds its master row, and the generation finds the
-- occurrence row of an order, by the order's number: indexed so the pass does not read the whole
-- table once per schedule.
CREATE INDEX IF NOT EXISTS IX_V_MV_CRONOGRAMA_IDCOMPROBANTE ON V_MV_CRONOGRAMA (IdComprobante);
