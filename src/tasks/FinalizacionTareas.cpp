// Finishing the list's lines: one line from its row, or the ticked lines one by one, each in
// a transaction of its own, with one closing message.
#include "tasks/ListaTareas.h"
#include "base/Avisos.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/ModFechas.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Transaction.h"
#include "tasks/Comun.h"
#include "workorders/ABM_Varios.h"

#include <QAbstractItemModel>

namespace tasks {

using namespace detalle;

namespace {

// A planned line the list finishes: its order, task code, row ID and sequence.
struct LineaAFinalizar {
    QString tc, orden, tarea, id;
    float secuencia = 0;
};

// How one line's finishing ended.
enum class Desenlace {
    Finalizada, // its end, worked hours and movement stored
    YaFinalizada, // found finished before (by another workstation): nothing stored
    Rechazada, // the finishing refused it (data its task demands, an order gone): nothing stored
    Ocupada, // another workstation held the tables past the time-out: nothing stored
    Fallo, // the database refused a write: nothing stored
};

// The reason of a failure just undone: the lock of another workstation (held past the time-out,
// or the operator's "Cancelar" on the busy message) in the operator's words; else `alternativo`,
// or the database's own text when it is empty.
QString motivoFallo(const QString& alternativo, bool* ocupada) {
    bool bloqueo = ado::busyWatcher().givenUp();
    const auto errores = db().ErroresConexion();
    for (const auto& e : errores)
        if (e.NativeError == ado::kLockTimeoutNative) bloqueo = true;
    if (ocupada) *ocupada = bloqueo;
    if (bloqueo) return QStringLiteral("la base de datos está ocupada por otro puesto.");
    return !alternativo.trimmed().isEmpty() || errores.isEmpty() ? alternativo : errores.first().Description;
}

// Finishes one line as one transaction: its real end, its worked-hours row and its movement to the
// finished state, all dated with the one finishing date-time (the date the operator confirmed, ""
// now), or nothing at all. `motivo` says why when nothing was stored; `avisos` takes the note of a
// line found finished already.
Desenlace finalizaLinea(const LineaAFinalizar& l, const QString& fecha, QString& motivo, QStringList& avisos) {
    motivo.clear();
    avisos.clear();
    const QString estadoFinal = ModGlobal::EstadoFinalizado();
    try {
        ado::Transaction tx(db().Conexion());
        QString tc = l.tc, ot = l.orden, comp = QStringLiteral("0"), mensaje, tarea = l.tarea, id = l.id, fin = fecha;
        int finalizadas = 0;
        bool fallo = false;
        if (!ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, false, &finalizadas, QString(), &fallo,
                                          &avisos)) {
            // The finishing's own transaction was this one: it is undone by now.
            if (fallo) {
                bool ocupada = false;
                motivo = motivoFallo(mensaje.trimmed().isEmpty() ? QStringLiteral("la tarea no se pudo finalizar.")
                                                                 : mensaje.trimmed(),
                                     &ocupada);
                return ocupada ? Desenlace::Ocupada : Desenlace::Fallo;
            }
            motivo = mensaje.trimmed().isEmpty() ? QStringLiteral("la tarea no se pudo finalizar.") : mensaje.trimmed();
            return Desenlace::Rechazada;
        }
        // A line finished before (by another workstation, or one of the finished list) keeps its
        // own history: no movement.
        if (finalizadas == 0) {
            tx.commit();
            return Desenlace::YaFinalizada;
        }
        if (!estadoFinal.trimmed().isEmpty()) {
            double nro = 0;
            QString obs, momento = fin;
            ABM_Varios::FallaMovimiento fm;
            if (!ABM_Varios::GrabarMovimientoEstado(nro, ot, tarea, estadoFinal, QString(), obs, QStringLiteral("OT"),
                                                    l.secuencia > 0 ? l.secuencia : 1, momento, nullptr, &fm)) {
                if (fm.ocupada) {
                    motivo = QStringLiteral("la base de datos está ocupada por otro puesto.");
                    return Desenlace::Ocupada;
                }
                motivo = fm.texto.trimmed().isEmpty() ? QStringLiteral("el estado finalizado no se registró.")
                                                      : fm.texto.trimmed();
                return Desenlace::Fallo;
            }
        }
        tx.commit();
        base::Avisos::Publica(data::cambio::Tarea, l.id);
        base::Avisos::Publica(data::cambio::Orden, l.orden);
    } catch (const base::VbError& e) {
        bool ocupada = false;
        motivo = motivoFallo(e.Description(), &ocupada);
        return ocupada ? Desenlace::Ocupada : Desenlace::Fallo;
    }
    return Desenlace::Finalizada;
}

// The line as the operator finds it in the list: its order, its task and its row ID.
QString nombreLinea(const LineaAFinalizar& l) {
    const QString o = l.orden;
    const QString orden =
        o.size() == 13 ? QStringLiteral("%1-%2-%3").arg(o.left(4), o.mid(4, 8), o.mid(12, 1)) : o.trimmed();
    return QStringLiteral("O.T. %1 tarea %2 (ID %3)").arg(orden, l.tarea.trimmed(), l.id.trimmed());
}

} // namespace

bool FinalizarTareaFila(const FilaElegida& fila, const QString& respuesta) {
    if (respuesta.trimmed().isEmpty()) return false;
    if (!base::IsDate(respuesta.trimmed())) {
        base::MsgBox(QStringLiteral("Formato de fecha incorrecta"), base::vb::Information, QStringLiteral("Atencion"));
        return false;
    }
    if (fila.tipo == TipoFila::Diario) {
        // Worked hours are a record of time spent, not a task line: there is nothing to finish.
        base::MsgBox(QStringLiteral("Las horas realizadas no se finalizan: seleccione la tarea de la orden."),
                     base::vb::Information, QStringLiteral("Atencion"));
        return false;
    }
    // Recorded for the row's own line, so that the line's state is this one.
    const float secuencia = ABM_Varios::SecuenciaDeLinea(fila.id);
    QString motivo;
    QStringList avisos;
    const Desenlace d = finalizaLinea(LineaAFinalizar{fila.TC().trimmed(), fila.Orden(), fila.tarea, fila.id, secuencia},
                                      respuesta, motivo, avisos);
    if (d == Desenlace::YaFinalizada) {
        if (!avisos.isEmpty()) base::MsgBox(avisos.join(QStringLiteral("\r\n")), base::vb::OKOnly);
        return false;
    }
    if (d != Desenlace::Finalizada) {
        base::MsgBox(QStringLiteral("No se finalizó la tarea y no se guardó nada: ") + motivo, base::vb::Exclamation,
                     QStringLiteral("Atencion"));
        return false;
    }
    return true;
}

FinalizacionMarcadas FinalizarMarcadas(const QAbstractItemModel* lista) {
    FinalizacionMarcadas r;
    const int colId = IndColTareas(lista, QStringLiteral("ID"));
    QList<LineaAFinalizar> lineas;
    for (int i = 0; lista && colId >= 0 && i < lista->rowCount(); ++i) {
        const QModelIndex it = lista->index(i, 0);
        if (it.data(Qt::CheckStateRole).toInt() != Qt::Checked || TipoDeFila(it) == TipoFila::Diario) continue;
        ++r.marcadas;
        const QString clave = it.data(kRolClave).toString();
        LineaAFinalizar l{clave.mid(0, 4).trimmed(), clave.mid(4, 13), QString(),
                          lista->index(i, colId).data().toString().trimmed()};
        // The row's own task code goes with its ID, so that only the ticked row is finished (an
        // empty code would finish every task of the order).
        try {
            auto rs =
                lee(QStringLiteral("SELECT IDTAREA, SECUENCIA FROM V_MV_CPTETAREAS WHERE ID = ?"), {l.id.toLongLong()});
            if (!HayFila(rs)) {
                r.omitidas << nombreLinea(l) + QStringLiteral(": la tarea ya no está cargada.");
                continue;
            }
            l.tarea = texto(*rs, "IDTAREA");
            l.secuencia = float(base::Val(texto(*rs, "SECUENCIA")));
        } catch (const base::VbError& e) {
            r.omitidas << nombreLinea(l) + QStringLiteral(": ") + motivoFallo(e.Description(), nullptr);
            continue;
        }
        lineas << l;
    }
    if (lineas.isEmpty()) return r;
    // Each line is finished whole, in its own transaction: a line refused is passed over and the
    // others are still finished. Another workstation's lock held past the time-out ends the action:
    // the later lines would not wait again but fail at once with a reason that is not theirs. The
    // action's lines share the one finishing time, taken once from the server.
    const QString fin = base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora());
    for (qsizetype k = 0; k < lineas.size(); ++k) {
        const LineaAFinalizar& l = lineas[k];
        QString motivo;
        QStringList avisos; // the closing message names the lines finished before
        switch (finalizaLinea(l, fin, motivo, avisos)) {
        case Desenlace::Finalizada: r.finalizadas << nombreLinea(l); break;
        case Desenlace::YaFinalizada: r.yaFinalizadas << nombreLinea(l); break;
        case Desenlace::Rechazada:
        case Desenlace::Fallo: r.omitidas << nombreLinea(l) + QStringLiteral(": ") + motivo.simplified(); break;
        case Desenlace::Ocupada:
            r.corte = motivo;
            for (qsizetype j = k; j < lineas.size(); ++j) r.sinIntentar << nombreLinea(lineas[j]);
            return r;
        }
    }
    return r;
}

QString TextoFinalizadas(const FinalizacionMarcadas& r) {
    if (r.marcadas == 0) return QStringLiteral("No hay tareas marcadas con un tilde: no se finalizó ninguna.");
    QString t = QStringLiteral("Tareas finalizadas: %1 de %2").arg(r.finalizadas.size()).arg(r.marcadas);
    if (!r.yaFinalizadas.isEmpty()) t += QStringLiteral("; ya estaban finalizadas: %1").arg(r.yaFinalizadas.size());
    if (!r.omitidas.isEmpty()) t += QStringLiteral("; omitidas: %1").arg(r.omitidas.size());
    if (!r.sinIntentar.isEmpty()) t += QStringLiteral("; sin intentar: %1").arg(r.sinIntentar.size());
    t += QLatin1Char('.');
    const QString salto = QStringLiteral("\r\n");
    if (!r.finalizadas.isEmpty())
        t += salto + QStringLiteral("Finalizadas: ") + r.finalizadas.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!r.yaFinalizadas.isEmpty())
        t += salto + QStringLiteral("Ya estaban finalizadas: ") + r.yaFinalizadas.join(QStringLiteral(", ")) +
             QLatin1Char('.');
    if (!r.omitidas.isEmpty()) {
        t += salto + QStringLiteral("Omitidas, no se guardó nada de ellas:");
        for (const QString& o : r.omitidas) t += salto + QStringLiteral("- ") + o;
    }
    if (!r.sinIntentar.isEmpty()) {
        QString corte = r.corte.trimmed();
        if (corte.endsWith(QLatin1Char('.'))) corte.chop(1);
        t += salto + QStringLiteral("Sin intentar, porque %1: ").arg(corte) + r.sinIntentar.join(QStringLiteral(", ")) +
             QLatin1Char('.');
    }
    return t;
}

} // namespace tasks
