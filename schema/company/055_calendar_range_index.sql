-- A calendar view reads its days at once: the events whose span touches a range of days,
-- StartDateTime < the day after the range AND EndDateTime >= its first day (events that began
-- before the range and end inside it included). Ordered by the end, the index finds them without
-- reading the rows that ended before the range, and answers the start from the index itself.
CREATE INDEX IF NOT EXISTS IX_CalendarEvents_Range ON CalendarEvents (EndDateTime, StartDateTime);
