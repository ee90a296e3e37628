-- Configuration, users, menus, access log, audit trail and error rows.
-- Text columns compare without regard to case or trailing blanks (SQLCI) and refuse a value
-- longer than the column, as the server does ("String or binary data would be truncated").

-- Installation-wide and per-user settings: one row per key. Keys are stored trimmed and in upper
-- case; readers write them in mixed case, so the key is unique under the collation.
CREATE TABLE IF NOT EXISTS TA_CONFIGURACION (
    Grupo VARCHAR(50) COLLATE SQLCI DEFAULT 'DATOS' CHECK (length(Grupo) <= 50),
    Clave VARCHAR(100) COLLATE SQLCI NOT NULL CHECK (length(Clave) <= 100),
    Valor VARCHAR(2000) COLLATE SQLCI CHECK (length(Valor) <= 2000),
    PoliticaNegocio BIT DEFAULT 0,
    ValorAux VARCHAR(8000) COLLATE SQLCI CHECK (length(ValorAux) <= 8000),
    UNIQUE (Clave)
);

-- Per-user window settings. The lowest id wins where a key has several rows (column widths).
CREATE TABLE IF NOT EXISTS TA_CONFIG_FORM (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    FORMULARIO VARCHAR(100) COLLATE SQLCI CHECK (length(FORMULARIO) <= 100),
    -- the dock row keeps "machine|winuser|appuser" here, which may pass 50 characters
    USUARIO VARCHAR(255) COLLATE SQLCI CHECK (length(USUARIO) <= 255),
    TIPOOBJETO VARCHAR(50) COLLATE SQLCI CHECK (length(TIPOOBJETO) <= 50),
    NOMBRE VARCHAR(50) COLLATE SQLCI CHECK (length(NOMBRE) <= 50),
    DATAFIELD VARCHAR(50) COLLATE SQLCI CHECK (length(DATAFIELD) <= 50),
    PROPIEDAD VARCHAR(50) COLLATE SQLCI CHECK (length(PROPIEDAD) <= 50),
    VALOR TEXT COLLATE SQLCI
);
CREATE INDEX IF NOT EXISTS IX_TA_CONFIG_FORM_CLAVE ON TA_CONFIG_FORM (FORMULARIO, USUARIO, NOMBRE, PROPIEDAD);

-- The suite's users and groups. Passwords keep the suite's stored (encoded) form.
CREATE TABLE IF NOT EXISTS TA_USUARIOS (
    NOMBRE VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(NOMBRE) <= 50),
    SISTEMA VARCHAR(20) COLLATE SQLCI DEFAULT 'KV000LM' NOT NULL CHECK (length(SISTEMA) <= 20),
    ESGRUPO INT DEFAULT 0,
    Password VARCHAR(100) COLLATE SQLCI CHECK (length(Password) <= 100),
    IdCaja INT DEFAULT 1,
    Administrador INT DEFAULT 0,
    UNegocio CHAR(4) COLLATE SQLCI CHECK (length(UNegocio) <= 4),
    verproforma BIT DEFAULT 0,
    clasepusa VARCHAR(4) COLLATE SQLCI CHECK (length(clasepusa) <= 4),
    MuestraImporteOT VARCHAR(10) COLLATE SQLCI DEFAULT 'NO' CHECK (length(MuestraImporteOT) <= 10),
    VerChequesEnAgenda VARCHAR(10) COLLATE SQLCI DEFAULT 'NO' CHECK (length(VerChequesEnAgenda) <= 10),
    ONLINE INT DEFAULT 0,
    sucot CHAR(4) COLLATE SQLCI CHECK (length(sucot) <= 4),
    letot CHAR(1) COLLATE SQLCI CHECK (length(letot) <= 1),
    EMAIL_SERVER VARCHAR(100) COLLATE SQLCI CHECK (length(EMAIL_SERVER) <= 100),
    EMAIL_USUARIO VARCHAR(100) COLLATE SQLCI CHECK (length(EMAIL_USUARIO) <= 100),
    EMAIL_PASSWORD VARCHAR(100) COLLATE SQLCI CHECK (length(EMAIL_PASSWORD) <= 100),
    EMAIL_SERVEROTRO VARCHAR(100) COLLATE SQLCI CHECK (length(EMAIL_SERVEROTRO) <= 100),
    EMAIL_DE VARCHAR(150) COLLATE SQLCI CHECK (length(EMAIL_DE) <= 150),
    Email_Nombre VARCHAR(100) COLLATE SQLCI CHECK (length(Email_Nombre) <= 100),
    PRIMARY KEY (NOMBRE, SISTEMA)
);

-- Menu entries a user may run, and the menu itself.
CREATE TABLE IF NOT EXISTS TA_TAREAS (
    USUARIO VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(USUARIO) <= 50),
    SISTEMA VARCHAR(20) COLLATE SQLCI NOT NULL CHECK (length(SISTEMA) <= 20),
    TAREA VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(TAREA) <= 50),
    PRIMARY KEY (USUARIO, SISTEMA, TAREA)
);

CREATE TABLE IF NOT EXISTS TA_MENU (
    MENU VARCHAR(20) COLLATE SQLCI NOT NULL CHECK (length(MENU) <= 20),
    Clave VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(Clave) <= 50),
    Proceso VARCHAR(255) COLLATE SQLCI CHECK (length(Proceso) <= 255),
    Nombre VARCHAR(100) COLLATE SQLCI CHECK (length(Nombre) <= 100),
    PRIMARY KEY (MENU, Clave)
);

-- Access log: one row per program start.
CREATE TABLE IF NOT EXISTS Control_Acceso (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Maquina VARCHAR(50) COLLATE SQLCI CHECK (length(Maquina) <= 50),
    Usuario VARCHAR(50) COLLATE SQLCI CHECK (length(Usuario) <= 50),
    Formulario VARCHAR(100) COLLATE SQLCI CHECK (length(Formulario) <= 100),
    Tarea VARCHAR(100) COLLATE SQLCI CHECK (length(Tarea) <= 100),
    Ingreso DATETIME,
    NombreUsuario VARCHAR(50) COLLATE SQLCI CHECK (length(NombreUsuario) <= 50)
);

-- Audit trail of vouchers.
CREATE TABLE IF NOT EXISTS V_MV_CPTEACCIONES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TC VARCHAR(4) COLLATE SQLCI CHECK (length(TC) <= 4),
    IdComprobante VARCHAR(13) COLLATE SQLCI CHECK (length(IdComprobante) <= 13),
    IdComplemento INT DEFAULT 0,
    Tipo_accion VARCHAR(2) COLLATE SQLCI CHECK (length(Tipo_accion) <= 2),
    FECHAHORA DATETIME,
    Usuario VARCHAR(50) COLLATE SQLCI CHECK (length(Usuario) <= 50),
    PC VARCHAR(50) COLLATE SQLCI CHECK (length(PC) <= 50),
    SYSTEMUSER VARCHAR(255) COLLATE SQLCI CHECK (length(SYSTEMUSER) <= 255),
    NUMEROASIENTO INT,
    Proceso VARCHAR(255) COLLATE SQLCI CHECK (length(Proceso) <= 255),
    ProcesoLote VARCHAR(25) COLLATE SQLCI CHECK (length(ProcesoLote) <= 25),
    Cuenta VARCHAR(15) COLLATE SQLCI CHECK (length(Cuenta) <= 15)
);
CREATE INDEX IF NOT EXISTS IX_V_MV_CPTEACCIONES_CPTE ON V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento);

-- Rows of rolled-back transaction batches. The date is the workstation's "dd/mm/yy hh:mm" text.
CREATE TABLE IF NOT EXISTS AUX_ERR (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Proceso VARCHAR(255) COLLATE SQLCI CHECK (length(Proceso) <= 255),
    fecha VARCHAR(20) COLLATE SQLCI CHECK (length(fecha) <= 20),
    Error INT,
    Descripcion VARCHAR(250) COLLATE SQLCI CHECK (length(Descripcion) <= 250),
    Sql TEXT COLLATE SQLCI,
    PC VARCHAR(50) COLLATE SQLCI CHECK (length(PC) <= 50),
    Usuario VARCHAR(50) COLLATE SQLCI CHECK (length(Usuario) <= 50)
);

-- Business units, cash boxes, deposits and families. Codes are right-aligned to four characters
-- ("   1"). Rows flagged Confidencial are hidden from users who are not administrators (SS_ views).
CREATE TABLE IF NOT EXISTS V_TA_UNIDADNEGOCIO (
    Codigo CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(Codigo) <= 4),
    Descripcion VARCHAR(100) COLLATE SQLCI CHECK (length(Descripcion) <= 100),
    razon_social VARCHAR(100) COLLATE SQLCI CHECK (length(razon_social) <= 100),
    Cuit VARCHAR(13) COLLATE SQLCI CHECK (length(Cuit) <= 13),
    PDV VARCHAR(4) COLLATE SQLCI CHECK (length(PDV) <= 4),
    USAEFC BIT DEFAULT 0,
    RUTA_REPORTE VARCHAR(255) COLLATE SQLCI CHECK (length(RUTA_REPORTE) <= 255),
    Domicilio VARCHAR(100) COLLATE SQLCI CHECK (length(Domicilio) <= 100)
);

CREATE TABLE IF NOT EXISTS V_TA_CAJAS (
    IdCajas CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdCajas) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50),
    UNEGOCIO CHAR(4) COLLATE SQLCI CHECK (length(UNEGOCIO) <= 4),
    Confidencial BIT DEFAULT 0
);

CREATE TABLE IF NOT EXISTS V_TA_DEPOSITO (
    IdDeposito CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdDeposito) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50),
    UNEGOCIO CHAR(4) COLLATE SQLCI CHECK (length(UNEGOCIO) <= 4),
    Confidencial BIT DEFAULT 0
);

CREATE TABLE IF NOT EXISTS V_TA_FAMILIAS (
    IdFamilia CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdFamilia) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50),
    Confidencial BIT DEFAULT 0
);

-- Working days: a missing row means "not a working day".
CREATE TABLE IF NOT EXISTS MA_CALENDARIO (
    FECHA DATETIME PRIMARY KEY,
    NOLABORABLE INT DEFAULT 0
);

-- Accounting years.
CREATE TABLE IF NOT EXISTS MV_EJERCICIOS (
    PERIODO INT PRIMARY KEY,
    DESCRIPCION VARCHAR(50) COLLATE SQLCI CHECK (length(DESCRIPCION) <= 50),
    [FECHA DESDE] DATETIME,
    [FECHA HASTA] DATETIME
);

-- Technicians, sellers and canned texts.
CREATE TABLE IF NOT EXISTS V_TA_TECNICOS (
    IdTecnico CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdTecnico) <= 4),
    Nombre VARCHAR(50) COLLATE SQLCI CHECK (length(Nombre) <= 50),
    USUARIOASOCIADO VARCHAR(50) COLLATE SQLCI CHECK (length(USUARIOASOCIADO) <= 50),
    OcultarCliente BIT DEFAULT 0,
    DOMICILIO VARCHAR(100) COLLATE SQLCI CHECK (length(DOMICILIO) <= 100),
    LOCALIDAD VARCHAR(50) COLLATE SQLCI CHECK (length(LOCALIDAD) <= 50),
    TELEFONO VARCHAR(50) COLLATE SQLCI CHECK (length(TELEFONO) <= 50),
    EMAIL VARCHAR(150) COLLATE SQLCI CHECK (length(EMAIL) <= 150)
);

CREATE TABLE IF NOT EXISTS V_TA_VENDEDORES (
    IdVendedor CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdVendedor) <= 4),
    Nombre VARCHAR(50) COLLATE SQLCI CHECK (length(Nombre) <= 50),
    TELEFONO VARCHAR(50) COLLATE SQLCI CHECK (length(TELEFONO) <= 50),
    EMAIL VARCHAR(150) COLLATE SQLCI CHECK (length(EMAIL) <= 150),
    Comision DECIMAL(18,4) DEFAULT 0
);

CREATE TABLE IF NOT EXISTS TA_TIPICOS (
    CODIGO SMALLINT PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE SQLCI CHECK (length(DESCRIPCION) <= 100),
    CAMPO TEXT COLLATE SQLCI
);

-- Provinces, VAT conditions, document types, postal codes, currencies, banks.
CREATE TABLE IF NOT EXISTS TA_ESTADOS (
    Codigo VARCHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(Codigo) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50)
);

CREATE TABLE IF NOT EXISTS TA_CONDIVA (
    Codigo VARCHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(Codigo) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50)
);

CREATE TABLE IF NOT EXISTS TA_TIPODOCUMENTO (
    Codigo VARCHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(Codigo) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50)
);

CREATE TABLE IF NOT EXISTS TA_CODIGOSPOSTALES (
    cp VARCHAR(8) COLLATE SQLCI NOT NULL CHECK (length(cp) <= 8),
    Localidad VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(Localidad) <= 50),
    idProvincia VARCHAR(4) COLLATE SQLCI CHECK (length(idProvincia) <= 4),
    PRIMARY KEY (cp, Localidad)
);

CREATE TABLE IF NOT EXISTS ta_monedas (
    Codigo CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(Codigo) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50),
    CodigoAfip VARCHAR(3) COLLATE SQLCI CHECK (length(CodigoAfip) <= 3)
);

CREATE TABLE IF NOT EXISTS TA_COTIZACION (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHA_HORA DATETIME,
    MONEDA2 DECIMAL(18,4),
    MONEDA3 DECIMAL(18,4)
);

CREATE TABLE IF NOT EXISTS V_TA_BANCOS (
    IdBanco CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdBanco) <= 4),
    Descripcion VARCHAR(100) COLLATE SQLCI CHECK (length(Descripcion) <= 100)
);

CREATE TABLE IF NOT EXISTS ta_clasificaciones (
    CODIGO VARCHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(CODIGO) <= 4),
    DESCRIPCION VARCHAR(50) COLLATE SQLCI CHECK (length(DESCRIPCION) <= 50),
    COLOR INT
);

CREATE TABLE IF NOT EXISTS V_TA_Categoria (
    IdCategoria CHAR(4) COLLATE SQLCI PRIMARY KEY CHECK (length(IdCategoria) <= 4),
    Descripcion VARCHAR(50) COLLATE SQLCI CHECK (length(Descripcion) <= 50)
);
