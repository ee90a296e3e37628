-- Calendar events and recurrence patterns of the calendar provider, the legacy day agenda,
-- shared agendas and internal memos.

-- Columns an insert may leave out default to empty text or zero.
CREATE TABLE IF NOT EXISTS CalendarEvents (
    EventID INTEGER PRIMARY KEY AUTOINCREMENT,
    Subject VARCHAR(255) COLLATE SQLCI DEFAULT '' CHECK (length(Subject) <= 255),
    Location VARCHAR(255) COLLATE SQLCI DEFAULT '' CHECK (length(Location) <= 255),
    Body TEXT COLLATE SQLCI DEFAULT '',
    IsMeeting INT DEFAULT 0,
    IsPrivate INT DEFAULT 0,
    LabelID INT DEFAULT 0,
    BusyStatus INT DEFAULT 0,
    ImportanceLevel INT DEFAULT 1,
    StartDateTime DATETIME,
    EndDateTime DATETIME,
    IsAllDayEvent INT DEFAULT 0,
    IsReminder INT DEFAULT 0,
    ReminderMinutesBeforeStart INT DEFAULT 15,
    RemainderSoundFile VARCHAR(255) COLLATE SQLCI DEFAULT '' CHECK (length(RemainderSoundFile) <= 255),
    -- 0 none, 1 master, 3 exception
    RecurrenceState INT DEFAULT 0,
    RecurrencePatternID INT DEFAULT 0,
    RExceptionStartTimeOrig DATETIME,
    RExceptionEndTimeOrig DATETIME,
    ISRecurrenceExceptionDeleted INT,
    CustomPropertiesXMLData TEXT COLLATE SQLCI DEFAULT '',
    CustomIconsIDs TEXT COLLATE SQLCI DEFAULT '',
    ScheduleID INT DEFAULT 0,
    TC VARCHAR(4) COLLATE SQLCI CHECK (length(TC) <= 4),
    IdComprobante VARCHAR(13) COLLATE SQLCI CHECK (length(IdComprobante) <= 13),
    Mantenimiento CHAR(25) COLLATE SQLCI CHECK (length(Mantenimiento) <= 25),
    Cuenta VARCHAR(15) COLLATE SQLCI CHECK (length(Cuenta) <= 15),
    NombreAgenda VARCHAR(50) COLLATE SQLCI DEFAULT '' CHECK (length(NombreAgenda) <= 50)
);
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_Agenda ON CalendarEvents (NombreAgenda, StartDateTime);
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_Cpte ON CalendarEvents (TC, IdComprobante);

CREATE TABLE IF NOT EXISTS CalendarRecurrencePatterns (
    RecurrencePatternID INTEGER PRIMARY KEY AUTOINCREMENT,
    MasterEventID INT DEFAULT 0,
    EventStartTime DATETIME,
    EventDuration INT DEFAULT 0,
    PatternStartDate DATETIME,
    PatternEndMethod INT DEFAULT 0,
    PatternEndDate DATETIME,
    PatternEndAfterOccurrences INT DEFAULT 0,
    OptionsData1 INT DEFAULT 0,
    OptionsData2 INT DEFAULT 0,
    OptionsData3 INT DEFAULT 0,
    OptionsData4 INT DEFAULT 0,
    CustomPropertiesXMLData TEXT COLLATE SQLCI DEFAULT ''
);

-- Legacy day agenda: day slots (NOTASDELDIA null), check-list notes (FECHA 1949-01-01 open,
-- 1949-01-02 ticked) and reminder notes. "QUORVEL" is the group agenda.
CREATE TABLE IF NOT EXISTS MV_AGENDA (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHA DATETIME,
    MENSAJE TEXT COLLATE SQLCI,
    NOTASDELDIA TEXT COLLATE SQLCI,
    NOMBREAGENDA VARCHAR(50) COLLATE SQLCI DEFAULT 'QUORVEL' CHECK (length(NOMBREAGENDA) <= 50),
    FECHAALARMA DATETIME,
    FechaAviso DATETIME,
    IdProcesoBusqueda VARCHAR(50) COLLATE SQLCI CHECK (length(IdProcesoBusqueda) <= 50),
    IdEntrevista VARCHAR(50) COLLATE SQLCI CHECK (length(IdEntrevista) <= 50)
);
CREATE INDEX IF NOT EXISTS IX_MV_AGENDA_AGENDA ON MV_AGENDA (NOMBREAGENDA, FECHA);

-- USUARIO shares his agenda with USUARIOCOMPARTIDO.
CREATE TABLE IF NOT EXISTS MV_AGENDASCOMPARTIDAS (
    USUARIO VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(USUARIO) <= 50),
    USUARIOCOMPARTIDO VARCHAR(50) COLLATE SQLCI NOT NULL CHECK (length(USUARIOCOMPARTIDO) <= 50),
    PRIMARY KEY (USUARIO, USUARIOCOMPARTIDO)
);

-- Internal memos between users.
CREATE TABLE IF NOT EXISTS MV_AGENDAMEMO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    fecha DATETIME,
    De VARCHAR(50) COLLATE SQLCI CHECK (length(De) <= 50),
    Para VARCHAR(50) COLLATE SQLCI CHECK (length(Para) <= 50),
    Asunto VARCHAR(255) COLLATE SQLCI CHECK (length(Asunto) <= 255),
    Mensaje TEXT COLLATE SQLCI,
    FECHALEIDO DATETIME
);
CREATE INDEX IF NOT EXISTS IX_MV_AGENDAMEMO_PARA ON MV_AGENDAMEMO (Para, FECHALEIDO);
