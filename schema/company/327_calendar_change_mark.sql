-- The calendar's refresh ("Cambiar Agenda", the AGENDA tab shown again after another page's change)
-- read the shown days anew every time, so that another workstation's changes show: with the work
-- orders placed, some twelve thousand entries a day, each read and built again when nothing had
-- changed. Every change to the appointments or their series, from any workstation or program, now
-- leaves a new random mark in this table's one row; a refresh that finds the mark it read before its
-- last read keeps what it read.
CREATE TABLE IF NOT EXISTS CalendarChanges (ID INTEGER PRIMARY KEY, Mark INTEGER NOT NULL);
INSERT OR IGNORE INTO CalendarChanges (ID, Mark) VALUES (1, random());

CREATE TRIGGER IF NOT EXISTS TR_CALENDAREVENTS_CAMBIO_ALTA AFTER INSERT ON CalendarEvents
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
CREATE TRIGGER IF NOT EXISTS TR_CALENDAREVENTS_CAMBIO AFTER UPDATE ON CalendarEvents
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
CREATE TRIGGER IF NOT EXISTS TR_CALENDAREVENTS_CAMBIO_BAJA AFTER DELETE ON CalendarEvents
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
CREATE TRIGGER IF NOT EXISTS TR_CALENDARRECURRENCEPATTERNS_CAMBIO_ALTA AFTER INSERT ON CalendarRecurrencePatterns
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
CREATE TRIGGER IF NOT EXISTS TR_CALENDARRECURRENCEPATTERNS_CAMBIO AFTER UPDATE ON CalendarRecurrencePatterns
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
CREATE TRIGGER IF NOT EXISTS TR_CALENDARRECURRENCEPATTERNS_CAMBIO_BAJA AFTER DELETE ON CalendarRecurrencePatterns
BEGIN
    UPDATE CalendarChanges SET Mark = random() WHERE ID = 1;
END;
