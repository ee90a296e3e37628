-- The order in which state movements were recorded, kept in the file itself: each workstation's
-- clock stamps FechaHora_Grabacion, and movement numbers are counted per business unit, so neither
-- tells which of two movements came last. NroGrabacion does: every movement recorded gets the
-- highest number plus one, whoever records it (a program of an earlier version too, which does not
-- name the column), and no delete or compaction changes a number given. The movements recorded
-- before get their numbers in the order in which they were read until now: by when they were
-- recorded, those without it first by their date, then by their number.
ALTER TABLE V_MV_STATUS ADD COLUMN NroGrabacion INTEGER;
UPDATE V_MV_STATUS SET NroGrabacion = O.N
FROM (SELECT S.rowid AS R,
             B.M + ROW_NUMBER() OVER (ORDER BY S.FechaHora_Grabacion,
                                               CASE WHEN S.FechaHora_Grabacion IS NULL THEN S.FECHAHORA END,
                                               S.NROMOV, S.rowid) AS N
      FROM V_MV_STATUS S, (SELECT IFNULL(MAX(NroGrabacion), 0) AS M FROM V_MV_STATUS) B
      WHERE S.NroGrabacion IS NULL) AS O
WHERE V_MV_STATUS.rowid = O.R;
CREATE UNIQUE INDEX IF NOT EXISTS UX_V_MV_STATUS_GRABACION ON V_MV_STATUS (NroGrabacion);
CREATE TRIGGER IF NOT EXISTS TR_V_MV_STATUS_GRABACION AFTER INSERT ON V_MV_STATUS WHEN NEW.NroGrabacion IS NULL
BEGIN
    UPDATE V_MV_STATUS SET NroGrabacion = (SELECT IFNULL(MAX(NroGrabacion), 0) + 1 FROM V_MV_STATUS)
    WHERE rowid = NEW.rowid;
END;
