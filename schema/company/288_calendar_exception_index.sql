-- The calendar reads the exceptions of each recurring series it shows, one statement per series
-- (its pattern's number and the state of an exception). Without an index each of those statements
-- read the whole table of calendar entries: at start-up the agenda of a large company has over a
-- thousand series, so the table was read a thousand times.
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_Patron ON CalendarEvents (RecurrencePatternID, RecurrenceState);
