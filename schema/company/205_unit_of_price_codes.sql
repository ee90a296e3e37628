-- The unit of price of a line (Ud_Pr) is a unit code, as the suite's database holds it and as the
-- stock posting writes it ("KG  ", "   1"), not a number: a numeric column refused the posting's
-- text. Each table takes the column as text. A value stored before keeps its text; a whole number,
-- which is what the numeric column made of a numeric code, goes back to its right-aligned form.
ALTER TABLE V_MV_STOCK RENAME COLUMN Ud_Pr TO Ud_Pr_Numerico;
ALTER TABLE V_MV_STOCK ADD COLUMN Ud_Pr CHAR(4) COLLATE SQLCI CHECK (length(Ud_Pr) <= 4);
UPDATE V_MV_STOCK SET Ud_Pr = CASE WHEN typeof(Ud_Pr_Numerico) = 'integer' THEN substr('    ' || Ud_Pr_Numerico, -4)
                                   WHEN length(Ud_Pr_Numerico) <= 4 THEN CAST(Ud_Pr_Numerico AS TEXT) END
 WHERE Ud_Pr_Numerico IS NOT NULL;
ALTER TABLE V_MV_STOCK DROP COLUMN Ud_Pr_Numerico;

ALTER TABLE V_MV_CPTEINSUMOS RENAME COLUMN UD_PR TO UD_PR_NUMERICO;
ALTER TABLE V_MV_CPTEINSUMOS ADD COLUMN UD_PR CHAR(4) COLLATE SQLCI CHECK (length(UD_PR) <= 4);
UPDATE V_MV_CPTEINSUMOS SET UD_PR = CASE WHEN typeof(UD_PR_NUMERICO) = 'integer' THEN substr('    ' || UD_PR_NUMERICO, -4)
                                         WHEN length(UD_PR_NUMERICO) <= 4 THEN CAST(UD_PR_NUMERICO AS TEXT) END
 WHERE UD_PR_NUMERICO IS NOT NULL;
ALTER TABLE V_MV_CPTEINSUMOS DROP COLUMN UD_PR_NUMERICO;

ALTER TABLE C_MV_CPTEINSUMOS RENAME COLUMN UD_PR TO UD_PR_NUMERICO;
ALTER TABLE C_MV_CPTEINSUMOS ADD COLUMN UD_PR CHAR(4) COLLATE SQLCI CHECK (length(UD_PR) <= 4);
UPDATE C_MV_CPTEINSUMOS SET UD_PR = CASE WHEN typeof(UD_PR_NUMERICO) = 'integer' THEN substr('    ' || UD_PR_NUMERICO, -4)
                                         WHEN length(UD_PR_NUMERICO) <= 4 THEN CAST(UD_PR_NUMERICO AS TEXT) END
 WHERE UD_PR_NUMERICO IS NOT NULL;
ALTER TABLE C_MV_CPTEINSUMOS DROP COLUMN UD_PR_NUMERICO;
