/*
 * Takes a key typed in a coded field to an open search control. Key events become classic key
 * codes, filters on the code and the Tag decide whether the control may open, and two functions
 * without side effects work out its place and size in twips. The final function joins them: it
 * moves and sizes the control, trims it in pixels to its parent, runs the search and writes the
 * outcome back into the field. The field's Tag can change on the way, so it is saved first and
 * restored last.
 */
#include "ui/UbicarBusquedaCodigo.h"
#include "ui/Geometria.h"

#include "platform/inhouse/BusquedaCodigo.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

int CodigoTeclaVB(const QKeyEvent* e) {
    const int k = e->key();
    const bool teclado = e->modifiers() & Qt::KeypadModifier;
    // Qt gives keypad and top-row digits the same key(), so only the modifier tells them apart and
    // must be tested first: keypad 7 gives 103, top-row 7 gives 55. Keypad keys without a case
    // here, such as Enter, fall through to the general codes.
    if (teclado) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool TeclaDeBusqueda(int c) {
    return c == 8 || c == 32 || c == 46 || (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 96 && c <= 122);
}

bool TagExcluido(const QString& tag) {
    const QString t = tag.trimmed();
    for (const char* n : {"TA_CODIGOSPOSTALES", "ZONA"})
        if (t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    for (const char* n : {"V_MA_PRECIOSCAB", "CLASEPR", "VT_MAPINFO_CALLES", "MAPINFO_LOCALIDADES", "MAPINFO_LOCALIDADESCP",
                          "AP_COMPROBANTES", "NROPRCOSTO", "REC", "OT_E", "MA_CUENTASSUC"})
        if (tag.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// With the field at (100, 200) and containers (10, 20), (30, 40) and (500, 600), mode "0" adds the
// first two and lifts the result by 20: (140, 240).
QPoint PosicionBusqueda(const QPoint& campo, const QList<QPoint>& contenedores, const QString& modo) {
    constexpr int kSeparacion = 20;
    if (modo == u"0") {
        const QList<QPoint> usados = contenedores.mid(0, 5);
        QPoint offset;
        for (int i = 0; i + 1 < usados.size(); ++i) offset += usados[i]; // all but the outermost used
        return QPoint(campo.x() + offset.x(), campo.y() + offset.y() - kSeparacion);
    }
    if (modo == u"1") return QPoint(campo.x(), campo.y() - kSeparacion);
    return QPoint(0, 0);
}

QSize TamanoBusqueda(const QSize& campo, const QString& tag) {
    // A field wider than 3900 keeps its width whatever its Tag; a narrower one gives 2295 for
    // FECHA and 3900 otherwise.
    int ancho = 3900;
    if (campo.width() > 3900) ancho = campo.width();
    else if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) ancho = 2295;
    return QSize(ancho, campo.height() * 10);
}

void UbicarBusquedaCodigo(inhouse::BusquedaCodigo* control, QLineEdit* campo, int codigoTecla, const QString& modo) {
    if (!control || !campo) return;
    const QString tagGuardado = campo->property("Tag").toString();
    if (TagExcluido(tagGuardado)) return;
    QString tag = tagGuardado;
    if (tag.compare(QLatin1String("Vt_TA_Cpte"), Qt::CaseInsensitive) == 0) tag = QStringLiteral("V_TA_Cpte");
    campo->setProperty("Tag", tag);

    // A "FIS_" tag names the table after its prefix.
    const QString tabla = tag.contains(QLatin1String("FIS_"), Qt::CaseInsensitive) ? tag.mid(4) : tag;
    // A tag "FIS_ABC" is looked up whole first, then as "ABC".
    const bool disponible = control->BusquedaDisponible(tag) || (tabla != tag && control->BusquedaDisponible(tabla));
    // A control already on screen is left as it is, so further keys do not move it or restart the
    // search.
    if (TeclaDeBusqueda(codigoTecla) && disponible && !control->isVisible()) {
        QList<QPoint> contenedores;
        for (QWidget* w = campo->parentWidget(); w && contenedores.size() < 5; w = w->parentWidget())
            contenedores << QPoint(data::PixelesATwips(w->x()), data::PixelesATwips(w->y()));
        const QPoint pos =
            PosicionBusqueda(QPoint(data::PixelesATwips(campo->x()), data::PixelesATwips(campo->y())), contenedores, modo);
        control->Move(pos.x(), pos.y());
        const QSize tam =
            TamanoBusqueda(QSize(data::PixelesATwips(campo->width()), data::PixelesATwips(campo->height())), tag);
        control->setWidth(tam.width());
        control->setHeight(tam.height());
        // The list runs down no further than the window that holds it: rows past its edge could
        // be neither seen nor chosen.
        if (const QWidget* dentro = control->parentWidget()) {
            // From here on the measures are pixels. With a field 20 high and a list of 200, 150
            // left below shrinks the list to 150, but 50 is under three field heights and the list
            // keeps its 200.
            const int alto = dentro->height() - control->y();
            if (alto >= 3 * campo->height() && alto < control->height()) control->resize(control->width(), alto);
            const int ancho = dentro->width() - control->x();
            if (ancho >= campo->width() && ancho < control->width()) control->resize(ancho, control->height());
        }
        control->setVisible(true);
        control->raise();
        control->SetFocus();
        // Every placement hands the control this field's table.
        control->Tabla = tabla;
        control->Buscar = campo->text();
        control->Busqueda();
        campo->setText(control->CodigoAnt());
        control->setVisible(true);
    }
    // Reached whether or not the control opened, so the rewritten Tag does not outlast the call.
    campo->setProperty("Tag", tagGuardado);
}

} // namespace ui
