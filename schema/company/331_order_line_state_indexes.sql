-- The state of a work order's line is read from the order's movements of its task code (its own
-- sequence first), after counting the order's lines of that code; the whole order's movements are
-- those without a task code. The movements were found through the order and sequence, and the lines
-- through the order and complement: each line's state read every line (or every movement) of its
-- order, so that finishing an order, which asks each line's state, grew with the square of its lines.
-- These indexes name every column those reads filter on.
CREATE INDEX IF NOT EXISTS IX_V_MV_STATUS_TAREA ON V_MV_STATUS (TC, IDCOMPROBANTE, IDTAREA, SECUENCIA);
-- The lines' index leads with the order, not the type: the lists that read every line of a type keep
-- the indexes they walk in their own order.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETAREAS_TAREA ON V_MV_CPTETAREAS (IDCOMPROBANTE, IDTAREA, TC);
ANALYZE IX_V_MV_STATUS_TAREA;
ANALYZE IX_V_MV_CPTETAREAS_TAREA;
