// The one list of every function of the program that writes the company's tables and of every window
// that shows stored records, and the tests that keep it whole.
//
// Writers: every statement of src/ that writes a table of the company or statistics database belongs
// to a function on the list, whatever builds it: a quoted INSERT INTO, UPDATE, DELETE (its text may
// start with blanks or an escaped line break), a recordset's AddNew/Update/Delete, a call of a
// procedure that writes (EXEC ...; the procedures' list says which write what), a call of a builder
// of the list given a table's name. The triggers the schema adds write too: each is on the list of
// triggers with the tables it writes, as the embedded engine's authorizer reports them. A save or delete of a
// record a window loaded ("Cargado") names its second-workstation tests: another workstation changes
// another field of the record between the load and the save (its change is kept), or deletes it (the
// deletion is said, nothing is brought back); on SQL Server through the TDS peer where the engine's
// statements differ. A function whose test has not been written yet says so in `falta`; every name
// in `pruebas` must be a test of this tree.
//
// The scan of the sources is the quick first check; the engine has the last word. Each writer's
// `escribe` is what the embedded engine saw it write while the whole suite ran (tables and kinds,
// its procedures' rows included; support/EscriturasMotor.h records them with the functions on the
// stack): a writer that writes otherwise, a writer no test makes write (save builders, false finds
// and another engine's providers, which say why), a new row classed as a mark or an update classed
// as new rows, and a write no listed function made, fail the list.
//
// Windows: every window that shows stored records, with the notices of what changed it follows (the
// kinds of data/Cambios.h, whose comment is the one list of who announces and who listens: the
// window's entry names how that comment names it, and the test checks that both say the same).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>
#include <sqlite3.h>

#include "schema/Fixtures.h"
#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"

namespace grabacionesyventanas {

// What a writer writes.
enum class Clase {
    Cargado, // a record a window loaded (or a list shows), saved or deleted from that copy
    Alta, // new rows the operation makes; nothing it loaded is written back
    Marca, // the operator's own mark on a row by its key (read, presence, answered); nothing loaded goes back
    Derivada, // rows computed inside the operation's transaction from what it reads there (amounts, numbers, postings)
    PorClave, // rows chosen by a key the operator names (every line of an order), judged inside the write
    Auxiliar, // work tables of the workstation, settings, audit and error rows
    Armador, // builds a statement that a listed writer runs
    NoEscribe, // the text looks like a write and is none (a keyword list, a request's name)
};

struct Escritor {
    const char* archivo; // under src/
    const char* funcion; // as the scan names it: the function whose body holds the statement
    Clase clase;
    const char* que; // what it writes, from which command
    const char* pruebas; // "Suite.Test" names joined by ';'
    const char* falta; // for a loaded record without its tests: what is missing, or who tests it
    // What the engine saw it write in the suite: "TABLE:kinds" joined by ',', the kinds of I
    // (insert), U (update), D (delete); the rows its procedures write are its own, those of the
    // schema's triggers the triggers'.
    const char* escribe = "";
    // Why the embedded engine never sees it write (another engine's provider), for a writer that
    // is neither a builder nor a false find.
    const char* otroMotor = "";
};

constexpr Clase C = Clase::Cargado, A = Clase::Alta, M = Clase::Marca, D = Clase::Derivada, K = Clase::PorClave,
                X = Clase::Auxiliar, R = Clase::Armador, N = Clase::NoEscribe;

const Escritor kEscritores[] = {
    // ---- accounts ----
    {"accounts/EstadoCuenta.cpp", "Generador::chequesNoVencidos", X, "statement work table AUX_MAYORES", "", "", "AUX_MAYORES:U"},
    {"accounts/EstadoCuenta.cpp", "Generador::ejecuta", X, "statement work tables of the workstation", "", "", "AUX_MAYORES:D,AUX_TMP:ID"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoAnalitico", X, "statement work table", "", "", "AUX_MAYORES:I"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoCobranzasPagos", X, "statement work table", "", "", "AUX_MAYORES:IU"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoLibroIva", X, "statement work table", "", "", "AUX_MAYORES:I"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoMayor", X, "statement work table", "", "", "AUX_MAYORES:IU"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoSaldoAFecha", X, "statement work table", "", "", "AUX_MAYORES:U"},
    {"accounts/EstadoCuenta.cpp", "Generador::modoSaldos", X, "statement work table",
     "EstadoCuentaTest.TwoWorkstationsBuildingAtOnceKeepTheirRows", "", "AUX_MAYORES:IUD"},
    {"accounts/EstadoCuenta.cpp", "Generador::remitosComoFilas", X,
     "statement work table: the delivery notes of the account (EXEC QZInsertaRemitosSF)", "EstadoCuentaTest.DeliveryNotesNotYetInvoicedWhenIncluded", "", "AUX_MAYORES:I"},
    {"accounts/EstadoCuenta.cpp", "Generador::remitosEnSaldos", X, "statement work table", "EstadoCuentaTest.DeliveryNotesNotYetInvoicedWhenIncluded", "", "AUX_MAYORES:U"},
    {"accounts/EstadoCuenta.cpp", "Generador::saldoPorCuenta", X, "statement work table", "", "", "AUX_MAYORES:IU"},
    {"accounts/EstadoCuenta.cpp", "Generador::salidaPorError", X, "statement work table emptied", "", "", "AUX_MAYORES:D,AUX_TMP:D"},
    // ---- app ----
    {"app/Aspecto.cpp", "ArmaBarraEstado", A, "the workstation's cash box row when it is missing", "", "", "V_TA_CAJAS:I"},
    {"app/Inicio.cpp", "RegistraAcceso", X, "the access log row (ArmaSentenciaSQL for Control_Acceso)", "", "", "CONTROL_ACCESO:I"},
    {"app/frmMain.cpp", "frmMain::InicializaPrincipal", A,
     "the start-up's day slots of the group agenda (EXEC QZ_CREARAGENDA): only the missing times, read inside the "
     "procedure's own write",
     "FrmMainTest.TwoWorkstationsStartingOnTheSameDayStoreEachSlotOnce;"
     "AgendaDiaTest.ADayDoubledByAnEarlierRaceStillOpensAsStored;ProceduresTest.CrearAgendaCreatesTheDaySlotsOnceAndKeepsTheirTexts",
     "", "MV_AGENDA:I"},
    {"app/frmMain.cpp", "frmMain::TimerNotificacion_Timer", K,
     "the notification the user was shown, taken out by its values in the statistics database, and the call logged "
     "(exec sp_InsertaNovedad 'B'); another of the same order stays pending",
     "FrmMainTest.NotificationIsShownOnceAndReportedBack;"
     "FrmMainTest.ANotificationRecordedWhileAnotherIsShownIsShownAtTheNextPoll",
     "", "MA_NOTIFICACIONES_AGENDA:D,MA_NOVEDADES_AGENDA:I"},
    {"app/frmMain.cpp", "frmMain::marcaPresencia", M, "the user's ONLINE mark in TA_USUARIOS",
     "AgendaOperadorTest.PresenceAgreesAcrossChangesOfUser", "", "TA_USUARIOS:U"},
    // ---- calendar ----
    {"calendar/AgendaDia.cpp", "AgendaDia::CargarDia", A,
     "the day's slots of the chosen agenda (EXEC QZ_CREARAGENDA): only the missing times, read inside the "
     "procedure's own write",
     "AgendaDiaTest.TwoWorkstationsOpeningTheSameDayStoreEachSlotOnce;"
     "AgendaDiaTest.ADayDoubledByAnEarlierRaceStillOpensAsStored;"
     "AgendaDiaTest.RunningTheProcedureAgainAddsNoSlotAndKeepsTheTexts",
     "", "MV_AGENDA:I"},
    {"calendar/AgendaDia.cpp", "GuardaTextoSlot", C, "the day grid's slot text typed in the cell",
     "AgendaDiaTest.InCellEditStoresTheSlotTextUnlessLinkedOrTheGroupName;"
     "AgendaDiaTest.TheInCellSaveReadsItsSlotInsideTheWrite",
     "", "MV_AGENDA:U"},
    {"calendar/FrmMemo_Aviso.cpp", "FrmMemo_Aviso::GrabaRecordatorio", A,
     "a new alarm note, unless one for that time is there",
     "AgendaDiaTest.ReminderWindowStoresAndReportsOnlyWhenTheStoreSucceeded", "", "MV_AGENDA:I"},
    {"calendar/NotasDia.cpp", "GrabaNotas", C, "the day notes of the check list, new and edited",
     "AgendaDiaTest.DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy", "", "MV_AGENDA:IU"},
    {"calendar/NotasDia.cpp", "MarcaNota", C, "a note ticked in the check list (its state date alone)",
     "AgendaDiaTest.DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy", "", "MV_AGENDA:U"},
    {"calendar/OrdenesEnCalendario.cpp", "GuardaAgendaCompartida", C,
     "the users the operator shares his agenda with: the shares added and removed in the sharing window",
     "PaginaCalendarioTest.SharingSavesOnlyWhatTheOperatorChanged", "", "MV_AGENDASCOMPARTIDAS:ID"},
    {"calendar/OrdenesEnCalendario.cpp", "InsertarOrdenesTrabajo", D,
     "\"Insertar Ordenes de Trabajo\": program entries of the orders from today, and the start and end of those "
     "already placed, from the orders read inside its own transaction",
     "PaginaCalendarioTest.WorkOrdersFromTodayArePlacedOnceAndMovedWithTheirEnd;"
     "CalendarioServidor.WorkOrdersArePlacedOnceAndMovedUnderLock",
     "", "CALENDAREVENTS:IU"},
    {"calendar/OrdenesEnCalendario.cpp", "MigrarNotasDelDia", A, "\"Importar Datos de Version Anterior\"",
     "PaginaCalendarioTest.DayNotesMigrateOnceAndNotesStayBehind", "", "CALENDAREVENTS:I"},
    {"calendar/Proveedores.cpp", "MueveFechasComprobante", C, "an order's dates moved with its appointment",
     "CitasVinculadas.OnlyAMovedStartMovesTheOrderAndNeverItsIssueDate;"
     "CitasVinculadas.AnOrderThatDoesNotExistOrAnEmptyLinkMovesNothing",
     "", "V_MV_CPTE:U,V_MV_CPTETAREAS:U"},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::deleteEvent", C,
     "an appointment deleted by its key (\"Eliminar\", Delete and Cut in the views)",
     "PaginaCalendarioTest.OccurrenceOrSeriesWhenOpeningAndDeleting;"
     "PaginaCalendarioTest.TheRemindersWindowDropsAnAppointmentDeletedOrWhoseReminderIsOff;"
     "ProveedorSQLServer.CreateChangeMoveAndDeleteWriteTheRowsAndReadBackTheSameEvent",
     "", "CALENDAREVENTS:D"},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::deletePattern", C, "a series' pattern deleted by its key",
     "SerieEntrePuestos.ASeriesSavedFromAStaleCopyDeletesOnlyTheExceptionsItRemoved;"
     "ProveedorSQLServer.ARecurringSeriesWithAMovedAndADeletedOccurrenceRoundTrips",
     "", "CALENDARRECURRENCEPATTERNS:D"},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::GrabaEvento", C,
     "the appointment editor, the occurrence dialog and moves in the views",
     "PaginaCalendarioTest.TheEditorsStoreOnlyWhatTheOperatorChanged;"
     "PaginaCalendarioTest.OkOnAnEventDeletedElsewhereSaysSoAndOffersToStoreItAsNew;"
     "SerieEntrePuestos.MovingAnOccurrenceAnotherWorkstationChangedOrDeleted;"
     "CalendarioServidor.AMovedOccurrenceReadsItsSeriesUnderLock;"
     "PaginaCalendarioTest.AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow;"
     "CalendarioServidor.AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow",
     "", "CALENDAREVENTS:IU"},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::GrabaPatron", C, "the recurrence editor's series",
     "SerieEntrePuestos.ASeriesSavedFromAStaleCopyDeletesOnlyTheExceptionsItRemoved;"
     "SerieEntrePuestos.ASeriesSaveThatFailsStoresNoneOfItsChanges;"
     "CalendarioServidor.ANewSeriesThatMeetsALockLeavesNoPatternBehind",
     "", "CALENDARRECURRENCEPATTERNS:IU"},
    {"calendar/Proveedores.cpp", "providerMySQL::GrabaEvento", C,
     "the MySQL provider's statement of an appointment (ProveedorCalendario::GrabaEvento's save, on that engine)",
     "ProveedorMySQL.CreateChangeMoveDeleteAndASeriesRoundTrip", "", "",
     "the MySQL calendar store's statements: they run on the MariaDB server the test starts, not on the embedded engine"},
    {"calendar/Proveedores.cpp", "providerMySQL::GrabaPatron", C,
     "the MySQL provider's statement of a series (ProveedorCalendario::GrabaPatron's save, on that engine)",
     "ProveedorMySQL.CreateChangeMoveDeleteAndASeriesRoundTrip", "", "",
     "the MySQL calendar store's statements: they run on the MariaDB server the test starts, not on the embedded engine"},
    {"calendar/Proveedores.h", "ProveedorCalendario::PrefijoDelete", R, "the providers' delete statements", "", ""},
    {"calendar/Proveedores.h", "providerAccess::PrefijoDelete", R, "the Access provider's delete statements", "", ""},
    {"calendar/Rt_Agenda.cpp", "InsertarEventoAgenda", A, "a calendar entry the program adds (an order's visit)",
     "InsertarEventoAgenda.ReplacingAnOrdersEntryIsOneTransaction", "", "CALENDAREVENTS:I"},
    {"calendar/Rt_Agenda.cpp", "ReemplazarEntradaOrden", K,
     "the program's calendar entry of an order, deleted by the order's key and inserted again",
     "InsertarEventoAgenda.ReplacingAnOrdersEntryIsOneTransaction", "", "CALENDAREVENTS:ID"},
    {"calendar/Rt_Agenda.cpp", "ReemplazarEventoAgenda", K,
     "the program's calendar entry, deleted by the order's key and inserted again",
     "InsertarEventoAgenda.ReplacingAnOrdersEntryIsOneTransaction", "", "CALENDAREVENTS:ID"},
    {"calendar/Rt_Agenda.cpp", "SentenciaEventoAgenda", R, "InsertarEventoAgenda's statement, for a caller's batch", "", ""},
    {"calendar/Rt_Agenda.cpp", "ValoresEventoAgenda", R, "the values of SentenciaEventoAgenda's statement", "", ""},
    {"calendar/Rt_Agenda.cpp", "armaSentencia", R, "InsertarEventoAgenda's statement", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeCreateEventSQL", R, "ProveedorCalendario::GrabaEvento", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeCreatePatternSQL", R, "ProveedorCalendario::GrabaPatron", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeUpdateEventSQL", R, "ProveedorCalendario::GrabaEvento", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeUpdatePatternSQL", R, "ProveedorCalendario::GrabaPatron", "", ""},
    // ---- controls and data ----
    {"controls/QzDbGridUDB.cpp", "QzDbGridUDB::GrabaCampos", X, "the grid's columns of the user (TA_CONFIG_FORM)", "", "", "TA_CONFIG_FORM:ID"},
    {"data/ConfigForm.cpp", "GrabaConfigFormDe", X, "a window's settings of the user (TA_CONFIG_FORM)", "", "", "TA_CONFIG_FORM:ID"},
    {"data/ConfigForm.cpp", "insercion", R, "GrabaConfigFormDe's rows", "", ""},
    {"data/ModAuditoria.cpp", "GrabaAccionCpte", X, "audit row of a voucher", "", "", "V_MV_CPTEACCIONES:I"},
    {"data/ModAuditoria.cpp", "GrabaErrorAux", X, "error row", "", "", "AUX_ERR:I"},
    {"data/ModConfiguracion.cpp", "grabaClave", X, "a business setting by its key", "", "", "TA_CONFIGURACION:IUD"},
    {"data/ModGlobalSentencias.cpp", "ArmaSentenciaSQL", R, "the statement builder of the callers", "", ""},
    {"data/OracleDialect.cpp", "limpiaScript", N, "keywords of the Oracle dialect", "", ""},
    // ---- extras, lookups, messaging ----
    {"extras/FrmDetalleMemo.cpp", "FrmDetalleMemo::wbExplorer_BeforeNavigate2", M, "a memo marked read",
     "MemosFixture.ViewAndMarkOnlyTheListedMemos", "", "MV_AGENDAMEMO:U"},
    {"lookups/AltaCuentas.cpp", "AgregaCuenta", A, "quick entry of an occasional customer or supplier",
     "AltaConcurrenteTest.FourWorkstationsStoringTheSameDocumentsStoreEachOnce", "", "MA_CUENTAS:I,MA_CUENTASADIC:I"},
    {"messaging/EnvioCuenta.cpp", "Envio::ActualizaContestado", M, "a received message marked answered", "Contactos.UnMensajeRecibidoSeMarcaContestadoPorSuUidl", "", "V_MA_EMAILMOV:U"},
    {"messaging/EnvioCuenta.cpp", "Envio::GrabarContacto", A, "a contact for an address not known yet",
     "Contactos.UnaDireccionDesconocidaSeGuardaComoContactoNuevo", "", "MA_CONTACTOS:I"},
    {"messaging/EnvioCuenta.cpp", "Envio::RegistrarEnvio", A, "the message log row of a mail sent",
     "EnvioSmtp.MensajeRechazadoPorElServidorQuedaEnElRegistroComoFallido", "", "V_MA_EMAILMOV:I"},
    {"messaging/EventosCorreo.cpp", "EventosCorreo::BorrarEvento", C, "the automatic e-mail events window's \"Borrar\"",
     "Eventos.BorrarYGrabarActuanSobreElNombreEscrito", "", "V_MA_EMAIL:D"},
    {"messaging/EventosCorreo.cpp", "EventosCorreo::GrabarEvento", C, "the automatic e-mail events window's save",
     "Eventos.ElGrabarEscribeSoloLoQueElOperadorCambio", "", "V_MA_EMAIL:IU"},
    {"messaging/PreparacionPresupuesto.cpp", "PreparaCorreoPresupuesto", A, "the budget file linked to the account",
     "VentanaEnviar.ElLinkDelPresupuestoSeReemplazaYNoSeDuplica", "", "MA_CUENTAS_ARCHIVOS_RELACIONADOS:I"},
    // ---- news ----
    {"news/Novedades.cpp", "ConvertirEnTarea", C, "a news record converted into a task (built from the row read again)",
     "ConversionConTareas.ARecordEditedElsewhereWhileItIsConvertedKeepsTheEdit;"
     "ConversionConTareas.TwoWorkstationsConvertingOneRecordMakeOneTask",
     "", "MV_AGENDANOVEDADES:D"},
    {"news/ListaNovedades.cpp", "CompletaClavesOrden", D,
     "the list's sort keys of the news rows that lack them, computed from each row itself, before a sort",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace", "", "MV_AGENDANOVEDADES:U"},
    {"news/Novedades.cpp", "GrabaNovedad", C, "the news editor's save, with its maintained unit",
     "SoloLoCambiado.TheNewsEditorWritesOnlyWhatTheOperatorChanged;"
     "SoloLoCambiado.TheUnitIsWrittenOnlyWithWhatTheOperatorChangedInIt;"
     "SecuenciasEditor.ARecordGoneMeanwhileIsNotInsertedAgain",
     "", "CALENDAREVENTS:I,MV_AGENDANOVEDADES:IU,V_MA_MANTENIMIENTOS:U"},
    {"news/Novedades.cpp", "memo", A, "a memo to the administrator (EXEC QZ_ENVIAR_MEMO_ADMIN)", "", "", "MV_AGENDAMEMO:I"},
    {"news/Novedades.cpp", "sentenciaInsert", R, "GrabaNovedad's insert", "", ""},
    // ---- platform ----
    {"platform/ado/Ado.cpp", "Recordset::Delete", R, "the recordset's delete (calendar providers)", "", ""},
    {"platform/ado/Ado.cpp", "Recordset::Update", R, "the recordset's AddNew/Update (calendar providers)", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqDeleteEvent", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqDeletePattern", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqUpdateEvent", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqUpdatePattern", N, "a request's name", "", ""},
    // ---- tasks ----
    {"tasks/Acople.cpp", "GrabaLadoPanel", X, "the panel's dock side of the user", "", "", "TA_CONFIG_FORM:ID"},
    {"tasks/Grabacion.cpp", "AvisaTecnicosTarea", A,
     "the technicians' notices of a saved task in the statistics database (exec sp_InsertaNovedad)", "", "", "MA_NOTIFICACIONES_AGENDA:I,MA_NOVEDADES_AGENDA:I"},
    {"tasks/Grabacion.cpp", "EliminarTarea", C, "the panel's \"Borrar\" of the loaded row",
     "Secuencias.SavingOrDeletingATaskAnotherWorkstationDeletedSaysSoAndWritesNothing;"
     "ImportesOrden.ALineAnotherWorkstationAddedCountsAfterTheDelete;"
     "ImportesOrdenServidor.DeletingALineRecomputesTheOrderInItsTransaction",
     "", "V_MV_CPTETAREAS:D"},
    {"tasks/Grabacion.cpp", "GrabaTarea", C, "the panel's F2 on a loaded task or worked hours, field by field",
     "EstadosLinea.AChangeMadeElsewhereAfterThePanelsCheckIsNotOverwritten;"
     "VentanasAlDia.TheTechnicianChangedInTheListIsNotSavedOverByThePanel;"
     "VentanasAlDia.TheOrdersCustomerIsNotWrittenBackFromThePanelsCopy;"
     "Secuencias.SavingOrDeletingATaskAnotherWorkstationDeletedSaysSoAndWritesNothing",
     "", "MV_AGENDANOVEDADES:D,V_MV_CPTETAREAS:IU,V_MV_DIARIOS:IU"},
    {"tasks/Grabacion.cpp", "PreparaOrdenTarea", A, "the placeholder order when it is missing",
     "Secuencias.ThePlaceholderOrderCreatedByAnotherWorkstationAtTheSameMomentServesThisOne", "", "V_MV_CPTE:I"},
    {"tasks/Grabacion.cpp", "escribeOrden", C, "the order's customer, name and technician as the panel showed them",
     "TipeoPanel.ANewLineWritesOfTheOrderOnlyWhatTheOperatorChanged;"
     "VentanasAlDia.TheOrdersCustomerIsNotWrittenBackFromThePanelsCopy;"
     "Secuencias.ANewEntryOnAnOrderDeletedMeanwhileIsRefusedAndTheOrderNotRecreated;"
     "CabeceraServidor.ANewLineKeepsAnotherWorkstationsCustomerAndWritesTheTechnicianTheOperatorChanged",
     "", "V_MV_CPTE:IU"},
    {"tasks/ListaTareasAcciones.cpp", "ActualizaPrioridadTarea", C, "the panel's priority option on the loaded row",
     "TipeoPanel.APriorityForALineChangedOrDeletedElsewhere;ListaTareas.PriorityAndActionsWriteTheTableOfTheRowsKind", "", "V_MV_CPTETAREAS:U,V_MV_DIARIOS:U"},
    {"tasks/ListaTareasAcciones.cpp", "CambiaTecnicoFila", C, "the list's \"Cambiar Técnico\"",
     "SeleccionLista.CambiarTecnicoDeUnaLineaBorradaEnOtroPuestoLoDiceYNoEscribeNada;"
     "VentanasAlDia.TheTechnicianChangedInTheListIsNotSavedOverByThePanel",
     "", "V_MV_CPTETAREAS:U,V_MV_DIARIOS:U"},
    // ---- vouchers (services of the suite's voucher programs) ----
    {"vouchers/ModNumeracion.cpp", "ActualizaNumeracionComprobante", D, "a numbering book's last number",
     "SaldosStock.DosPuestosReclamanNumerosYLotesDistintos", "", "V_TA_CPTE:U"},
    {"vouchers/ModNumeracion.cpp", "ReclamaNroComprobante", D, "the next voucher number, claimed inside the save",
     "SaldosStock.DosPuestosReclamanNumerosYLotesDistintos", "", "V_MV_CTROL_CPTE:ID,V_TA_CPTE:U"},
    {"vouchers/engine/CargaComprobante.cpp", "Carga::corrigeNotaPedido", D,
     "an order note's supply lines corrected as the voucher loads (tax, final prices), from the note and lines read "
     "inside its transaction",
     "CargaComprobante.CargarNoCambiaLaBaseSalvoLaCorreccionDeLaSucursal9999;"
     "CargaComprobante.LaCorreccionDeLaNotaLeeLaCantidadDentroDeSuTransaccion",
     "", "V_MV_CPTEINSUMOS:U"},
    {"vouchers/engine/ServiciosComprobante.cpp", "ClsCmnCptes::ActualizaBuchon", X, "audit row of a voucher", "", "", "V_MV_CPTEACCIONES:I"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaEncabezado", X, "print work table", "", "", "AUX_MV_CPTE:U"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaFormaDePago", X, "print work table", "",
     "", "AUX_MV_CPTE:U"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaImporteEnLetras", X, "print work table", "",
     "", "AUX_MV_CPTE:U"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::BorraAuxiliarEstacion", X, "print work table", "",
     "", "AUX_MV_CPTE:D"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilaEncabezado", X, "print work table", "",
     "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilaPieDePagina", X, "print work table", "",
     "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilasTitulo", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilaDespacho", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilaLotes", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilasInsumos", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilasTareas", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraInsumosPendientesNP", X, "print work table", "",
     "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraOtrosConceptos", X, "print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/printing/QRAfip.cpp", "GeneraQRAfip", X, "the QR work table", "", "", "AUX_MV_CPTEQR:ID"},
    {"vouchers/receipts/ReciboImpresion.cpp", "GeneraAuxiliarRecibo_PagoCobranza", X, "receipt print work table", "", "", "AUX_MV_CPTE:D"},
    {"vouchers/receipts/ReciboImpresion.cpp", "Recibo::cierre", X, "receipt print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/receipts/ReciboImpresion.cpp", "Recibo::guarda", X, "receipt print work table", "", "", "AUX_MV_CPTE:I"},
    {"vouchers/stock/AsientoStock.cpp", "ClsCmnCptes::GeneraAsientoStock", R,
     "the accounting entry's statements of a stock posting, run by PosteoStock::corre and PosteoStock::fila", "", ""},
    {"vouchers/stock/PosteoComun.h", "FilaSQL::insert", R, "the stock posting's inserts", "", ""},
    {"vouchers/stock/PosteoStock.cpp", "PosteoStock::fila", D, "a voucher's stock row (FilaSQL::insert of V_MV_STOCK)",
     "PosteoStock.DosPuestosTomanAsientosDistintos", "", "MV_ASIENTOS:IU,V_MV_STOCK:I"},
    {"vouchers/stock/PosteoStock.cpp", "PosteoStock::movimientoInsumo", D,
     "a supply's stock row of a posting (FilaSQL::insert of V_MV_STOCK)", "PosteoStock.DosPuestosTomanAsientosDistintos", "", "V_MV_STOCK:I"},
    {"vouchers/stock/PosteoStock.cpp", "PosteoStock::corre", D, "the stock movements of a voucher",
     "PosteoStock.DosPuestosTomanAsientosDistintos", "", "C_MV_CPTE:U"},
    // ---- work orders ----
    {"workorders/ABM_Varios.cpp", "escribeMovimiento", C,
     "a state movement: \"Cambio de Estado\" of the task list and of the order page, the panel's state; its "
     "customer the order's as stored",
     "EstadoDeLoBorradoCaso.NothingIsRecordedForALineOrAnOrderDeletedBeforeGuardar;"
     "EstadoEntrePuestos.ElCambioSeJuzgaContraElEstadoDeLaEscritura;"
     "EstadoEntrePuestos.ElMovimientoLlevaElClienteDeLaOrdenAlGrabar;"
     "CabeceraServidor.ANewLineKeepsAnotherWorkstationsCustomerAndWritesTheTechnicianTheOperatorChanged;"
     "EstadoBorradoServidor.NoMovementForALineOrAnOrderDeletedAfterTheDialogOpened",
     "", "V_MV_STATUS:I"},
    {"workorders/AccionesOrdenes.cpp", "CambiarFechas", C, "the order page's \"Cambiar Fechas\"",
     "EntrePuestos.CambiarFechasJuzgaLaOrdenAlAceptar", "", "V_MV_CPTE:U,V_MV_CRONOGRAMA:U"},
    {"workorders/AccionesOrdenes.cpp", "CambiarOrigenOrdenes", C, "the order page's change of origin of the ticked orders",
     "EntrePuestos.CambiarOrigenJuzgaLaOrdenAlGrabar;AccionesOrdenesTest.CambiarOrigenSoloTocaLasOrdenesDeLaCuentaYSusCronogramas",
     "", "V_MV_CPTE:U,V_MV_CRONOGRAMA:U"},
    {"workorders/AccionesOrdenes.cpp", "EliminarOrdenes", C, "the order page's \"Eliminar\" of the ticked orders",
     "EntrePuestos.EliminarOrdenesJuzgaLaOrdenDentroDelBorrado", "", "V_MV_CPTE:D,V_MV_CPTEDOC:D,V_MV_CPTEINSUMOS:D,V_MV_CPTETAREAS:D,V_MV_CPTETERCEROS:D,V_MV_CPTE_OBSERV:D,V_MV_CRONOGRAMA:D"},
    {"workorders/Finalizacion.cpp", "OtFinalizaTareas", C, "finishing of the orders and lines the pages show",
     "Finalizacion.LoYaFinalizadoNoEscribeNada;EstadosLinea.TheSaveJudgesTheOrderInsideItsTransaction;"
     "FinalizarBajoBloqueo.LaFilaNoDejaHuecoEntreElFinYSuMovimiento",
     "", "V_MV_CPTE:U,V_MV_CPTETAREAS:U,V_MV_DIARIOS:I"},
    {"workorders/FrmOTCronograma.cpp", "FrmOTCronograma::ActualizaCronograma", C, "the schedule window's save",
     "CambiarCronograma.ElGuardadoNoDevuelveLoQueSoloCargo;CambiarCronograma.UnCronogramaBorradoEnOtroPuestoNoVuelve", "", "V_MV_CRONOGRAMA:IU"},
    {"workorders/FrmOTOrigen.cpp", "AceptaOrigenOT", C, "the origin window's order made its schedule's origin",
     "OrigenTest.AceptaSoloUnaOrdenConCronogramaPropioDeLaCuenta;OrigenEntrePuestos.AceptarJuzgaLaOrdenDentroDeSuGrabacion",
     "", "V_MV_CRONOGRAMA:U"},
    {"workorders/ImportesOrden.cpp", "RecalculaImportesOT", D, "the order's amounts from its lines, inside the save",
     "ImportesOrden.ALineAnotherWorkstationAddedCountsAfterTheDelete", "", "V_MV_CPTE:U"},
    {"workorders/ModCronogramasOT.cpp", "ControlarCronogramas", D, "the start-up's stamp of the expanded schedules",
     "CronogramasTest.ArranqueSellaCadaMaestroDeUnaListaLarga", "", "V_MV_CRONOGRAMA:U"},
    {"workorders/ModCronogramasOT.cpp", "generaDesdeCronograma", D,
     "an order generated from a schedule's occurrence, with its lines and calendar entry, made from the occurrence "
     "and its template as read inside the write; the occurrence marked with its order",
     "GeneracionTest.GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda;"
     "GeneracionEntrePuestos.LaOrdenSeHaceConLaRepeticionComoEstaAlGrabar",
     "", "CALENDAREVENTS:I,V_MV_CRONOGRAMA:U"},
    {"workorders/ModCronogramasOT.cpp", "RegenerarCronograma", C, "the schedule's rows written again by its window's save",
     "CambiarCronograma.ElGuardadoNoDevuelveLoQueSoloCargo", "", "V_MV_CRONOGRAMA:D"},
    {"workorders/ModCronogramasOT.cpp", "copia", A, "an order's lines copied to a generated order",
     "GeneracionTest.GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda", "", "V_MV_CPTE:I,V_MV_CPTETAREAS:I,V_MV_CPTE_OBSERV:I"},
    {"workorders/ModCronogramasOT.cpp", "insertaOcurrencia", A, "the start-up's expansion of a schedule",
     "CronogramasTest.ArranqueAgregaHastaUnAnioYRespetaFilasExistentes", "", "V_MV_CRONOGRAMA:I"},
    {"workorders/PaginaOrdenesTrabajo.cpp", "PaginaNotasPedidoLista::FinalizarNP", C,
     "the order notes page's finishing of the note shown (a hidden page)",
     "PaginaOrdenesTest.LaNotaElegidaEsLaQueSeFinalizaTrasOrdenar;PaginaOrdenesTest.FinalizarNotaJuzgaLaNotaDentroDeSuGrabacion",
     "", "V_MV_CPTE:U"},
    {"workorders/V_MA_MANT.cpp", "RegistrarLecturaMantenimiento", D, "the maintained unit's reading of a finished order",
     "Finalizacion.LecturaDeMantenimiento", "", "V_MA_MANTENIMIENTOS:U"},
    {"workorders/V_MA_MANT.cpp", "proyecta", D, "the maintained unit's next visits",
     "MantenimientoTest.CierreAvanzaElPlanPorMeses", "", "V_MA_MANTENIMIENTOS:U"},
    {"workorders/frmDescAdicional.cpp", "frmDescAdicional::cmdAceptar_Click", C, "\"Editar\": a line's additional text",
     "DescAdicional.LineaBorradaEnOtroPuestoSeAvisa;DescAdicional.GuardaElTextoTalCualEnLaColumnaDeSuTabla", "", "V_MV_CPTETAREAS:U,V_MV_DIARIOS:U"},
    {"workorders/frmTareaAdd.cpp", "frmTareaAdd::GrabaTarea", K,
     "\"Insertar\": a new line on the order shown; \"Borrar\": every line of the order, those entered elsewhere too, "
     "unless it is invoiced",
     "EntrePuestos.InsertarTareaJuzgaLaOrdenAlGrabar;EntrePuestos.BorrarTareasBorraTodasLasLineasDeLaOrdenDentroDeSuTransaccion",
     "", "V_MV_CPTETAREAS:ID"},
};

// The triggers the schema adds: each writes tables other pages read, inside the statement that fires
// it (and so inside that statement's transaction).
struct Disparador {
    const char* nombre;
    const char* scripts; // the company scripts that create it, joined by ','
    const char* escribe; // the tables it writes, joined by ','
    const char* que;
    const char* pruebas;
};

const Disparador kDisparadores[] = {
    {"TR_CALENDAREVENTS_CAMBIO_ALTA", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when an appointment is added", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_CALENDAREVENTS_CAMBIO", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when an appointment is changed", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_CALENDAREVENTS_CAMBIO_BAJA", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when an appointment is deleted", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_CALENDARRECURRENCEPATTERNS_CAMBIO_ALTA", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when a series' pattern is added", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_CALENDARRECURRENCEPATTERNS_CAMBIO", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when a series' pattern is changed", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_CALENDARRECURRENCEPATTERNS_CAMBIO_BAJA", "327_calendar_change_mark.sql", "CALENDARCHANGES",
     "the calendar's change mark renewed when a series' pattern is deleted", "AgendaOperadorTest.ARefreshKeepsWhatItReadUntilTheCalendarChanges"},
    {"TR_MA_PROGRAMACION_MANTENIMIENTO_INS", "040_workorders_tasks.sql,232_workorders_earlier_forms.sql",
     "MA_PROGRAMACION_MANTENIMIENTO", "a maintenance plan's blank intervals stored as 0, as the server stores them", ""},
    {"TR_MA_PROGRAMACION_MANTENIMIENTO_UPD", "040_workorders_tasks.sql,232_workorders_earlier_forms.sql",
     "MA_PROGRAMACION_MANTENIMIENTO", "the same, for an interval changed", ""},
    {"TR_V_MV_STATUS_GRABACION", "240_status_recording_number.sql", "V_MV_STATUS",
     "a state movement's recording number: which of an order's movements was recorded last", ""},
    {"TR_MV_AGENDANOVEDADES_ORDEN", "315_news_list_sort_keys.sql", "MV_AGENDANOVEDADES",
     "a news row's list sort keys taken away when a column they come from changes",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_MV_AGENDANOVEDADES_ORDEN_NOMBRES", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "a news row's list sort keys of its names taken away when its account, task or state code changes",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_MA_CUENTAS_ORDEN_NOVEDADES_ALTA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the list sort keys of the news naming an account's code taken away when the account is added",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_MA_CUENTAS_ORDEN_NOVEDADES_CAMBIO", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the account's code or name changes",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace;ListaPorPaginas.AnAccountRenamedElsewhereTakesItsNewsWhereItsNewNameGoes"},
    {"TR_MA_CUENTAS_ORDEN_NOVEDADES_BAJA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the account is deleted",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_TAREAS_ORDEN_NOVEDADES_ALTA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the list sort keys of the news naming a task's code taken away when the task is added",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_TAREAS_ORDEN_NOVEDADES_CAMBIO", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the task's code or description changes",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_TAREAS_ORDEN_NOVEDADES_BAJA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the task is deleted",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_STATUS_ORDEN_NOVEDADES_ALTA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the list sort keys of the news naming a state's code taken away when the state is added",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_STATUS_ORDEN_NOVEDADES_CAMBIO", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the state's code or description changes",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_V_TA_STATUS_ORDEN_NOVEDADES_BAJA", "320_news_list_name_sort_keys.sql", "MV_AGENDANOVEDADES",
     "the same, when the state is deleted",
     "ListaPorPaginas.RowsWithoutTheirSortKeysKeepTheirPlace"},
    {"TR_RESUMEN_TAREAS_LINEA_ALTA", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS", "the task list's counts: a line added",
     "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_LINEA_ALTA_VARIAS", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS",
     "the task list's counts: a line added (several orders of one customer)", "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_LINEA_BAJA", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS", "the task list's counts: a line deleted",
     "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_LINEA_BAJA_VARIAS", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS",
     "the task list's counts: a line deleted (several orders of one customer)", "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_LINEA_CAMBIO", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS", "the task list's counts: a line changed",
     "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_LINEA_CAMBIO_VARIAS", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS",
     "the task list's counts: a line changed (several orders of one customer)", "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_ORDEN_ALTA", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS", "the task list's counts: an order added",
     "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_ORDEN_BAJA", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS", "the task list's counts: an order deleted",
     "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_RESUMEN_TAREAS_ORDEN_CAMBIO", "270_task_summary_counts.sql", "TA_RESUMEN_TAREAS",
     "the task list's counts: an order's customer, name or annulment changed", "ResumenTareas.ElGeneradorYLaActualizacionCuentanLoQueHay"},
    {"TR_SALDOS_CUENTAS_ALTA", "278_account_balance_totals.sql", "TA_SALDOS_CUENTAS", "the balances' totals: an entry line added",
     "SaldosCuentas.LasLineasQueCambianSeSumanComoElMayor"},
    {"TR_SALDOS_CUENTAS_BAJA", "278_account_balance_totals.sql", "TA_SALDOS_CUENTAS",
     "the balances' totals: an entry line deleted", "SaldosCuentas.LasLineasQueCambianSeSumanComoElMayor"},
    {"TR_SALDOS_CUENTAS_CAMBIO", "278_account_balance_totals.sql", "TA_SALDOS_CUENTAS",
     "the balances' totals: an entry line changed", "SaldosCuentas.LasLineasQueCambianSeSumanComoElMayor"},
};

// A window that shows stored records.
struct Ventana {
    const char* archivo; // under src/
    const char* clase;
    const char* muestra;
    const char* avisos; // the kinds of data/Cambios.h it follows, joined by ','; "" none
    const char* oyente; // how data/Cambios.h names it among "listened by" (several joined by ';')
    const char* porque; // why it follows no notice, or who tests it
};

const Ventana kVentanas[] = {
    {"tasks/PaginaTareasLista.cpp", "PaginaTareasLista", "the task list and its summary", "ORDEN,TAREA,DIARIO,ESTADO,CUENTA",
     "the task list", ""},
    {"tasks/FrmCargaTareas.cpp", "FrmCargaTareas", "the task-entry panel's row", "ORDEN,TAREA,DIARIO,ESTADO",
     "the task panel", ""},
    {"workorders/PaginaOrdenesTrabajo.cpp", "PaginaOrdenesTrabajo", "the work-order list",
     "ORDEN,TAREA,ESTADO,CUENTA,CRONOGRAMA", "the work-order list", ""},
    {"workorders/FrmVerHistorialEstados.cpp", "FrmVerHistorialEstados", "an order's state history", "ORDEN,ESTADO",
     "the state history window", ""},
    {"calendar/PaginaCalendario.cpp", "PaginaCalendario", "the AGENDA page's views", "ORDEN,ESTADO,AGENDA",
     "every view of the AGENDA page", ""},
    {"news/PaginaNovedades.cpp", "PaginaNovedades", "the news list", "NOVEDAD", "the news page's list", ""},
    {"news/FrmNovedades.cpp", "FrmNovedades", "the news editor's record and its maintained unit", "NOVEDAD,MANTENIMIENTO",
     "every news editor holding that record;every news editor whose block shows that unit", ""},
    // Dialogs that show a record while the operator decides, and read it again inside their write.
    {"workorders/FrmStatusChange.cpp", "FrmStatusChange", "the order, task and account whose state changes", "", "",
     "modal: its save reads the order and the line again inside the movement's write"},
    {"workorders/frmDescAdicional.cpp", "frmDescAdicional", "a line's additional text", "", "",
     "modal: its save writes by the line's key and says when the line is gone"},
    {"workorders/FrmOTCronograma.cpp", "FrmOTCronograma", "an order's schedule", "", "", "modal, loaded as it opens"},
    {"workorders/frmTareaAdd.cpp", "frmTareaAdd", "the order a line is added to", "", "",
     "modal: the order is judged again when the line is stored"},
    {"workorders/FrmOTOrigen.cpp", "FrmOTOrigen", "the account's orders with a schedule", "", "",
     "modal, loaded as it opens"},
    {"workorders/FrmFechas.cpp", "FrmFechas", "an order's dates", "", "", "modal: the order is judged again at \"Aceptar\""},
    {"workorders/FrmOTCronoAuto.cpp", "FrmOTCronoAuto", "the schedules with their template orders and customers", "", "",
     "modal, loaded as it opens; its \"Aceptar\" generates from the schedules as stored then (each occurrence read "
     "again by the generation), not from the grid's rows (GeneracionTest.GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda)"},
    {"accounts/FrmConsultaChequesEnCartera.cpp", "FrmConsultaChequesEnCartera", "an account's cheques in portfolio", "",
     "", "modal, read as it opens; no command of this program changes a cheque"},
    {"vouchers/FrmConsComprobantes.cpp", "FrmConsComprobantes", "the vouchers of a type to pick from", "", "",
     "modal pick list read as it opens; its caller loads the voucher picked again from the tables"},
    {"workorders/PaginaOrdenesTrabajo.cpp", "PaginaNotasPedidoLista", "the order notes list (a hidden page)", "", "",
     "reads again with its own \"Refrescar\"; no command of this program changes an order note but its own"},
    {"calendar/NotasDia.cpp", "NotasDia", "\"Recordar (check list)\": the day notes", "", "",
     "NOTA: nobody else listens, the list that writes a note shows it"},
    {"calendar/FrmMemo_Aviso.cpp", "FrmMemo_Aviso", "a note's text and alarm", "", "", "modal, loaded as it opens"},
    {"calendar/AgendaDia.cpp", "AgendaDia", "the day grid's slots", "", "",
     "NOTA: nobody else listens, the grid that writes a slot shows it; its save reads the slot again inside the "
     "write (AgendaDiaTest.TheInCellSaveReadsItsSlotInsideTheWrite)"},
    {"calendar/frmReminders.cpp", "frmReminders", "the reminders due, each with its appointment's subject and start",
     "", "",
     "follows the calendar control's reminder notification, raised by the reminders' check (every 30 seconds, and at "
     "once on a change of the appointments): a reminder whose appointment is deleted, or whose reminder is turned off, "
     "here or on another workstation, leaves it, and each row holds its appointment as stored at that check "
     "(PaginaCalendarioTest.TheRemindersWindowDropsAnAppointmentDeletedOrWhoseReminderIsOff;"
     "RemindersTest.AReminderTurnedOffInTheStoreLeavesTheList)"},
    {"calendar/PaginaCalendario.cpp", "wndDatePicker", "the AGENDA page's date picker with its bold days", "", "",
     "read again with the AGENDA page's views on ORDEN, ESTADO and AGENDA "
     "(AgendaSigueOrdenes.LosDiasEnNegritaSiguenALaVisitaDeLaOrden)"},
    {"calendar/frmEditEvent.cpp", "frmEditEvent", "an appointment", "", "",
     "modal editor; its save compares field by field"},
    {"calendar/frmEditRecurrence.cpp", "frmEditRecurrence", "a series' pattern", "", "",
     "modal editor; its save compares field by field"},
    {"calendar/FrmBuscarAg.cpp", "FrmBuscarAg", "the agenda search's results", "", "", "modal, searched on demand"},
    {"messaging/EventosCorreo.cpp", "EventosCorreo", "the automatic e-mail events", "", "",
     "EVENTOCORREO: nobody else listens, the window that writes an event shows it"},
    {"messaging/FrmEnviar.cpp", "FrmEnviar", "the sending window's contacts and message log", "", "",
     "reads as it opens; it only adds rows"},
    {"extras/FrmDetalleMemo.cpp", "FrmDetalleMemo", "the memos of the user", "", "", "reads as it opens; marks read by key"},
    {"accounts/PaginaSaldosCuentas.cpp", "PaginaSaldosCuentas", "the balances", "", "",
     "no command of this program changes a balance; read again with its own load"},
    {"accounts/PaginaChequesCuentas.cpp", "PaginaChequesCuentas", "the cheques", "", "",
     "no command of this program changes a cheque; read at start"},
    {"accounts/PaginaContactosCuentas.cpp", "PaginaContactosCuentas", "the contacts", "", "",
     "its \"Editar\" runs another program of the suite"},
    {"reports/QzInformeTareas.cpp", "QzInformeTareas", "the hours worked", "", "", "a report read on demand (\"Buscar\")"},
    {"controls/QzDbGridUDB.cpp", "QzDbGridUDB", "the paged grid's rows", "", "", "reads each page as it is shown"},
    {"ui/FrmNotificacionAgenda.cpp", "FrmNotificacionAgenda", "a notice of an order's state changed", "", "",
     "filled by the main window's poll of the notices; \"Ver Orden de Trabajo >>\" loads the order from the tables"},
    {"extras/FrmContactosSel.cpp", "FrmContactosSel", "an account's contacts to send a mail to", "", "",
     "modal, read as it opens; it writes nothing"},
    {"platform/inhouse/ConsultaCodigos.cpp", "FrmConsultaCodigos", "the F5 look-up's rows", "", "",
     "modal, read as it opens; the caller loads the record chosen again"},
    {"reports/FrmProyect.cpp", "FrmProyect", "an order's worked hours against its plan", "", "", "read only, read as it opens"},
    {"reports/FrmDatosAdicTareas.cpp", "FrmDatosAdicTareas", "a task's additional data handed by its caller", "", "",
     "modal; it writes nothing, its caller stores what it hands back"},
    {"app/Frm_LoginV.cpp", "Frm_LoginV", "the users to log in as", "", "", "modal, read as it opens"},
};

// Windows whose code reads the tables and that show no record of their own.
struct SinRegistros {
    const char* archivo;
    const char* clase;
    const char* porque;
};
const SinRegistros kSinRegistros[] = {
    {"app/frmMain.cpp", "frmMain", "the main window: its pages and windows are listed one by one"},
    {"calendar/frmCalendarDataChooser.cpp", "frmCalendarDataChooser",
     "the calendar's data provider and file of the user: settings, no record"},
    {"reports/QzInformeTareas.cpp", "ReferenciasGrafico", "draws the legend of QzInformeTareas' rows"},
    {"reports/QzInformeTareas.cpp", "TortaInforme", "draws the chart of QzInformeTareas' rows"},
};

// ---------------------------------------------------------------------------------------------
// The program's sources, as the scan reads them.

QString fuentes() { return QStringLiteral(AGENDA_SOURCE_DIR "/src/"); }

QString lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// The text without its comments (each line kept, so that line numbers hold); quoted texts stay.
QStringList sinComentarios(const QString& t) {
    QString r;
    r.reserve(t.size());
    enum { Codigo, Texto, Caracter, Linea, Bloque } e = Codigo;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const QChar s = i + 1 < t.size() ? t.at(i + 1) : QChar();
        switch (e) {
        case Codigo:
            if (c == u'/' && s == u'/') e = Linea;
            else if (c == u'/' && s == u'*') e = Bloque, ++i;
            else {
                if (c == u'"') e = Texto;
                else if (c == u'\'') e = Caracter;
                r += c;
            }
            break;
        case Texto:
        case Caracter:
            r += c;
            if (c == u'\\' && i + 1 < t.size()) r += t.at(++i);
            else if ((e == Texto && c == u'"') || (e == Caracter && c == u'\'')) e = Codigo;
            break;
        case Linea:
            if (c == u'\n') e = Codigo, r += c;
            break;
        case Bloque:
            if (c == u'\n') r += c;
            else if (c == u'*' && s == u'/') e = Codigo, ++i;
            break;
        }
    }
    return r.split(QLatin1Char('\n'));
}

// The function whose body holds line k: the nearest line above that starts a definition at the left
// margin; inside a class body (a definition in a header), the member at the class's first indent.
QString funcionDe(const QStringList& lineas, int k) {
    static const QRegularExpression salta(
        QStringLiteral("^(\\}|#|namespace\\b|\\{|using\\b|template\\b|static_assert|extern\\b|enum\\b|Q_)"));
    static const QRegularExpression clase(QStringLiteral("^(class|struct)\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    static const QRegularExpression nombre(QStringLiteral("([A-Za-z_~][A-Za-z0-9_:~]*)\\s*\\("));
    for (int j = k; j >= 0; --j) {
        const QString& h = lineas.at(j);
        if (h.isEmpty() || h.at(0).isSpace()) continue;
        if (const auto m = clase.match(h); m.hasMatch() && !h.trimmed().endsWith(QLatin1Char(';'))) {
            for (int i = k; i > j; --i) {
                const QString& l = lineas.at(i);
                if (!l.startsWith(QLatin1String("    ")) || l.at(4).isSpace() || !l.contains(QLatin1Char('('))) continue;
                if (const auto n = nombre.match(l); n.hasMatch())
                    return m.captured(2) + QStringLiteral("::") + n.captured(1);
            }
            return m.captured(2);
        }
        if (salta.match(h).hasMatch() || !h.contains(QLatin1Char('('))) continue;
        if (const auto n = nombre.match(h); n.hasMatch()) return n.captured(1);
    }
    return QStringLiteral("(fuera de funciones)");
}

// How the program reaches a table: every form the scan knows. A statement's text may start with
// blanks or escaped line breaks ("\r\n INSERT INTO ..."); a procedure call is a write unless the
// procedures' list says it reads only; a builder called with a table's name writes through its
// caller (a builder of the list is called by name, or, for a member as generic as FilaSQL::insert,
// through a variable of its class).
const QRegularExpression& reSentencia() {
    static const QRegularExpression r(
        QStringLiteral("\"(?:\\s|\\\\[rnt])*(INSERT\\s+INTO|UPDATE\\s|DELETE\\s|MERGE\\s|TRUNCATE\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return r;
}
const QRegularExpression& reProcedimiento() {
    static const QRegularExpression r(QStringLiteral("\"(?:\\s|\\\\[rnt])*EXEC(?:UTE)?\\s+(?:@\\w+\\s*=\\s*)?([A-Za-z_][\\w.]*)"),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

// The procedures the program calls, by what they do; the embedded engine's stand-ins are those of
// schema/Procedures.cpp, whose writes the authorizer test below reads.
struct Procedimiento {
    const char* nombre;
    const char* escribe; // the tables it writes, joined by ','; "" reads only
};
const Procedimiento kProcedimientos[] = {
    {"QZ_CREARAGENDA", "MV_AGENDA"},
    {"QZ_ENVIAR_MEMO_ADMIN", "MV_AGENDAMEMO"},
    {"sp_InsertaNovedad", "MA_NOVEDADES_AGENDA,MA_NOTIFICACIONES_AGENDA"},
    {"QZ_RP_ANALITICOCTACTE", ""},
    {"QZInsertaRemitosSF", "AUX_MAYORES"},
    {"QZInsertaDetalleArticulos", ""},
    {"QZInsertaDetalleCobranzas", ""},
};

const Procedimiento* procedimiento(const QString& nombre) {
    for (const Procedimiento& p : kProcedimientos)
        if (nombre.compare(QString::fromUtf8(p.nombre), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Whether a builder's name after this text is a call, not its own declaration or definition (a
// type, and nothing else, before the name).
bool esLlamada(const QString& antes) {
    static const QRegularExpression tipo(QStringLiteral(
        "^\\s*(?:(?:static|virtual|inline|const|constexpr|explicit|friend)\\s+)*[A-Za-z_][\\w:<>,]*[\\s*&]+$"));
    static const QRegularExpression palabra(QStringLiteral("^\\s*(return|else|co_return|throw)\\b"));
    return !tipo.match(antes).hasMatch() || palabra.match(antes).hasMatch();
}

// What a writer's line holds: the form found, for the run's message.
struct Hallazgo {
    int linea;
    QString forma;
};

// Every function of src/ that writes: "file|function" -> where and how.
QMap<QString, QList<Hallazgo>> escritoresEn(const QString& raiz, const QList<const Escritor*>& armadores) {
    static const QRegularExpression registro(QStringLiteral("->\\s*(AddNew|Update|Delete)\\s*\\(\\s*\\)"));
    static const QRegularExpression generico(QStringLiteral("^(insert|Update|Delete|run|exec)$"));
    // The calls of each builder: by its name, or through a variable of its class.
    struct Llamada {
        QString armador;
        QRegularExpression porNombre; // empty pattern: by variable
        QString clase, metodo;
    };
    QList<Llamada> llamadas;
    for (const Escritor* a : armadores) {
        const QString f = QString::fromUtf8(a->funcion);
        const qsizetype p = f.lastIndexOf(QStringLiteral("::"));
        const QString metodo = p < 0 ? f : f.mid(p + 2);
        const QString clase = p < 0 ? QString() : f.left(p);
        if (metodo == QLatin1String("Update") || metodo == QLatin1String("Delete")) continue; // the recordset's, above
        Llamada l{QString::fromUtf8(a->archivo) + QLatin1Char('|') + f, {}, clase, metodo};
        if (!generico.match(metodo).hasMatch())
            l.porNombre = QRegularExpression(QStringLiteral("(?:\\b\\w+::)*\\b") + metodo + QStringLiteral("\\s*\\("));
        llamadas << l;
    }
    QMap<QString, QList<Hallazgo>> r;
    QDirIterator it(raiz, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString relativa = QDir(raiz).relativeFilePath(ruta);
        const QStringList lineas = sinComentarios(lee(ruta));
        // Variables of a builder's class declared in this file.
        QList<QPair<QRegularExpression, QString>> porVariable;
        for (const Llamada& l : llamadas) {
            if (!l.porNombre.pattern().isEmpty() || l.clase.isEmpty()) continue;
            const QRegularExpression decl(QStringLiteral("\\b") + l.clase + QStringLiteral("\\s+([A-Za-z_]\\w*)\\s*[;({=]"));
            for (const QString& t : lineas)
                for (auto m = t.contains(l.clase) ? decl.globalMatch(t) : QRegularExpressionMatchIterator(); m.hasNext();)
                    porVariable << qMakePair(QRegularExpression(QStringLiteral("\\b") + m.next().captured(1) +
                                                                QStringLiteral("\\s*\\.\\s*") + l.metodo +
                                                                QStringLiteral("\\s*\\(")),
                                             l.armador);
        }
        for (int k = 0; k < lineas.size(); ++k) {
            const QString& t = lineas.at(k);
            QStringList formas;
            const bool texto = t.contains(QLatin1Char('"'));
            if (const auto m = texto ? reSentencia().match(t) : QRegularExpressionMatch(); m.hasMatch())
                formas << m.captured(1).simplified().toUpper();
            if (t.contains(QLatin1String("->")) && registro.match(t).hasMatch()) formas << QStringLiteral("recordset");
            for (auto m = texto ? reProcedimiento().globalMatch(t) : QRegularExpressionMatchIterator(); m.hasNext();) {
                const QString nombre = m.next().captured(1);
                const Procedimiento* p = procedimiento(nombre);
                if (!p || *p->escribe) formas << QStringLiteral("EXEC ") + nombre;
            }
            formas.removeDuplicates();
            for (const Llamada& l : llamadas) {
                if (l.porNombre.pattern().isEmpty() || !t.contains(l.metodo)) continue;
                for (auto m = l.porNombre.globalMatch(t); m.hasNext();)
                    if (esLlamada(t.left(m.next().capturedStart()))) {
                        formas << l.armador;
                        break;
                    }
            }
            for (const auto& v : porVariable)
                if (t.contains(QLatin1Char('.')) && v.first.match(t).hasMatch()) formas << v.second;
            if (!formas.isEmpty())
                r[relativa + QLatin1Char('|') + funcionDe(lineas, k)] << Hallazgo{k + 1, formas.join(QLatin1Char('+'))};
        }
    }
    return r;
}

QList<const Escritor*> armadoresDeLaLista() {
    QList<const Escritor*> r;
    for (const Escritor& e : kEscritores)
        if (e.clase == Clase::Armador) r << &e;
    return r;
}

QMap<QString, QList<Hallazgo>> escritoresDelPrograma() { return escritoresEn(fuentes(), armadoresDeLaLista()); }

// The writers found and not listed, each with its lines and forms.
QStringList fueraDeLaLista(const QMap<QString, QList<Hallazgo>>& programa, const QSet<QString>& lista) {
    QStringList fuera;
    for (auto it = programa.cbegin(); it != programa.cend(); ++it)
        if (!lista.contains(it.key())) {
            QStringList l;
            for (const Hallazgo& h : it.value()) l << QString::number(h.linea) + QLatin1Char(' ') + h.forma;
            fuera << it.key() + QStringLiteral(" (") + l.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    return fuera;
}

// Every test of the tree, as "Suite.Name".
QSet<QString> pruebasDelArbol() {
    static const QRegularExpression prueba(QStringLiteral("^TEST(?:_F|_P)?\\(\\s*([A-Za-z0-9_]+)\\s*,\\s*([A-Za-z0-9_]+)"),
                                           QRegularExpression::MultilineOption);
    QSet<QString> r;
    QDirIterator it(QStringLiteral(AGENDA_SOURCE_DIR "/tests"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString texto = lee(it.next());
        for (auto m = prueba.globalMatch(texto); m.hasNext();) {
            const auto p = m.next();
            r.insert(p.captured(1) + QLatin1Char('.') + p.captured(2));
        }
    }
    return r;
}

QStringList partes(const char* t, QChar sep) {
    QStringList r;
    for (const QString& p : QString::fromUtf8(t).split(sep, Qt::SkipEmptyParts)) r << p.trimmed();
    return r;
}

QSet<QString> claves() {
    QSet<QString> lista;
    for (const Escritor& e : kEscritores)
        lista.insert(QString::fromUtf8(e.archivo) + QLatin1Char('|') + QString::fromUtf8(e.funcion));
    return lista;
}

TEST(GrabacionesYVentanas, EveryWriterOfTheProgramIsOnTheListAndEveryListedOneStillWrites) {
    const QMap<QString, QList<Hallazgo>> programa = escritoresDelPrograma();
    ASSERT_GT(programa.size(), 50) << "the scan found no writers: " << fuentes().toStdString();
    QSet<QString> lista;
    for (const Escritor& e : kEscritores) {
        const QString clave = QString::fromUtf8(e.archivo) + QLatin1Char('|') + QString::fromUtf8(e.funcion);
        EXPECT_FALSE(lista.contains(clave)) << "listed twice: " << clave.toStdString();
        lista.insert(clave);
    }
    const QStringList fuera = fueraDeLaLista(programa, lista);
    EXPECT_TRUE(fuera.isEmpty()) << "writers not on the list:\n" << fuera.join(QLatin1Char('\n')).toStdString();
    QStringList viejos;
    for (const QString& clave : lista)
        if (!programa.contains(clave)) viejos << clave;
    EXPECT_TRUE(viejos.isEmpty()) << "listed, and no longer writing:\n" << viejos.join(QLatin1Char('\n')).toStdString();
}

// The scan finds a write in each form the program uses, and a function holding one that the list
// lacks is named: a copy of the sources with one unlisted writer of each form added.
TEST(GrabacionesYVentanas, AnUnlistedWriterOfEachFormIsNamed) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Forma {
        const char* nombre;
        const char* codigo; // a function of the copy, "NuevaGrabacion"
    } const formas[] = {
        {"a statement", "void NuevaGrabacion() {\n    db().Ejecuta(QStringLiteral(\"UPDATE V_MV_CPTE SET X = 1\"));\n}\n"},
        {"a statement after a line break",
         "void NuevaGrabacion() {\n    SQL += QStringLiteral(\"\\r\\n INSERT INTO V_MV_CTROL_CPTE (TC) VALUES ('A')\");\n}\n"},
        {"a procedure that writes", "void NuevaGrabacion() {\n    db().Ejecuta(QStringLiteral(\"EXEC QZ_CREARAGENDA ?, ?\"));\n}\n"},
        {"a procedure the list does not know", "void NuevaGrabacion() {\n    db().Ejecuta(QStringLiteral(\"exec sp_Nuevo 1\"));\n}\n"},
        {"a builder by its name",
         "void NuevaGrabacion() {\n    ModGlobal::ArmaSentenciaSQL(campos, s, QStringLiteral(\"Control_Acceso\"));\n}\n"},
        {"a builder through its class",
         "void NuevaGrabacion() {\n    FilaSQL fila;\n    ejecuta(fila.insert(QStringLiteral(\"V_MV_STOCK\")));\n}\n"},
        {"a recordset", "void NuevaGrabacion() {\n    rs->AddNew();\n    rs->Update();\n}\n"},
    };
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nombre);
        const QString ruta = dir.path() + QStringLiteral("/nuevo/Nuevo.cpp");
        QDir().mkpath(dir.path() + QStringLiteral("/nuevo"));
        QFile out(ruta);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("// nothing here writes: INSERT INTO X\n") + f.codigo);
        out.close();
        const QStringList fuera = fueraDeLaLista(escritoresEn(dir.path(), armadoresDeLaLista()), claves());
        ASSERT_EQ(fuera.size(), 1) << fuera.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(fuera.at(0).startsWith(QStringLiteral("nuevo/Nuevo.cpp|NuevaGrabacion ("))) << fuera.at(0).toStdString();
    }
    // A procedure that only reads is no write.
    QFile out(dir.path() + QStringLiteral("/nuevo/Nuevo.cpp"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("void NuevaLectura() {\n    abre(QStringLiteral(\"EXEC QZ_RP_ANALITICOCTACTE ?, ?\"));\n}\n");
    out.close();
    EXPECT_TRUE(fueraDeLaLista(escritoresEn(dir.path(), armadoresDeLaLista()), claves()).isEmpty());
}

TEST(GrabacionesYVentanas, EverySaveOfALoadedRecordNamesItsTestsOrWhatIsMissing) {
    const QSet<QString> pruebas = pruebasDelArbol();
    ASSERT_GT(pruebas.size(), 100);
    QStringList faltan;
    for (const Escritor& e : kEscritores) {
        const QString quien = QString::fromUtf8(e.archivo) + QLatin1Char(' ') + QString::fromUtf8(e.funcion);
        for (const QString& p : partes(e.pruebas, QLatin1Char(';')))
            EXPECT_TRUE(pruebas.contains(p)) << quien.toStdString() << ": no test " << p.toStdString();
        if (e.clase != Clase::Cargado && e.clase != Clase::PorClave) continue;
        EXPECT_TRUE(*e.pruebas || *e.falta) << quien.toStdString() << ": a save of a loaded record without its tests";
        if (*e.falta) faltan << quien + QStringLiteral(": ") + QString::fromUtf8(e.falta);
    }
    for (const Disparador& d : kDisparadores)
        for (const QString& p : partes(d.pruebas, QLatin1Char(';')))
            EXPECT_TRUE(pruebas.contains(p)) << d.nombre << ": no test " << p.toStdString();
    // What is still to be written, for whoever reads the run.
    if (!faltan.isEmpty())
        std::cout << "Saves of loaded records still lacking a test:\n"
                  << faltan.join(QLatin1Char('\n')).toStdString() << '\n';
}

// What each trigger of a database writes, as the engine's authorizer reports it while every table is
// written in every way (insert, delete, and an update of all its columns): statements prepared, not
// run, so that the authorizer walks every trigger each one would fire, with the trigger's name.
QMap<QString, QSet<QString>> escriturasDeDisparadores(sqlite3* db) {
    QMap<QString, QSet<QString>> r;
    sqlite3_set_authorizer(
        db,
        [](void* ctx, int accion, const char* tabla, const char*, const char*, const char* disparador) {
            if (disparador && tabla && (accion == SQLITE_INSERT || accion == SQLITE_UPDATE || accion == SQLITE_DELETE))
                (*static_cast<QMap<QString, QSet<QString>>*>(ctx))[QString::fromUtf8(disparador)].insert(
                    QString::fromUtf8(tabla).toUpper());
            return SQLITE_OK;
        },
        &r);
    const auto prepara = [&](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(st);
    };
    QStringList tablas;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) tablas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const QString& t : tablas) {
        QStringList columnas;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t).toUtf8().constData(), -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            columnas << QStringLiteral("\"%1\" = \"%1\"").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        prepara(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t));
        prepara(QStringLiteral("DELETE FROM \"%1\"").arg(t));
        prepara(QStringLiteral("UPDATE \"%1\" SET %2").arg(t, columnas.join(QStringLiteral(", "))));
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    return r;
}

// The scripts of the schema that create each trigger.
QMap<QString, QStringList> scriptsDeDisparadores() {
    static const QRegularExpression crea(QStringLiteral("CREATE\\s+TRIGGER\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_]\\w*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QStringList> r;
    for (const char* carpeta : {"company", "statistics"}) {
        QDir d(QStringLiteral(AGENDA_SOURCE_DIR "/schema/") + QLatin1String(carpeta));
        for (const QString& f : d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            for (auto m = crea.globalMatch(lee(d.filePath(f))); m.hasNext();) r[m.next().captured(1).toUpper()] << f;
    }
    return r;
}

// Every trigger of the installed company and statistics databases is on the list, with the tables it
// writes as the engine reports them and the scripts that create it; a trigger the list names is there.
TEST(GrabacionesYVentanas, EveryTriggerOfTheSchemaIsListedWithWhatItWrites) {
    schema::TestDatabases dbs;
    QMap<QString, QSet<QString>> motor = escriturasDeDisparadores(dbs.company());
    const QMap<QString, QSet<QString>> estadisticas = escriturasDeDisparadores(dbs.statistics());
    for (auto it = estadisticas.cbegin(); it != estadisticas.cend(); ++it) motor[it.key()] += it.value();
    ASSERT_GE(motor.size(), 10) << "the authorizer reported no trigger";
    const QMap<QString, QStringList> scripts = scriptsDeDisparadores();
    QSet<QString> listados;
    for (const Disparador& d : kDisparadores) {
        const QString nombre = QString::fromUtf8(d.nombre).toUpper();
        SCOPED_TRACE(nombre.toStdString());
        listados.insert(nombre);
        ASSERT_TRUE(motor.contains(nombre)) << "listed, and the schema has no such trigger";
        QStringList dice = partes(d.escribe, QLatin1Char(',')), escribe(motor.value(nombre).cbegin(), motor.value(nombre).cend());
        dice.sort();
        escribe.sort();
        EXPECT_EQ(dice, escribe) << "what it writes";
        EXPECT_EQ(partes(d.scripts, QLatin1Char(',')), scripts.value(nombre)) << "the scripts that create it";
    }
    QStringList fuera;
    for (auto it = motor.cbegin(); it != motor.cend(); ++it)
        if (!listados.contains(it.key())) {
            QStringList t(it.value().cbegin(), it.value().cend());
            t.sort();
            fuera << it.key() + QStringLiteral(" writes ") + t.join(QLatin1Char(','));
        }
    EXPECT_TRUE(fuera.isEmpty()) << "triggers not on the list:\n" << fuera.join(QLatin1Char('\n')).toStdString();
    // A trigger the schema gains is named: one more on this file's company database.
    schema::sqlite::exec(dbs.company(), "CREATE TABLE T_NUEVA (A INT); CREATE TRIGGER TR_NUEVO AFTER INSERT ON T_NUEVA "
                                        "BEGIN DELETE FROM MV_AGENDA WHERE 0; END;");
    EXPECT_EQ(escriturasDeDisparadores(dbs.company()).value(QStringLiteral("TR_NUEVO")), QSet<QString>{QStringLiteral("MV_AGENDA")});
}

// The tables a procedure's stand-in of the embedded engine writes itself, as the authorizer reports
// them while it runs: those the procedures' list says.
TEST(GrabacionesYVentanas, EachProcedureWritesWhatTheListSays) {
    schema::TestDatabases dbs;
    struct Caso {
        const char* nombre;
        sqlite3* db;
        std::function<void()> corre;
    } const casos[] = {
        {"QZ_CREARAGENDA", dbs.company(),
         [&] { schema::CrearAgenda(dbs.company(), {QStringLiteral("05/03/2026"), 30, QStringLiteral("MGOMEZ")}); }},
        {"QZ_ENVIAR_MEMO_ADMIN", dbs.company(),
         [&] {
             schema::EnviarMemoAdmin(dbs.company(), {QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), QStringLiteral("Aviso"),
                                                     QStringLiteral("Texto")});
         }},
        {"sp_InsertaNovedad", dbs.statistics(),
         [&] {
             schema::InsertaNovedad(dbs.statistics(), {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("JUAN"),
                                                       QString(), QString(), QStringLiteral("OT"), QStringLiteral("000100000001X"),
                                                       0, QStringLiteral("Pendiente"), QStringLiteral("1120100001"),
                                                       QStringLiteral("EMPRESA"), QStringLiteral("2")});
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QSet<QString> escritas;
        sqlite3_set_authorizer(
            c.db,
            [](void* ctx, int accion, const char* tabla, const char*, const char*, const char* disparador) {
                if (!disparador && tabla && (accion == SQLITE_INSERT || accion == SQLITE_UPDATE || accion == SQLITE_DELETE))
                    static_cast<QSet<QString>*>(ctx)->insert(QString::fromUtf8(tabla).toUpper());
                return SQLITE_OK;
            },
            &escritas);
        c.corre();
        sqlite3_set_authorizer(c.db, nullptr, nullptr);
        const Procedimiento* p = procedimiento(QString::fromUtf8(c.nombre));
        ASSERT_TRUE(p);
        QStringList dice = partes(p->escribe, QLatin1Char(',')), escribe(escritas.cbegin(), escritas.cend());
        dice.sort();
        escribe.sort();
        EXPECT_EQ(dice, escribe);
    }
}

// ---------------------------------------------------------------------------------------------
// The list proven by the engine. Every test program leaves, beside itself, an account of what each
// of its tests made the program write (support/EscriturasMotor.h): the tables, the kinds, and the
// program functions on the stack. Whatever test has no account of the program as built now (it
// has not run since the last build, or ran elsewhere) is run here, a program at a time with all
// such tests of it, so the check holds in any order CTest runs the suite in; after a full run it
// only reads.

struct PruebaDeCuenta {
    QString programa; // its path
    QString nombre; // "Suite.Test"
};

QString archivoDeCuenta(const PruebaDeCuenta& p) {
    QString n = p.nombre;
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QFileInfo(p.programa).absolutePath() + QStringLiteral("/escrituras/") + n + QStringLiteral(".txt");
}

QString selloDe(const QString& programa) {
    return QString::number(QFileInfo(programa).lastModified().toMSecsSinceEpoch());
}

// The test programs of the build and their tests (those that can run; this file's own are left
// out, they write nothing).
QList<PruebaDeCuenta> pruebasDelSuite() {
    QList<PruebaDeCuenta> r;
    QDir d(QStringLiteral(AGENDA_BINARY_DIR "/tests"));
    for (const QString& carpeta : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString programa = d.filePath(carpeta + QLatin1Char('/') + carpeta + QStringLiteral("_tests"));
        if (!QFileInfo(programa).isExecutable()) continue;
        QProcess p;
        p.start(programa, {QStringLiteral("--gtest_list_tests")});
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << programa.toStdString() << " does not list its tests";
            continue;
        }
        QString suite;
        for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString t = l.section(QLatin1Char('#'), 0, 0).trimmed();
            if (t.isEmpty()) continue;
            if (!l.startsWith(QLatin1Char(' '))) {
                suite = t;
                continue;
            }
            const QString nombre = suite + t;
            if (nombre.contains(QLatin1String("DISABLED_")) || suite == QLatin1String("GrabacionesYVentanas.")) continue;
            r << PruebaDeCuenta{programa, nombre};
        }
    }
    return r;
}

// Runs the tests that lack a current account, four programs at a time.
void completaCuentas(const QList<PruebaDeCuenta>& pruebas) {
    QMap<QString, QStringList> faltan;
    for (const PruebaDeCuenta& p : pruebas) {
        QFile f(archivoDeCuenta(p));
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readLine()).trimmed() == selloDe(p.programa)) continue;
        faltan[p.programa] << p.nombre;
    }
    QList<QPair<QString, QString>> corridas; // program, filter (no longer than an argument may be)
    for (auto it = faltan.cbegin(); it != faltan.cend(); ++it) {
        QString filtro;
        for (const QString& n : it.value()) {
            if (filtro.size() + n.size() > 100000) {
                corridas << qMakePair(it.key(), filtro);
                filtro.clear();
            }
            filtro += (filtro.isEmpty() ? QString() : QStringLiteral(":")) + n;
        }
        if (!filtro.isEmpty()) corridas << qMakePair(it.key(), filtro);
    }
    std::vector<std::unique_ptr<QProcess>> activos;
    const auto espera = [&](size_t hasta) {
        while (activos.size() > hasta) {
            activos.front()->waitForFinished(-1);
            activos.erase(activos.begin());
        }
    };
    for (const auto& c : corridas) {
        espera(3);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice()); // their results are the suite's own concern
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(c.first, {QStringLiteral("--regional=C.UTF-8"), QStringLiteral("--gtest_filter=") + c.second});
        activos.push_back(std::move(p));
    }
    espera(0);
}

// One write of the account: its kind, table, trigger depth, and the program frames innermost first.
struct EscrituraVista {
    QString prueba, tipo, tabla;
    int profundidad = 0;
    QStringList marcos;
};

QList<EscrituraVista> leeCuentas(const QList<PruebaDeCuenta>& pruebas, QStringList& sinCuenta) {
    QList<EscrituraVista> r;
    for (const PruebaDeCuenta& p : pruebas) {
        QFile f(archivoDeCuenta(p));
        if (!f.open(QIODevice::ReadOnly) || QString::fromUtf8(f.readLine()).trimmed() != selloDe(p.programa)) {
            sinCuenta << p.nombre;
            continue;
        }
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList c = l.split(QLatin1Char('\t'));
            if (c.size() != 4) continue;
            r << EscrituraVista{p.nombre, c[0], c[1], c[2].toInt(), c[3].split(QLatin1Char(';'), Qt::SkipEmptyParts)};
        }
    }
    return r;
}

// The layers every statement passes through on its way to the engine (the connection, the batch
// runner that runs a caller's statements): a frame of theirs is no writer of its own.
bool esCapa(const QString& marco) {
    for (const char* capa : {"platform/ado/", "base/", "data/DB_Dll", "data/ModScript.cpp|"})
        if (marco.startsWith(QLatin1String(capa))) return true;
    return false;
}

// The entry a frame ("file|qualified function") is, if listed.
const Escritor* escritorDe(const QString& marco) {
    const qsizetype barra = marco.indexOf(QLatin1Char('|'));
    const QString archivo = marco.left(barra), funcion = marco.mid(barra + 1);
    for (const Escritor& e : kEscritores) {
        if (archivo != QLatin1String(e.archivo)) continue;
        // A member of a class without linkage (in an unnamed namespace) is named by the debugging
        // information without its class.
        const QString f = QString::fromUtf8(e.funcion);
        if (funcion == f || funcion.endsWith(QStringLiteral("::") + f) || f.endsWith(QStringLiteral("::") + funcion))
            return &e;
    }
    return nullptr;
}

QString claveDe(const Escritor& e) { return QString::fromUtf8(e.archivo) + QLatin1Char('|') + QString::fromUtf8(e.funcion); }

// What the account says each writer wrote, "TABLE:kinds" sorted; the writes no listed writer made;
// the trigger writes on a table no listed trigger writes.
struct Veredicto {
    QMap<QString, QMap<QString, QSet<QChar>>> porEscritor; // key -> table -> kinds
    QMap<QString, QStringList> pruebasDe; // key -> tests that saw it write
    QStringList sinEscritor;
    QStringList disparos;
};

// The tables of the company and statistics databases: a trigger on a table of a test's own is the
// test's.
QSet<QString> tablasDelEsquema() {
    schema::TestDatabases dbs;
    QSet<QString> r;
    for (sqlite3* db : {dbs.company(), dbs.statistics()}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            r.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper());
        sqlite3_finalize(st);
    }
    return r;
}

Veredicto juzga(const QList<EscrituraVista>& cuenta) {
    QSet<QString> deDisparadores;
    for (const Disparador& d : kDisparadores)
        for (const QString& t : partes(d.escribe, QLatin1Char(','))) deDisparadores.insert(t.toUpper());
    static const QSet<QString> delEsquema = tablasDelEsquema();
    Veredicto v;
    for (const EscrituraVista& w : cuenta) {
        // The test's own write (another workstation acting at a moment of the program's, a
        // statement of its own through the data layer): a frame of the tests nearer the statement
        // than any of the program, or none of the program at all.
        bool propia = true;
        for (const QString& m : w.marcos) {
            if (m == QLatin1String("tests|")) break;
            if (!esCapa(m)) {
                propia = false;
                break;
            }
        }
        if (propia) continue;
        if (w.profundidad > 0) {
            if (delEsquema.contains(w.tabla) && !deDisparadores.contains(w.tabla))
                v.disparos << w.tabla + QStringLiteral(" (") + w.prueba + QLatin1Char(')');
            continue;
        }
        const Escritor* quien = nullptr;
        for (const QString& m : w.marcos) {
            const Escritor* e = escritorDe(m);
            if (e && e->clase != Clase::Armador && e->clase != Clase::NoEscribe) {
                quien = e;
                break;
            }
        }
        if (quien) {
            v.porEscritor[claveDe(*quien)][w.tabla].insert(w.tipo.at(0));
            if (!v.pruebasDe[claveDe(*quien)].contains(w.prueba)) v.pruebasDe[claveDe(*quien)] << w.prueba;
            continue;
        }
        QStringList programa;
        for (const QString& m : w.marcos)
            if (!esCapa(m) && m != QLatin1String("tests|")) programa << m;
        if (!programa.isEmpty()) // else the test's own statement, through the data layer
            v.sinEscritor << programa.first() + QLatin1Char(' ') + w.tipo + QLatin1Char(' ') + w.tabla + QStringLiteral(" (") +
                                 w.prueba + QStringLiteral(": ") + programa.join(QStringLiteral(" <- ")) + QLatin1Char(')');
    }
    v.sinEscritor.removeDuplicates();
    v.disparos.removeDuplicates();
    return v;
}

QString comoTexto(const QMap<QString, QSet<QChar>>& tablas) {
    QStringList r;
    for (auto it = tablas.cbegin(); it != tablas.cend(); ++it) {
        QString k;
        for (QChar c : {QChar(u'I'), QChar(u'U'), QChar(u'D')})
            if (it.value().contains(c)) k += c;
        r << it.key() + QLatin1Char(':') + k;
    }
    return r.join(QLatin1Char(','));
}

// The declared tables of an entry in the same form.
QString declarado(const Escritor& e) {
    QMap<QString, QSet<QChar>> t;
    for (const QString& p : partes(e.escribe, QLatin1Char(','))) {
        const QString tabla = p.section(QLatin1Char(':'), 0, 0).toUpper();
        for (QChar c : p.section(QLatin1Char(':'), 1)) t[tabla].insert(c.toUpper());
    }
    return comoTexto(t);
}

// Each listed writer against the account: what it wrote, that a test reached it; every write of
// the program by a listed writer.
QStringList diferencias(const Veredicto& v) {
    QStringList r;
    for (const Escritor& e : kEscritores) {
        if (e.clase == Clase::Armador || e.clase == Clase::NoEscribe) continue;
        const QString clave = claveDe(e);
        const auto it = v.porEscritor.constFind(clave);
        if (it == v.porEscritor.cend()) {
            if (!*e.otroMotor) r << clave + QStringLiteral(": no test makes it write");
            continue;
        }
        const QString vista = comoTexto(it.value());
        // New rows only insert; a mark only updates the row it marks.
        const QString admite = e.clase == Clase::Alta ? QStringLiteral("I") : e.clase == Clase::Marca ? QStringLiteral("U") : QString();
        for (auto t = it.value().cbegin(); !admite.isEmpty() && t != it.value().cend(); ++t)
            for (QChar k : t.value())
                if (!admite.contains(k))
                    r << clave + QStringLiteral(": classed as ") + (e.clase == Clase::Alta ? "new rows" : "a mark") +
                             QStringLiteral(", and the engine saw it write ") + t.key() + QLatin1Char(':') + k;
        if (vista != declarado(e))
            r << clave + QStringLiteral(": listed as writing \"") + declarado(e) + QStringLiteral("\", the engine saw \"") +
                     vista + QStringLiteral("\" (") + v.pruebasDe.value(clave).mid(0, 3).join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    for (const QString& s : v.sinEscritor) r << QStringLiteral("a write no listed writer made: ") + s;
    for (const QString& s : v.disparos) r << QStringLiteral("a trigger wrote a table no listed trigger writes: ") + s;
    return r;
}

TEST(GrabacionesYVentanas, WhatTheEngineSawEachWriterWriteIsWhatTheListSays) {
    const QList<PruebaDeCuenta> pruebas = pruebasDelSuite();
    ASSERT_GT(pruebas.size(), 500) << "the build's test programs were not found under " AGENDA_BINARY_DIR;
    completaCuentas(pruebas);
    QStringList sinCuenta;
    const QList<EscrituraVista> cuenta = leeCuentas(pruebas, sinCuenta);
    ASSERT_GT(cuenta.size(), 100) << "no account of the engine's writes";
    if (!sinCuenta.isEmpty())
        std::cout << "Tests that left no account (they did not end):\n" << sinCuenta.join(QLatin1Char('\n')).toStdString() << '\n';
    const QStringList d = diferencias(juzga(cuenta));
    EXPECT_TRUE(d.isEmpty()) << d.join(QLatin1Char('\n')).toStdString();
}

// The comparison fails in each way the list can be wrong, on a small account of its own.
TEST(GrabacionesYVentanas, TheEnginesAccountNamesEveryWayTheListCanBeWrong) {
    const Escritor* nota = nullptr;
    for (const Escritor& e : kEscritores)
        if (QLatin1String(e.funcion) == QLatin1String("GrabaNotas")) nota = &e;
    ASSERT_TRUE(nota);
    ASSERT_TRUE(*nota->escribe);
    const QString marco = QString::fromUtf8(nota->archivo) + QStringLiteral("|calendar::GrabaNotas");
    // What it is listed as writing, as the engine would report it.
    QList<EscrituraVista> bien;
    for (const QString& p : partes(nota->escribe, QLatin1Char(',')))
        for (QChar k : p.section(QLatin1Char(':'), 1))
            bien << EscrituraVista{QStringLiteral("X.Y"), QString(k), p.section(QLatin1Char(':'), 0, 0), 0,
                                   {QStringLiteral("data/DB_Dll.cpp|data::DB_Dll::EjecutaConsultaSQL"), marco,
                                    QStringLiteral("calendar/NotasDia.cpp|calendar::NotasDia::CmdGrabar_Click")}};
    const auto sobre = [&](const QList<EscrituraVista>& c) {
        QStringList r;
        for (const QString& l : diferencias(juzga(c)))
            if (l.startsWith(QString::fromUtf8(nota->archivo) + QStringLiteral("|GrabaNotas")) ||
                l.startsWith(QLatin1String("a ")))
                r << l;
        return r;
    };
    EXPECT_TRUE(sobre(bien).isEmpty()) << sobre(bien).join(QLatin1Char('\n')).toStdString();

    struct Caso {
        const char* nombre;
        std::function<void(QList<EscrituraVista>&)> cambia;
        const char* dice;
    } const casos[] = {
        {"another table", [](QList<EscrituraVista>& c) { c.first().tabla = QStringLiteral("V_MV_CPTE"); }, "listed as writing"},
        {"another kind",
         [](QList<EscrituraVista>& c) {
             QString otro = QStringLiteral("IUD");
             for (const EscrituraVista& w : c)
                 if (w.tabla == c.first().tabla) otro.remove(w.tipo);
             c.first().tipo = otro.left(1);
         },
         "listed as writing"},
        {"no test reaches it", [](QList<EscrituraVista>& c) { c.clear(); }, "no test makes it write"},
        {"a function not on the list",
         [](QList<EscrituraVista>& c) {
             c.first().marcos = {QStringLiteral("data/DB_Dll.cpp|data::DB_Dll::EjecutaConsultaSQL"),
                                 QStringLiteral("calendar/NotasDia.cpp|calendar::NuevaGrabacion")};
         },
         "a write no listed writer made: calendar/NotasDia.cpp|calendar::NuevaGrabacion"},
        {"a trigger on a table no trigger writes",
         [](QList<EscrituraVista>& c) {
             c << c.first();
             c.last().profundidad = 1;
             c.last().tabla = QStringLiteral("V_MV_CPTE");
         },
         "a trigger wrote a table no listed trigger writes: V_MV_CPTE"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        QList<EscrituraVista> c = bien;
        k.cambia(c);
        const QStringList d = sobre(c);
        ASSERT_FALSE(d.isEmpty());
        EXPECT_NE(d.join(QLatin1Char('\n')).indexOf(QString::fromUtf8(k.dice)), -1) << d.join(QLatin1Char('\n')).toStdString();
    }
    // A writer classed as new rows that the engine saw update is named by its class.
    const Escritor* alta = nullptr;
    for (const Escritor& e : kEscritores)
        if (e.clase == Clase::Alta && QString::fromUtf8(e.escribe).endsWith(QLatin1String(":I")) &&
            !QString::fromUtf8(e.escribe).contains(QLatin1Char(',')))
            alta = &e;
    ASSERT_TRUE(alta);
    const QString tabla = QString::fromUtf8(alta->escribe).section(QLatin1Char(':'), 0, 0);
    const QString suyo = QString::fromUtf8(alta->archivo) + QLatin1Char('|') + QString::fromUtf8(alta->funcion);
    QStringList clase;
    for (const QString& l : diferencias(juzga({EscrituraVista{QStringLiteral("X.Y"), QStringLiteral("I"), tabla, 0, {suyo}},
                                               EscrituraVista{QStringLiteral("X.Y"), QStringLiteral("U"), tabla, 0, {suyo}}})))
        if (l.startsWith(claveDe(*alta))) clase << l;
    EXPECT_NE(clase.join(QLatin1Char('\n')).indexOf(QStringLiteral("classed as new rows")), -1)
        << clase.join(QLatin1Char('\n')).toStdString();

    // The test's own statement through the data layer is no write of the program.
    QList<EscrituraVista> propia = bien;
    propia.first().marcos = {QStringLiteral("data/DB_Dll.cpp|data::DB_Dll::EjecutaConsultaSQL")};
    propia << bien;
    EXPECT_TRUE(sobre(propia).isEmpty());
}

// Every window class of the program whose code reads the tables (a quoted SELECT, or a recordset or
// read opened in its file) is on the window list, or says why it shows no record.
TEST(GrabacionesYVentanas, EveryWindowThatReadsTheTablesIsOnTheWindowList) {
    static const QRegularExpression ventana(
        QStringLiteral("class\\s+([A-Za-z_]\\w*)(?:\\s+final)?\\s*:\\s*public\\s+(?:QDialog|QWidget|QMainWindow)\\b"));
    static const QRegularExpression lee_(QStringLiteral("\"\\s*SELECT\\s|AbreRecordset|AbrirRecordset|\\bLee\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> conocidas;
    for (const Ventana& v : kVentanas) conocidas.insert(QString::fromUtf8(v.archivo) + QLatin1Char('|') + v.clase);
    for (const SinRegistros& v : kSinRegistros) {
        EXPECT_TRUE(*v.porque) << v.clase;
        conocidas.insert(QString::fromUtf8(v.archivo) + QLatin1Char('|') + v.clase);
    }
    QStringList fuera;
    int vistas = 0;
    QDirIterator it(fuentes(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString h = it.next();
        const QString cpp = h.left(h.size() - 2) + QStringLiteral(".cpp");
        const QString codigo = sinComentarios(lee(cpp)).join(QLatin1Char('\n'));
        if (!lee_.match(codigo).hasMatch()) continue;
        const QString relativa = QDir(fuentes()).relativeFilePath(cpp);
        for (auto m = ventana.globalMatch(sinComentarios(lee(h)).join(QLatin1Char('\n'))); m.hasNext();) {
            const QString clave = relativa + QLatin1Char('|') + m.next().captured(1);
            ++vistas;
            if (!conocidas.contains(clave)) fuera << clave;
        }
    }
    EXPECT_GT(vistas, 15) << "the scan found no windows";
    EXPECT_TRUE(fuera.isEmpty()) << "windows that read the tables and are on neither list:\n"
                                 << fuera.join(QLatin1Char('\n')).toStdString();
}

// The "listened by" text of each kind in data/Cambios.h, and the kinds it declares.
struct ListaDeAvisos {
    QMap<QString, QString> escuchan; // kind -> its "listened by" text, on one line
    QSet<QString> tipos; // the kinds declared as constants
};

ListaDeAvisos leeCambios() {
    ListaDeAvisos r;
    const QString texto = lee(fuentes() + QStringLiteral("data/Cambios.h"));
    static const QRegularExpression constante(QStringLiteral("constexpr const char\\* [A-Za-z]+ = \"([A-Z]+)\""));
    for (auto m = constante.globalMatch(texto); m.hasNext();) r.tipos.insert(m.next().captured(1));
    static const QRegularExpression cabeza(QStringLiteral("^//\\s{2,}([A-Z]+)\\s+announced by:"));
    QString tipo, actual;
    bool escuchando = false;
    const auto cierra = [&] {
        if (!tipo.isEmpty()) r.escuchan.insert(tipo, actual.simplified());
    };
    for (const QString& l : texto.split(QLatin1Char('\n'))) {
        if (!l.startsWith(QLatin1String("//"))) {
            if (!tipo.isEmpty()) break;
            continue;
        }
        if (const auto m = cabeza.match(l); m.hasMatch()) {
            cierra();
            tipo = m.captured(1);
            actual.clear();
            escuchando = false;
            continue;
        }
        const qsizetype p = l.indexOf(QLatin1String("listened by:"));
        if (p >= 0) {
            escuchando = true;
            actual += l.mid(p + 12) + QLatin1Char(' ');
        } else if (escuchando) {
            actual += l.mid(2) + QLatin1Char(' ');
        }
    }
    cierra();
    return r;
}

TEST(GrabacionesYVentanas, EveryWindowFollowsTheNoticesTheOneListOfListenersGivesIt) {
    const ListaDeAvisos avisos = leeCambios();
    ASSERT_GE(avisos.escuchan.size(), 8) << "data/Cambios.h read wrong";
    QSet<QString> listadas;
    for (const Ventana& v : kVentanas) {
        const QString archivo = QString::fromUtf8(v.archivo);
        SCOPED_TRACE(archivo.toStdString() + " " + v.clase);
        ASSERT_FALSE(lee(fuentes() + archivo).isEmpty()) << "no such file";
        EXPECT_TRUE(lee(fuentes() + archivo).contains(QString::fromUtf8(v.clase))) << "no such window in the file";
        const QStringList tipos = partes(v.avisos, QLatin1Char(','));
        if (tipos.isEmpty()) {
            EXPECT_TRUE(*v.porque) << "a window that follows no notice says why";
            continue;
        }
        listadas.insert(archivo);
        // The kinds Cambios.h says this window listens to, by the names it gives it.
        QSet<QString> segun;
        for (const QString& oyente : partes(v.oyente, QLatin1Char(';')))
            for (auto it = avisos.escuchan.cbegin(); it != avisos.escuchan.cend(); ++it)
                if (it.value().contains(oyente, Qt::CaseInsensitive)) segun.insert(it.key());
        for (const QString& t : tipos) EXPECT_TRUE(avisos.tipos.contains(t)) << "no kind " << t.toStdString();
        QStringList a(segun.cbegin(), segun.cend()), b = tipos;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << "data/Cambios.h and this list disagree on what it follows";
    }
    // Every window of the program that listens to the notices is on the list.
    QDirIterator it(fuentes(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString relativa = QDir(fuentes()).relativeFilePath(ruta);
        if (relativa.startsWith(QLatin1String("base/"))) continue;
        if (lee(ruta).contains(QLatin1String("Avisos::Cambiaron")))
            EXPECT_TRUE(listadas.contains(relativa))
                << relativa.toStdString() << " listens to the notices and is not listed";
    }
}

} // namespace grabacionesyventanas
