-- The news page filtered to one customer compares the news' account as it is stored: no index
-- served it (the one there is holds the account trimmed, for the names the list joins), so the
-- engine walked the index of dates over every news of the period and kept that customer's. This one
-- holds the account and then the date, so the page reads that customer's news alone, in the order
-- the page shows them.
CREATE INDEX IF NOT EXISTS IX_MV_AGENDANOVEDADES_CUENTA ON MV_AGENDANOVEDADES (CUENTA, FECHAHORA);
ANALYZE IX_MV_AGENDANOVEDADES_CUENTA;
