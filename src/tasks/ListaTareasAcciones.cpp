// The task list's commands on a row: priority, technician, the order's checks, printing and
// exports.
#include "tasks/ListaTareas.h"

#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/ArchivoSeguro.h"
#include "data/Configuracion.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "data/Emisor.h"
#include "data/ModFechas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/office/Desktop.h"
#include "platform/office/Rtf.h"
#include "platform/office/TaskExport.h"
#include "base/Paths.h"
#include "tasks/Comun.h"
#include "ui/PrintRichText.h"
#include "vouchers/printing/ImpresionComprobantes.h"
#include "vouchers/printing/ImprimirComprobante.h"
#include "workorders/ABM_Varios.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QSet>
#include <string_view>
#include <utility>
#include <QTextDocument>
#include <algorithm>


namespace tasks {

using namespace detalle;

// ---------------------------------------------------------------------------------------------
// Actions

bool ActualizaPrioridadTarea(PanelTareas& p, int prioridad) {
    // With no row loaded in the panel there is nothing to change, so the call answers false before
    // a statement runs.
    if (p.IdTareaCargada.trimmed().isEmpty()) return false;
    // The comparison is made on text. Choosing 2 when the panel holds " 2 " counts as no change,
    // so nothing is written and no other list is told to read the row again.
    const QString elegida = QString::number(prioridad);
    if (elegida.compare(p.PrioridadCargada.trimmed(), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // The ID is bound as a number. A text such as "12a" doesn't convert and ends the call here
    // instead of reaching the statement.
    const qint64 id = p.IdTareaCargada.trimmed().toLongLong(&ok);
    if (!ok) return false;
    // The loaded row's own table: worked hours keep their priority in V_MV_DIARIOS.
    QString sql = p.CargadaDiario ? QStringLiteral("UPDATE V_MV_DIARIOS SET PRIORIDAD = ? WHERE ID = ?")
                                  : QStringLiteral("UPDATE V_MV_CPTETAREAS SET PRIORIDAD = ? WHERE ID = ?");
    // The count of updated rows separates two cases that both run without error: the row was
    // changed, or its ID no longer matches a row.
    long filas = 0;
    if (!db().EjecutaConsultaSQL(sql, {prioridad, id}, filas)) {
        // The connection's first error says more than the fixed text, which serves when the
        // connection kept no error.
        const auto errores = db().ErroresConexion();
        base::MsgBox(errores.isEmpty() ? QStringLiteral("No se pudo cambiar la prioridad.") : errores.first().Description,
                     base::vb::OKOnly);
    } else if (filas == 0) {
        // The panel may hold a row another workstation deleted since it was loaded.
        base::MsgBox(QStringLiteral("La tarea ya no existe: otro puesto la eliminó. No se cambió la prioridad."),
                     base::vb::Information, QStringLiteral("Aviso al Usuario"));
        return false;
    } else {
        // The panel's copy moves on only once a row was updated, because the comparison at the top
        // relies on it to recognise a repeated choice. The notice then names the kind that matches
        // the table written, so listeners read the right line again.
        p.PrioridadCargada = elegida;
        base::Avisos::Publica(p.CargadaDiario ? data::cambio::Diario : data::cambio::Tarea, p.IdTareaCargada);
    }
    return true;
}



// Works like the priority change, but on the row chosen in the list instead of the one loaded in
// the panel. The row's kind picks the table, the ID picks the line, and true is answered only
// after a line was updated and the notice published. An empty code, which the page passes when the
// look-up was left without a choice, changes nothing.
bool CambiaTecnicoFila(const FilaElegida& fila, const QString& codigo) {
    if (codigo.trimmed().isEmpty()) return false;
    bool ok = false;
    const qint64 id = fila.id.trimmed().toLongLong(&ok);
    if (!ok) return false;
    const QString sql = fila.tipo == TipoFila::Diario
                            ? QStringLiteral("UPDATE V_MV_DIARIOS SET IDTECNICO = ? WHERE ID = ?")
                            : QStringLiteral("UPDATE V_MV_CPTETAREAS SET IDTECNICO = ? WHERE ID = ?");
    QString s = sql;
    long filas = 0;
    // The code is bound as it was given; the trim above serves only the test for an empty one.
    if (!db().EjecutaConsultaSQL(s, {codigo, id}, filas)) {
        const auto errores = db().ErroresConexion();
        base::MsgBox(errores.isEmpty() ? QStringLiteral("No se pudo cambiar el técnico.") : errores.first().Description,
                     base::vb::OKOnly);
        return false;
    }
    // The list may show a line another workstation deleted since it was loaded.
    if (filas == 0) {
        base::MsgBox(QStringLiteral("La tarea ya no existe: otro puesto la eliminó. No se cambió el técnico."),
                     base::vb::Information, QStringLiteral("Aviso al Usuario"));
        return false;
    }
    // The kind is chosen by the same test as the table. If the two differed, the lists would read
    // a line with the same ID in the other table.
    base::Avisos::Publica(fila.tipo == TipoFila::Diario ? data::cambio::Diario : data::cambio::Tarea, fila.id);
    return true;
}

// Reads the order's cancelled and finished marks and refuses if either is set. The two places in
// TC IN (?, ?) are filled by FormasCodigo, so it has to give exactly two values ahead of the
// order's own. An order that isn't found is refused without a message.
bool OrdenAdmiteTareas(const FilaElegida& fila) {
    auto rs = lee(QStringLiteral("SELECT ANULADA, FINALIZADA FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                  inhouse::FormasCodigo(QStringLiteral("OT")) + QVariantList{fila.Orden()});
    if (!HayFila(rs)) return false;
    // A flag instead of an early return: an order that is both cancelled and finished gives both
    // messages before it is refused.
    bool rechazo = false;
    if (verdadero(valor(*rs, "ANULADA"))) {
        base::MsgBox(QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!"), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        rechazo = true;
    }
    if (verdadero(valor(*rs, "FINALIZADA"))) {
        base::MsgBox(QStringLiteral("La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"),
                     base::vb::Information, QStringLiteral("Aviso al Usuario"));
        rechazo = true;
    }
    return !rechazo;
}

// Makes the same choice of table by kind as the UPDATE statements above, for the window that edits
// a row's additional text. A new kind of row would have to be added in all these places.
QString TablaAdicional(TipoFila tipo) {
    return tipo == TipoFila::Diario ? QStringLiteral("V_MV_Diarios") : QStringLiteral("V_MV_CpteTareas");
}

// ---------------------------------------------------------------------------------------------
// Printing and exports

void ImprimirOrdenFila(const QString& clave, const QString& tarea) {
    // The key is cut by position: 4 characters of type, 4 of branch, 8 of number and 1 of letter,
    // 17 in all. "OT  000100000025A" gives "0001", "00000025" and "A". A shorter key would give
    // cut or empty parts, so nothing is printed.
    if (clave.size() < 17) return;
    const QString suc = clave.mid(4, 4), num = clave.mid(8, 8), letra = clave.mid(16, 1);
    // Every step is passed over when it fails, as the print command always was.
    try {
        QString tc = QStringLiteral("OT");
        impresion::GeneraAuxiliarComprobantes(tc, suc, num, letra, QStringLiteral("0"), 0, QString(), QString(), QString(),
                                              QString(), QString(), QString(), tarea, false);
    } catch (...) {
    }
    // This step has its own try block, so it runs even when the one before it failed.
    try {
        QStringList orden{QString()}, formulas{QString()};
        QString seleccion;
        int destino = inhouse::impresionReportes().DestinoImpresion();
        bool contable = false;
        // The number goes in joined again but without the type, which is its own argument:
        // "000100000025A" for the key in the example above.
        impresion::ImprimirComprobante(QStringLiteral("OT"), suc + num + letra, QStringLiteral("0"), QStringLiteral("OT"),
                                       orden, seleccion, formulas, destino, false, QString(), QString(), contable, false);
    } catch (...) {
    }
}

// Headers, footer and body come from the panel, while the order's number comes from clave. The
// panel must therefore have that same row loaded, or the sheet would mix two tasks.
void ImprimirTarea(PanelTareas& p, const QString& clave, QPrinter* impresora) {
    if (clave.isEmpty()) return;
    ui::PrintRichText pr;
    // mid answers a shorter or empty text past the end of the key, so a short one gives an
    // incomplete heading but no failure.
    pr.setHeader(clave.mid(0, 4) + QLatin1Char(' ') + clave.mid(4, 4) + clave.mid(8, 8) + clave.mid(16, 1) +
                 QStringLiteral(" Fecha: ") + p.texto(QStringLiteral("Fecha")));
    pr.setHeader1(QStringLiteral("Cliente: ") + p.lblCliente.trimmed());
    pr.setHeader2(QStringLiteral(" Tarea: ") + p.texto(QStringLiteral("IdTarea")) + QLatin1Char(' ') +
                  p.texto(QStringLiteral("DESCRIPCION")));
    pr.setFooter(QStringLiteral("Tecnico Asignado: ") + p.lblTecnico);
    pr.setMarginTop(1000);
    pr.setMarginLeft(1000);
    pr.setMarginRight(1000);
    pr.setMarginBottom(1000);
    // The caller's printer is used as it is and stays the caller's. Without one, a QPrinter made
    // here starts on the system's default printer.
    if (impresora) {
        pr.Imprimir(*p.rtxtFields(), impresora);
        return;
    }
    QPrinter actual;
    pr.Imprimir(*p.rtxtFields(), &actual);
}

// Writes the IDs into CPORTESERV.SQL, one to a line, for the workbook that sits beside it. The
// file has to exist already: it is looked up without regard to case and written under the name
// found, and a missing one gives a message and false. ruta may be null; otherwise it is filled
// before the checks, so it holds the path even when the call fails.
bool EscribeParametrosCPorte(const QString& carpeta, const QStringList& ids, QString* ruta) {
    const QString dir = QDir(carpeta).filePath(QStringLiteral("rpts_personalizados"));
    QString archivo = base::findFileNoCase(dir, QStringLiteral("CPORTESERV.SQL"));
    const QString esperado = QDir(dir).filePath(QStringLiteral("CPORTESERV.SQL"));
    if (ruta) *ruta = archivo.isEmpty() ? esperado : archivo;
    if (archivo.isEmpty() || !QFileInfo(archivo).isFile()) {
        base::MsgBox(QStringLiteral("No existe el archivo ") + esperado, base::vb::OKOnly);
        return false;
    }
    // The workbook receives numbers only: an ID that is not a whole number is left out.
    QByteArray texto;
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        // The IDs "15", "x", "-3" and "20" give "15\r\n20\r\n". When none qualifies, the empty
        // text is still written.
        if (ok && n > 0) texto += QByteArray::number(n) + "\r\n";
    }
    QString error;
    if (!base::GrabaArchivo(archivo, texto, &error)) {
        base::MsgBox(error, base::vb::Exclamation);
        return false;
    }
    return true;
}

// Gathers the ticked rows in the model's present order and writes them to a single file. It
// answers how many tasks were written, or 0 when there was none to write or the file failed.
// cancelado may be empty. It is asked before each ticked row, and a true answer ends the
// gathering, with the tasks already gathered still exported.
int ExportarTareasOutlook(const ModeloListaTareas& m, const QString& archivo, const std::function<bool()>& cancelado) {
    QVector<office::TaskItem> items;
    const int cDesc = m.Columna(QStringLiteral("Descripcion")), cAdic = m.Columna(QStringLiteral("Adicional")),
              cIni = m.Columna(QStringLiteral("Fh.Est.Inicio"));
    for (int i = 0; i < m.rowCount(); ++i) {
        const FilaTarea& f = m.Fila(i);
        if (!f.marcada) continue;
        if (cancelado && cancelado()) break;
        office::TaskItem t;
        // The kind is part of the key, so a planned task and a worked-hours line with the same
        // clave stay two different entries.
        t.key = f.clave + (f.tipo == TipoFila::Diario ? QStringLiteral(" D") : QStringLiteral(" T"));
        t.summary = f.Celda(cDesc);
        t.description = f.Celda(cAdic);
        const QString inicio = f.Celda(cIni).trimmed();
        // A start that is empty or can't be read as a date is left unset; the task is exported all
        // the same.
        if (!inicio.isEmpty() && base::IsDate(inicio)) t.start = base::CDate(inicio);
        t.priority = office::IcalPriority(f.prioridad);
        items << t;
    }
    if (items.isEmpty()) {
        base::MsgBox(QStringLiteral("No se marcó ninguna tarea para Exportar al OutLook"), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return 0;
    }
    QString error;
    if (!office::WriteTasksFile(archivo, items, &error)) {
        base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Aviso al Usuario"));
        return 0;
    }
    // The tasks go to a calendar file that the desktop's calendar or mail program imports: say so,
    // and where the file is, rather than claim they were created in a mail program.
    base::MsgBox(QStringLiteral("Se exportaron ") + QString::number(items.size()) +
                     QStringLiteral(" tareas al archivo de calendario \"") +
                     QDir::toNativeSeparators(QFileInfo(archivo).absoluteFilePath()) + QStringLiteral("\"."),
                 base::vb::Information, QStringLiteral("Aviso al Usuario"));
    // The message comes before this, so the operator has the file's path even if no program opens
    // it.
    office::AbreArchivoExportado(archivo);
    return int(items.size());
}

} // namespace tasks
