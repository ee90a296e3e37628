-- Deleting a work order ("Eliminar Ordenes Seleccionadas ") empties each table that hangs on the
-- order of the order's rows, found by its type, number and complement. Four of those tables had no
-- index but their row number, so that every delete read each of them whole, and they grow with the
-- company (at a million tasks a delete of one order read some 430,000 rows). An index of the order's
-- number and complement in each.
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTE_OBSERV_ORDEN ON V_MV_CPTE_OBSERV (IDCOMPROBANTE, IDCOMPLEMENTO);
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTEENCOMISION_ORDEN ON V_MV_CPTEENCOMISION (IDCOMPROBANTE, IDCOMPLEMENTO);
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTEDOC_ORDEN ON V_MV_CPTEDOC (IDCOMPROBANTE, IDCOMPLEMENTO);
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTETERCEROS_ORDEN ON V_MV_CPTETERCEROS (IDCOMPROBANTE, IDCOMPLEMENTO);
