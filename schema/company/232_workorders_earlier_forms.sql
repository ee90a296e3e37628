-- completa: 040_workorders_tasks.sql
-- What files made with earlier texts of the work orders' script lack: a task's sequence within its
-- order and a diary number unique, and empty maintenance intervals stored as 0, as the server
-- converts them (those stored empty before become 0 now).
CREATE UNIQUE INDEX IF NOT EXISTS UX_V_MV_CPTETAREAS_SECUENCIA ON V_MV_CPTETAREAS (TC, IDCOMPROBANTE, SECUENCIA) WHERE SECUENCIA > 0;
CREATE UNIQUE INDEX IF NOT EXISTS UX_V_MV_DIARIOS_IDDIARIO ON V_MV_DIARIOS (IDDIARIO) WHERE IDDIARIO IS NOT NULL;

UPDATE MA_PROGRAMACION_MANTENIMIENTO SET
    HsDesde = CASE WHEN trim(HsDesde) = '' THEN 0 ELSE HsDesde END,
    HsHasta = CASE WHEN trim(HsHasta) = '' THEN 0 ELSE HsHasta END,
    CadaHs = CASE WHEN trim(CadaHs) = '' THEN 0 ELSE CadaHs END,
    CadaMes = CASE WHEN trim(CadaMes) = '' THEN 0 ELSE CadaMes END
WHERE trim(HsDesde) = '' OR trim(HsHasta) = '' OR trim(CadaHs) = '' OR trim(CadaMes) = '';

CREATE TRIGGER IF NOT EXISTS TR_MA_PROGRAMACION_MANTENIMIENTO_INS AFTER INSERT ON MA_PROGRAMACION_MANTENIMIENTO
BEGIN
    UPDATE MA_PROGRAMACION_MANTENIMIENTO SET
        HsDesde = CASE WHEN trim(HsDesde) = '' THEN 0 ELSE HsDesde END,
        HsHasta = CASE WHEN trim(HsHasta) = '' THEN 0 ELSE HsHasta END,
        CadaHs = CASE WHEN trim(CadaHs) = '' THEN 0 ELSE CadaHs END,
        CadaMes = CASE WHEN trim(CadaMes) = '' THEN 0 ELSE CadaMes END
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER IF NOT EXISTS TR_MA_PROGRAMACION_MANTENIMIENTO_UPD AFTER UPDATE OF HsDesde, HsHasta, CadaHs, CadaMes
ON MA_PROGRAMACION_MANTENIMIENTO
BEGIN
    UPDATE MA_PROGRAMACION_MANTENIMIENTO SET
        HsDesde = CASE WHEN trim(HsDesde) = '' THEN 0 ELSE HsDesde END,
        HsHasta = CASE WHEN trim(HsHasta) = '' THEN 0 ELSE HsHasta END,
        CadaHs = CASE WHEN trim(CadaHs) = '' THEN 0 ELSE CadaHs END,
        CadaMes = CASE WHEN trim(CadaMes) = '' THEN 0 ELSE CadaMes END
    WHERE rowid = NEW.rowid;
END;
