-- A reminders' check after a change reads the ordinary appointments whose reminder can have fallen
-- due since its last look. It found them by their start over the two weeks a reminder may be set
-- ahead: on a calendar with the work orders placed on it, every entry of those two weeks was read
-- for the few due. The start of such an appointment is not later than the check's limit plus the
-- largest lead any reminder has: that lead is read first, from this index, walked from its top.
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_Aviso ON CalendarEvents (ReminderMinutesBeforeStart, IsReminder, RecurrenceState);
