-- The statistics database "QZ_ESTADISTICAS": its own settings (the command time-out "TimeOut" of
-- group "BaseDeDatos", in whole seconds), the agenda notifications addressed to technicians of
-- every company database on the server, and the news log that sp_InsertaNovedad keeps.

CREATE TABLE IF NOT EXISTS TA_CONFIGURACION (
    Grupo VARCHAR(50) COLLATE SQLCI DEFAULT 'DATOS' CHECK (length(Grupo) <= 50),
    Clave VARCHAR(100) COLLATE SQLCI NOT NULL CHECK (length(Clave) <= 100),
    Valor VARCHAR(2000) COLLATE SQLCI CHECK (length(Valor) <= 2000),
    PoliticaNegocio BIT DEFAULT 0,
    ValorAux VARCHAR(8000) COLLATE SQLCI CHECK (length(ValorAux) <= 8000),
    UNIQUE (Clave)
);

-- Pending notifications: a technician (idTECNICO / idTECNICO1) changed the state of a work
-- order; TecnicoDestino is the technician who must see it. A kind-'B' call of sp_InsertaNovedad
-- removes it once shown.
CREATE TABLE IF NOT EXISTS MA_NOTIFICACIONES_AGENDA (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHAHORA DATETIME,
    DBNAME VARCHAR(128) COLLATE SQLCI CHECK (length(DBNAME) <= 128),
    TecnicoDestino VARCHAR(4) COLLATE SQLCI CHECK (length(TecnicoDestino) <= 4),
    idTECNICO VARCHAR(4) COLLATE SQLCI CHECK (length(idTECNICO) <= 4),
    Tecnico VARCHAR(50) COLLATE SQLCI CHECK (length(Tecnico) <= 50),
    idTECNICO1 VARCHAR(4) COLLATE SQLCI CHECK (length(idTECNICO1) <= 4),
    Tecnico1 VARCHAR(50) COLLATE SQLCI CHECK (length(Tecnico1) <= 50),
    TC VARCHAR(4) COLLATE SQLCI DEFAULT 'OT' CHECK (length(TC) <= 4),
    NroComprobante VARCHAR(13) COLLATE SQLCI CHECK (length(NroComprobante) <= 13),
    IdComplemento INT DEFAULT 0,
    Estado VARCHAR(50) COLLATE SQLCI CHECK (length(Estado) <= 50),
    Cliente VARCHAR(15) COLLATE SQLCI CHECK (length(Cliente) <= 15)
);
CREATE INDEX IF NOT EXISTS IX_MA_NOTIFICACIONES_AGENDA_DESTINO ON MA_NOTIFICACIONES_AGENDA (DBNAME, TecnicoDestino);

-- Every call of sp_InsertaNovedad: 'A' new task, 'V' changed task, 'B' notification seen.
CREATE TABLE IF NOT EXISTS MA_NOVEDADES_AGENDA (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHAHORA DATETIME,
    Tipo CHAR(1) COLLATE SQLCI CHECK (length(Tipo) <= 1),
    DBNAME VARCHAR(128) COLLATE SQLCI CHECK (length(DBNAME) <= 128),
    TecnicoDestino VARCHAR(4) COLLATE SQLCI CHECK (length(TecnicoDestino) <= 4),
    idTECNICO VARCHAR(4) COLLATE SQLCI CHECK (length(idTECNICO) <= 4),
    Tecnico VARCHAR(50) COLLATE SQLCI CHECK (length(Tecnico) <= 50),
    idTECNICO1 VARCHAR(4) COLLATE SQLCI CHECK (length(idTECNICO1) <= 4),
    Tecnico1 VARCHAR(50) COLLATE SQLCI CHECK (length(Tecnico1) <= 50),
    TC VARCHAR(4) COLLATE SQLCI CHECK (length(TC) <= 4),
    NroComprobante VARCHAR(13) COLLATE SQLCI CHECK (length(NroComprobante) <= 13),
    IdComplemento INT DEFAULT 0,
    Estado VARCHAR(50) COLLATE SQLCI CHECK (length(Estado) <= 50),
    Cliente VARCHAR(15) COLLATE SQLCI CHECK (length(Cliente) <= 15)
);
CREATE INDEX IF NOT EXISTS IX_MA_NOVEDADES_AGENDA_FECHA ON MA_NOVEDADES_AGENDA (DBNAME, FECHAHORA);
