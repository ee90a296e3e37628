-- QR work table of vouchers, rebuilt so that the logo placement is kept as the print data write
-- it: "NO", "IZ" (left) or "CE" (centre). A placement stored as a number before means no logo.
CREATE TABLE AUX_MV_CPTEQR_LOGO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Usuario VARCHAR(50) COLLATE SQLCI CHECK (length(Usuario) <= 50),
    TC VARCHAR(4) COLLATE SQLCI CHECK (length(TC) <= 4),
    IdComprobante VARCHAR(13) COLLATE SQLCI CHECK (length(IdComprobante) <= 13),
    muestra_logo VARCHAR(2) COLLATE SQLCI DEFAULT 'NO' CHECK (length(muestra_logo) <= 2),
    QR_AFIP IMAGE,
    IMG_AFIP IMAGE,
    LOGO_EMPRESA IMAGE
);
INSERT INTO AUX_MV_CPTEQR_LOGO (ID, Usuario, TC, IdComprobante, muestra_logo, QR_AFIP, IMG_AFIP, LOGO_EMPRESA)
    SELECT ID, Usuario, TC, IdComprobante, 'NO', QR_AFIP, IMG_AFIP, LOGO_EMPRESA FROM AUX_MV_CPTEQR;
DROP TABLE AUX_MV_CPTEQR;
ALTER TABLE AUX_MV_CPTEQR_LOGO RENAME TO AUX_MV_CPTEQR;
-- A voucher's row is replaced by key whichever workstation printed it.
CREATE INDEX IF NOT EXISTS IX_AUX_MV_CPTEQR_CPTE ON AUX_MV_CPTEQR (TC, IdComprobante);
