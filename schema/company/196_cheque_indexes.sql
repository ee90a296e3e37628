-- The "Cheques" page reads every issued cheque not yet presented nor reconciled, and every cheque
-- held in portfolio, ordered by account, due date and number. Each list is the whole of one of
-- these partial indexes, in the order it is shown, and the index holds every column the list
-- reads: the page walks the index and never seeks a row of the table nor sorts. The kind (and
-- state) lead, so that the engine prefers these indexes to the due-date one with or without
-- statistics of the tables.
CREATE INDEX IF NOT EXISTS IX_MV_CHEQUES_EMITIDOS ON MV_CHEQUES
    (Tipo, Cuenta, vencimiento, NROCOMPROBANTEBANCARIO, CuentaOrigen, Importe, Detalle, fecha, Clearing, FechaConc,
     fechapresentacion, TC, Sucursal, Numero, Letra, UNEGOCIO)
    WHERE Tipo = 'E' AND fechapresentacion IS NULL AND FechaConc IS NULL;
CREATE INDEX IF NOT EXISTS IX_MV_CHEQUES_CARTERA ON MV_CHEQUES
    (Tipo, Estado, Cuenta, vencimiento, NROCOMPROBANTEBANCARIO, CuentaOrigen, fecha, IdBanco, Importe, Detalle, Clearing,
     TC, Sucursal, Numero, Letra, UNEGOCIO)
    WHERE Tipo = 'R' AND Estado = 'C';
