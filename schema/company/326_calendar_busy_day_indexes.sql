-- The date picker's six weeks and the page's series, once the work orders are placed on the
-- calendar (tens of thousands of entries in those weeks). The bold days were the distinct spans of
-- every entry of the six weeks, and the series were found among every entry of the agenda before the
-- page's end. Each day's first start is now one step down the agenda's starts by state, the series are
-- the agenda's entries of their own state, and the few entries that end on a later date than they start
-- have an index of their own: its expression is the one the program's statement asks for, word for word.
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_AgendaEstado ON CalendarEvents (NombreAgenda, RecurrenceState, StartDateTime);
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_VariosDias ON CalendarEvents ((date(EndDateTime) > date(StartDateTime)), RecurrenceState, EndDateTime, StartDateTime);
