// The one list of every function of the program that writes the company's tables and of every window
// that shows stored records, and the tests that keep it whole.
//
// Writers: every statement of src/ that inserts, updates or deletes (a quoted INSERT INTO, UPDATE or
// DELETE, and a recordset's AddNew/Update) belongs to a function on the list. A save or delete of a
// record a window loaded ("Cargado") names its second-workstation tests: another workstation changes
// another field of the record between the load and the save (its change is kept), or deletes it (the
// deletion is said, nothing is brought back); on SQL Server through the TDS peer where the engine's
// statements differ. A function whose test has not been written yet says so in `falta`; every name
// in `pruebas` must be a test of this tree.
//
// Windows: every window that shows stored records, with the notices of what changed it follows (the
// kinds of data/Cambios.h, whose comment is the one list of who announces and who listens: the
// window's entry names how that comment names it, and the test checks that both say the same).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <iostream>

namespace grabacionesyventanas {

// What a writer writes.
enum class Clase {
    Cargado, // a record a window loaded (or a list shows), saved or deleted from that copy
    Alta, // new rows the operation makes; nothing it loaded is written back
    Marca, // the operator's own mark on a row by its key (read, presence, answered); nothing loaded goes back
    Derivada, // rows computed inside the operation's transaction from what it reads there (amounts, numbers, postings)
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
};

constexpr Clase C = Clase::Cargado, A = Clase::Alta, M = Clase::Marca, D = Clase::Derivada, X = Clase::Auxiliar,
                R = Clase::Armador, N = Clase::NoEscribe;

const Escritor kEscritores[] = {
    // ---- accounts ----
    {"accounts/EstadoCuenta.cpp", "Generador::chequesNoVencidos", X, "statement work table AUX_MAYORES", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::ejecuta", X, "statement work tables of the workstation", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoAnalitico", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoCobranzasPagos", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoLibroIva", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoMayor", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoSaldoAFecha", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::modoSaldos", X, "statement work table",
     "EstadoCuentaTest.TwoWorkstationsBuildingAtOnceKeepTheirRows", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::remitosEnSaldos", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::saldoPorCuenta", X, "statement work table", "", ""},
    {"accounts/EstadoCuenta.cpp", "Generador::salidaPorError", X, "statement work table emptied", "", ""},
    // ---- app ----
    {"app/Aspecto.cpp", "ArmaBarraEstado", A, "the workstation's cash box row when it is missing", "", ""},
    {"app/frmMain.cpp", "frmMain::marcaPresencia", M, "the user's ONLINE mark in TA_USUARIOS",
     "AgendaOperadorTest.PresenceAgreesAcrossChangesOfUser", ""},
    // ---- calendar ----
    {"calendar/AgendaDia.cpp", "GuardaTextoSlot", C, "the day grid's slot text typed in the cell",
     "AgendaDiaTest.InCellEditStoresTheSlotTextUnlessLinkedOrTheGroupName;"
     "AgendaDiaTest.TheInCellSaveReadsItsSlotInsideTheWrite",
     ""},
    {"calendar/FrmMemo_Aviso.cpp", "FrmMemo_Aviso::GrabaRecordatorio", C, "\"Recordar\": the note's text and alarm",
     "AgendaDiaTest.AnAlarmMovedElsewhereIsNotWrittenBackByAnEditOfTheText;"
     "AgendaDiaTest.DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy",
     ""},
    {"calendar/NotasDia.cpp", "GrabaNotas", C, "the day notes of the check list, new and edited",
     "AgendaDiaTest.DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy", ""},
    {"calendar/NotasDia.cpp", "MarcaNota", C, "a note ticked in the check list (its state date alone)",
     "AgendaDiaTest.DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy", ""},
    {"calendar/OrdenesEnCalendario.cpp", "GuardaAgendaCompartida", C,
     "the users the operator shares his agenda with: the shares added and removed in the sharing window",
     "PaginaCalendarioTest.SharingSavesOnlyWhatTheOperatorChanged", ""},
    {"calendar/OrdenesEnCalendario.cpp", "InsertarOrdenesTrabajo", A, "\"Insertar Ordenes de Trabajo\": program entries",
     "PaginaCalendarioTest.WorkOrdersFromTodayArePlacedOnceAndMovedWithTheirEnd;"
     "CalendarioServidor.WorkOrdersArePlacedOnceAndMovedUnderLock",
     ""},
    {"calendar/OrdenesEnCalendario.cpp", "MigrarNotasDelDia", A, "\"Importar Datos de Version Anterior\"",
     "PaginaCalendarioTest.DayNotesMigrateOnceAndNotesStayBehind", ""},
    {"calendar/Proveedores.cpp", "MueveFechasComprobante", C, "an order's dates moved with its appointment",
     "CitasVinculadas.OnlyAMovedStartMovesTheOrderAndNeverItsIssueDate;"
     "CitasVinculadas.AnOrderThatDoesNotExistOrAnEmptyLinkMovesNothing",
     ""},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::GrabaEvento", C,
     "the appointment editor, the occurrence dialog and moves in the views",
     "PaginaCalendarioTest.TheEditorsStoreOnlyWhatTheOperatorChanged;"
     "PaginaCalendarioTest.OkOnAnEventDeletedElsewhereSaysSoAndOffersToStoreItAsNew;"
     "SerieEntrePuestos.MovingAnOccurrenceAnotherWorkstationChangedOrDeleted;"
     "CalendarioServidor.AMovedOccurrenceReadsItsSeriesUnderLock;"
     "PaginaCalendarioTest.AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow;"
     "CalendarioServidor.AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow",
     ""},
    {"calendar/Proveedores.cpp", "ProveedorCalendario::GrabaPatron", C, "the recurrence editor's series",
     "SerieEntrePuestos.ASeriesSavedFromAStaleCopyDeletesOnlyTheExceptionsItRemoved;"
     "SerieEntrePuestos.ASeriesSaveThatFailsStoresNoneOfItsChanges;"
     "CalendarioServidor.ANewSeriesThatMeetsALockLeavesNoPatternBehind",
     ""},
    {"calendar/Proveedores.h", "ProveedorCalendario::PrefijoDelete", R, "the providers' delete statements", "", ""},
    {"calendar/Proveedores.h", "providerAccess::PrefijoDelete", R, "the Access provider's delete statements", "", ""},
    {"calendar/Rt_Agenda.cpp", "ReemplazarEntradaOrden", A, "the program's calendar entry of an order, replaced",
     "InsertarEventoAgenda.ReplacingAnOrdersEntryIsOneTransaction", ""},
    {"calendar/Rt_Agenda.cpp", "ReemplazarEventoAgenda", A, "the program's calendar entry, replaced",
     "InsertarEventoAgenda.ReplacingAnOrdersEntryIsOneTransaction", ""},
    {"calendar/Rt_Agenda.cpp", "armaSentencia", R, "InsertarEventoAgenda's statement", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeCreateEventSQL", R, "ProveedorCalendario::GrabaEvento", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeCreatePatternSQL", R, "ProveedorCalendario::GrabaPatron", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeUpdateEventSQL", R, "ProveedorCalendario::GrabaEvento", "", ""},
    {"calendar/SQLDataHelper.cpp", "SQLDataHelper::MakeUpdatePatternSQL", R, "ProveedorCalendario::GrabaPatron", "", ""},
    // ---- controls and data ----
    {"controls/QzDbGridUDB.cpp", "QzDbGridUDB::GrabaCampos", X, "the grid's columns of the user (TA_CONFIG_FORM)", "", ""},
    {"data/ConfigForm.cpp", "GrabaConfigFormDe", X, "a window's settings of the user (TA_CONFIG_FORM)", "", ""},
    {"data/ConfigForm.cpp", "insercion", R, "GrabaConfigFormDe's rows", "", ""},
    {"data/ModAuditoria.cpp", "GrabaAccionCpte", X, "audit row of a voucher", "", ""},
    {"data/ModAuditoria.cpp", "GrabaErrorAux", X, "error row", "", ""},
    {"data/ModConfiguracion.cpp", "grabaClave", X, "a business setting by its key", "", ""},
    {"data/ModGlobalSentencias.cpp", "ArmaSentenciaSQL", R, "the statement builder of the callers", "", ""},
    {"data/OracleDialect.cpp", "limpiaScript", N, "keywords of the Oracle dialect", "", ""},
    // ---- extras, lookups, messaging ----
    {"extras/FrmDetalleMemo.cpp", "FrmDetalleMemo::wbExplorer_BeforeNavigate2", M, "a memo marked read",
     "MemosFixture.ViewAndMarkOnlyTheListedMemos", ""},
    {"lookups/AltaCuentas.cpp", "AgregaCuenta", A, "quick entry of an occasional customer or supplier",
     "AltaConcurrenteTest.FourWorkstationsStoringTheSameDocumentsStoreEachOnce", ""},
    {"messaging/EnvioCuenta.cpp", "Envio::ActualizaContestado", M, "a received message marked answered", "", ""},
    {"messaging/EnvioCuenta.cpp", "Envio::GrabarContacto", A, "a contact for an address not known yet",
     "Contactos.UnaDireccionDesconocidaSeGuardaComoContactoNuevo", ""},
    {"messaging/EnvioCuenta.cpp", "Envio::RegistrarEnvio", A, "the message log row of a mail sent",
     "EnvioSmtp.MensajeRechazadoPorElServidorQuedaEnElRegistroComoFallido", ""},
    {"messaging/EventosCorreo.cpp", "EventosCorreo::BorrarEvento", C, "the automatic e-mail events window's \"Borrar\"",
     "Eventos.BorrarYGrabarActuanSobreElNombreEscrito", ""},
    {"messaging/EventosCorreo.cpp", "EventosCorreo::GrabarEvento", C, "the automatic e-mail events window's save",
     "Eventos.ElGrabarEscribeSoloLoQueElOperadorCambio", ""},
    {"messaging/PreparacionPresupuesto.cpp", "PreparaCorreoPresupuesto", A, "the budget file linked to the account",
     "VentanaEnviar.ElLinkDelPresupuestoSeReemplazaYNoSeDuplica", ""},
    // ---- news ----
    {"news/Novedades.cpp", "ConvertirEnTarea", C, "a news record converted into a task (built from the row read again)",
     "ConversionConTareas.ARecordEditedElsewhereWhileItIsConvertedKeepsTheEdit;"
     "ConversionConTareas.TwoWorkstationsConvertingOneRecordMakeOneTask",
     ""},
    {"news/Novedades.cpp", "GrabaNovedad", C, "the news editor's save, with its maintained unit",
     "SoloLoCambiado.TheNewsEditorWritesOnlyWhatTheOperatorChanged;"
     "SoloLoCambiado.TheUnitIsWrittenOnlyWithWhatTheOperatorChangedInIt;"
     "SecuenciasEditor.ARecordGoneMeanwhileIsNotInsertedAgain",
     ""},
    {"news/Novedades.cpp", "sentenciaInsert", R, "GrabaNovedad's insert", "", ""},
    // ---- platform ----
    {"platform/ado/Ado.cpp", "Recordset::Delete", R, "the recordset's delete (calendar providers)", "", ""},
    {"platform/ado/Ado.cpp", "Recordset::Update", R, "the recordset's AddNew/Update (calendar providers)", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqDeleteEvent", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqDeletePattern", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqUpdateEvent", N, "a request's name", "", ""},
    {"platform/calendarcontrol/DataProvider.cpp", "DataProvider::reqUpdatePattern", N, "a request's name", "", ""},
    // ---- tasks ----
    {"tasks/Acople.cpp", "GrabaLadoPanel", X, "the panel's dock side of the user", "", ""},
    {"tasks/Grabacion.cpp", "EliminarTarea", C, "the panel's \"Borrar\" of the loaded row",
     "Secuencias.SavingOrDeletingATaskAnotherWorkstationDeletedSaysSoAndWritesNothing;"
     "ImportesOrden.ALineAnotherWorkstationAddedCountsAfterTheDelete;"
     "ImportesOrdenServidor.DeletingALineRecomputesTheOrderInItsTransaction",
     ""},
    {"tasks/Grabacion.cpp", "GrabaTarea", C, "the panel's F2 on a loaded task or worked hours, field by field",
     "EstadosLinea.AChangeMadeElsewhereAfterThePanelsCheckIsNotOverwritten;"
     "VentanasAlDia.TheTechnicianChangedInTheListIsNotSavedOverByThePanel;"
     "VentanasAlDia.TheOrdersCustomerIsNotWrittenBackFromThePanelsCopy;"
     "Secuencias.SavingOrDeletingATaskAnotherWorkstationDeletedSaysSoAndWritesNothing",
     ""},
    {"tasks/Grabacion.cpp", "PreparaOrdenTarea", A, "the placeholder order when it is missing",
     "Secuencias.ThePlaceholderOrderCreatedByAnotherWorkstationAtTheSameMomentServesThisOne", ""},
    {"tasks/Grabacion.cpp", "escribeOrden", C, "the order's customer, name and technician as the panel showed them",
     "TipeoPanel.ANewLineWritesOfTheOrderOnlyWhatTheOperatorChanged;"
     "VentanasAlDia.TheOrdersCustomerIsNotWrittenBackFromThePanelsCopy;"
     "Secuencias.ANewEntryOnAnOrderDeletedMeanwhileIsRefusedAndTheOrderNotRecreated;"
     "CabeceraServidor.ANewLineKeepsAnotherWorkstationsCustomerAndWritesTheTechnicianTheOperatorChanged",
     ""},
    {"tasks/ListaTareasAcciones.cpp", "ActualizaPrioridadTarea", C, "the panel's priority option on the loaded row",
     "TipeoPanel.APriorityForALineChangedOrDeletedElsewhere;ListaTareas.PriorityAndActionsWriteTheTableOfTheRowsKind", ""},
    {"tasks/ListaTareasAcciones.cpp", "CambiaTecnicoFila", C, "the list's \"Cambiar Técnico\"",
     "SeleccionLista.CambiarTecnicoDeUnaLineaBorradaEnOtroPuestoLoDiceYNoEscribeNada;"
     "VentanasAlDia.TheTechnicianChangedInTheListIsNotSavedOverByThePanel",
     ""},
    // ---- vouchers (services of the suite's voucher programs) ----
    {"vouchers/ModNumeracion.cpp", "ActualizaNumeracionComprobante", D, "a numbering book's last number",
     "SaldosStock.DosPuestosReclamanNumerosYLotesDistintos", ""},
    {"vouchers/ModNumeracion.cpp", "ReclamaNroComprobante", D, "the next voucher number, claimed inside the save",
     "SaldosStock.DosPuestosReclamanNumerosYLotesDistintos", ""},
    {"vouchers/engine/CargaComprobante.cpp", "Carga::corrigeNotaPedido", D,
     "an order note's supply lines corrected as the voucher loads (tax, final prices)", "", ""},
    {"vouchers/engine/ServiciosComprobante.cpp", "ClsCmnCptes::ActualizaBuchon", X, "audit row of a voucher", "", ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaEncabezado", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaFormaDePago", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::ActualizaImporteEnLetras", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::BorraAuxiliarEstacion", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilaEncabezado", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilaPieDePagina", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionComprobantes.cpp", "GeneradorAuxiliar::GeneraFilasTitulo", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilaDespacho", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilaLotes", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilasInsumos", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraFilasTareas", X, "print work table", "", ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraInsumosPendientesNP", X, "print work table", "",
     ""},
    {"vouchers/printing/ImpresionSecciones.cpp", "GeneradorAuxiliar::GeneraOtrosConceptos", X, "print work table", "", ""},
    {"vouchers/printing/QRAfip.cpp", "GeneraQRAfip", X, "the QR work table", "", ""},
    {"vouchers/receipts/ReciboImpresion.cpp", "GeneraAuxiliarRecibo_PagoCobranza", X, "receipt print work table", "", ""},
    {"vouchers/receipts/ReciboImpresion.cpp", "Recibo::cierre", X, "receipt print work table", "", ""},
    {"vouchers/receipts/ReciboImpresion.cpp", "Recibo::guarda", X, "receipt print work table", "", ""},
    {"vouchers/stock/AsientoStock.cpp", "ClsCmnCptes::GeneraAsientoStock", D, "the accounting entry of a stock posting",
     "PosteoStock.DosPuestosTomanAsientosDistintos", ""},
    {"vouchers/stock/PosteoComun.h", "FilaSQL::insert", R, "the stock posting's inserts", "", ""},
    {"vouchers/stock/PosteoStock.cpp", "PosteoStock::corre", D, "the stock movements of a voucher",
     "PosteoStock.DosPuestosTomanAsientosDistintos", ""},
    // ---- work orders ----
    {"workorders/ABM_Varios.cpp", "escribeMovimiento", C,
     "a state movement: \"Cambio de Estado\" of the task list and of the order page, the panel's state",
     "EstadoDeLoBorradoCaso.NothingIsRecordedForALineOrAnOrderDeletedBeforeGuardar;"
     "EstadoEntrePuestos.ElCambioSeJuzgaContraElEstadoDeLaEscritura;"
     "EstadoBorradoServidor.NoMovementForALineOrAnOrderDeletedAfterTheDialogOpened",
     ""},
    {"workorders/AccionesOrdenes.cpp", "CambiarFechas", C, "the order page's \"Cambiar Fechas\"",
     "EntrePuestos.CambiarFechasJuzgaLaOrdenAlAceptar", ""},
    {"workorders/AccionesOrdenes.cpp", "CambiarOrigenOrdenes", C, "the order page's change of origin of the ticked orders",
     "EntrePuestos.CambiarOrigenJuzgaLaOrdenAlGrabar;AccionesOrdenesTest.CambiarOrigenSoloTocaLasOrdenesDeLaCuentaYSusCronogramas",
     ""},
    {"workorders/AccionesOrdenes.cpp", "EliminarOrdenes", C, "the order page's \"Eliminar\" of the ticked orders",
     "EntrePuestos.EliminarOrdenesJuzgaLaOrdenDentroDelBorrado", ""},
    {"workorders/Finalizacion.cpp", "OtFinalizaTareas", C, "finishing of the orders and lines the pages show",
     "Finalizacion.LoYaFinalizadoNoEscribeNada;EstadosLinea.TheSaveJudgesTheOrderInsideItsTransaction;"
     "FinalizarBajoBloqueo.LaFilaNoDejaHuecoEntreElFinYSuMovimiento",
     ""},
    {"workorders/FrmOTCronograma.cpp", "FrmOTCronograma::ActualizaCronograma", C, "the schedule window's save",
     "CambiarCronograma.ElGuardadoNoDevuelveLoQueSoloCargo;CambiarCronograma.UnCronogramaBorradoEnOtroPuestoNoVuelve", ""},
    {"workorders/FrmOTOrigen.cpp", "AceptaOrigenOT", C, "the origin window's order made its schedule's origin",
     "OrigenTest.AceptaSoloUnaOrdenConCronogramaPropioDeLaCuenta;OrigenEntrePuestos.AceptarJuzgaLaOrdenDentroDeSuGrabacion",
     ""},
    {"workorders/ImportesOrden.cpp", "RecalculaImportesOT", D, "the order's amounts from its lines, inside the save",
     "ImportesOrden.ALineAnotherWorkstationAddedCountsAfterTheDelete", ""},
    {"workorders/ModCronogramasOT.cpp", "ControlarCronogramas", D, "the start-up's stamp of the expanded schedules",
     "CronogramasTest.ArranqueSellaCadaMaestroDeUnaListaLarga", ""},
    {"workorders/ModCronogramasOT.cpp", "GenerarOTDesdeCronograma", A, "orders generated from the schedules",
     "GeneracionTest.GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda", ""},
    {"workorders/ModCronogramasOT.cpp", "RegenerarCronograma", C, "the schedule's rows written again by its window's save",
     "CambiarCronograma.ElGuardadoNoDevuelveLoQueSoloCargo", ""},
    {"workorders/ModCronogramasOT.cpp", "copia", A, "an order's lines copied to a generated order",
     "GeneracionTest.GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda", ""},
    {"workorders/ModCronogramasOT.cpp", "insertaOcurrencia", A, "the start-up's expansion of a schedule",
     "CronogramasTest.ArranqueAgregaHastaUnAnioYRespetaFilasExistentes", ""},
    {"workorders/PaginaOrdenesTrabajo.cpp", "PaginaNotasPedidoLista::FinalizarNP", C,
     "the order notes page's finishing of the note shown (a hidden page)",
     "PaginaOrdenesTest.LaNotaElegidaEsLaQueSeFinalizaTrasOrdenar;PaginaOrdenesTest.FinalizarNotaJuzgaLaNotaDentroDeSuGrabacion",
     ""},
    {"workorders/V_MA_MANT.cpp", "RegistrarLecturaMantenimiento", D, "the maintained unit's reading of a finished order",
     "Finalizacion.LecturaDeMantenimiento", ""},
    {"workorders/V_MA_MANT.cpp", "proyecta", D, "the maintained unit's next visits",
     "MantenimientoTest.CierreAvanzaElPlanPorMeses", ""},
    {"workorders/frmDescAdicional.cpp", "frmDescAdicional::cmdAceptar_Click", C, "\"Editar\": a line's additional text",
     "DescAdicional.LineaBorradaEnOtroPuestoSeAvisa;DescAdicional.GuardaElTextoTalCualEnLaColumnaDeSuTabla", ""},
    {"workorders/frmTareaAdd.cpp", "frmTareaAdd::GrabaTarea", A, "\"Insertar\": a new line on the order shown",
     "EntrePuestos.InsertarTareaJuzgaLaOrdenAlGrabar", ""},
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
    {"workorders/PaginaOrdenesTrabajo.cpp", "PaginaNotasPedidoLista", "the order notes list (a hidden page)", "", "",
     "reads again with its own \"Refrescar\"; no command of this program changes an order note but its own"},
    {"calendar/NotasDia.cpp", "NotasDia", "\"Recordar (check list)\": the day notes", "", "",
     "NOTA: nobody else listens, the list that writes a note shows it"},
    {"calendar/FrmMemo_Aviso.cpp", "FrmMemo_Aviso", "a note's text and alarm", "", "", "modal, loaded as it opens"},
    {"calendar/AgendaDia.cpp", "AgendaDia", "the day grid's slots", "", "",
     "NOTA: nobody else listens, the grid that writes a slot shows it; its save reads the slot again inside the "
     "write (AgendaDiaTest.TheInCellSaveReadsItsSlotInsideTheWrite)"},
    {"calendar/frmReminders.cpp", "frmReminders", "the reminders due", "", "",
     "follows the calendar control's reminder notification, raised when an appointment with a due reminder is "
     "deleted (PaginaCalendarioTest.TheRemindersWindowDropsAnAppointmentThatIsDeleted)"},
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

// Every function of src/ that writes: "file|function" -> the lines of its writes.
QMap<QString, QList<int>> escritoresDelPrograma() {
    static const QRegularExpression sentencia(QStringLiteral("\"\\s*(INSERT\\s+INTO|UPDATE\\s|DELETE\\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression registro(QStringLiteral("->\\s*(AddNew|Update)\\s*\\(\\s*\\)"));
    QMap<QString, QList<int>> r;
    QDirIterator it(fuentes(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString relativa = QDir(fuentes()).relativeFilePath(ruta);
        const QStringList lineas = sinComentarios(lee(ruta));
        for (int k = 0; k < lineas.size(); ++k)
            if (sentencia.match(lineas.at(k)).hasMatch() || registro.match(lineas.at(k)).hasMatch())
                r[relativa + QLatin1Char('|') + funcionDe(lineas, k)] << k + 1;
    }
    return r;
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

TEST(GrabacionesYVentanas, EveryWriterOfTheProgramIsOnTheListAndEveryListedOneStillWrites) {
    const QMap<QString, QList<int>> programa = escritoresDelPrograma();
    ASSERT_GT(programa.size(), 50) << "the scan found no writers: " << fuentes().toStdString();
    QSet<QString> lista;
    for (const Escritor& e : kEscritores) {
        const QString clave = QString::fromUtf8(e.archivo) + QLatin1Char('|') + QString::fromUtf8(e.funcion);
        EXPECT_FALSE(lista.contains(clave)) << "listed twice: " << clave.toStdString();
        lista.insert(clave);
    }
    QStringList fuera;
    for (auto it = programa.cbegin(); it != programa.cend(); ++it)
        if (!lista.contains(it.key())) {
            QStringList l;
            for (int n : it.value()) l << QString::number(n);
            fuera << it.key() + QStringLiteral(" (lines ") + l.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    EXPECT_TRUE(fuera.isEmpty()) << "writers not on the list:\n" << fuera.join(QLatin1Char('\n')).toStdString();
    QStringList viejos;
    for (const QString& clave : lista)
        if (!programa.contains(clave)) viejos << clave;
    EXPECT_TRUE(viejos.isEmpty()) << "listed, and no longer writing:\n" << viejos.join(QLatin1Char('\n')).toStdString();
}

TEST(GrabacionesYVentanas, EverySaveOfALoadedRecordNamesItsTestsOrWhatIsMissing) {
    const QSet<QString> pruebas = pruebasDelArbol();
    ASSERT_GT(pruebas.size(), 100);
    QStringList faltan;
    for (const Escritor& e : kEscritores) {
        const QString quien = QString::fromUtf8(e.archivo) + QLatin1Char(' ') + QString::fromUtf8(e.funcion);
        for (const QString& p : partes(e.pruebas, QLatin1Char(';')))
            EXPECT_TRUE(pruebas.contains(p)) << quien.toStdString() << ": no test " << p.toStdString();
        if (e.clase != Clase::Cargado) continue;
        EXPECT_TRUE(*e.pruebas || *e.falta) << quien.toStdString() << ": a save of a loaded record without its tests";
        if (*e.falta) faltan << quien + QStringLiteral(": ") + QString::fromUtf8(e.falta);
    }
    // What is still to be written, for whoever reads the run.
    if (!faltan.isEmpty())
        std::cout << "Saves of loaded records still lacking a test:\n"
                  << faltan.join(QLatin1Char('\n')).toStdString() << '\n';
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
