// The requests for the lots, serials, sizes and warehouse positions of an article line: each fills
// a fresh lot window's values, lets it load, shows it (or, for goods going out, may accept it
// unseen) and reads the lists back. A cancelled window hands back the line's earlier lists.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/lots/CargaLotesSeries.h"
#include "vouchers/lots/LotePosicion.h"
#include "vouchers/lots/VentanasLotes.h"
#include "vouchers/Lecturas.h"

#include "base/Dialogs.h"
#include "data/ModConfiguracion.h"

namespace vouchers {

using namespace lectura;

namespace {
// A window that cannot load (a quantity too large to enter one row per unit) says why; its lists
// still hold the line's earlier ones.
bool carga(lotes::CargaLotesSeries& w) {
    QString mensaje;
    if (w.CargaDatos(&mensaje)) return true;
    if (!mensaje.isEmpty()) base::MsgBox(mensaje, base::vb::Exclamation, QStringLiteral("Aviso al Operador!!!"));
    return false;
}
} // namespace

void ClsCmnCptes::PideSerieLote(const QString& Articulo, double Cantidad, const QString& SerieAnt, const QString& LoteAnt,
                                QString& SerieNvo, QString& LoteNvo, bool Serie, bool Lote, bool Talle) const {
    if (Cantidad == 0) {
        SerieNvo.clear();
        LoteNvo.clear();
        return;
    }
    lotes::CargaLotesSeries w;
    w.Cantidad = Cantidad;
    w.EsSerie = Serie;
    w.EsLote = Lote;
    w.EsTalle = Talle;
    w.Articulo = Articulo;
    w.SeriesAnteriores = SerieAnt;
    w.LotesAnteriores = LoteAnt;
    // Until an accept, the lists are the line's earlier ones.
    w.Series = SerieAnt;
    w.Lotes = LoteAnt;
    if (carga(w)) {
        w.ArticuloDescripcion = Articulo;
        lotes::Muestra(w);
    }
    SerieNvo = w.Series.trimmed();
    LoteNvo = w.Lotes.trimmed();
}

void ClsCmnCptes::PideSerieLote_Salidas(const GrillaCpte& Grilla, const QString& Articulo, const QString& Descripcion,
                                        double& Cantidad, const QString& SeriesLoteAnt, const QString& CantidadANT,
                                        QString& SeriesLoteNvo, QString& CantidadesNvo, bool Lote, bool Serie, bool Talle,
                                        QString* Deposito, bool MostrarForm) const {
    QString dep = Deposito ? *Deposito : QString();
    if (dep.isEmpty()) {
        dep = ModGlobal::Cfg(QStringLiteral("DepositoDefault"));
        if (Deposito) *Deposito = dep;
    }
    if (Cantidad == 0) return;
    lotes::CargaLotesSeries w;
    w.Cantidad = Cantidad;
    w.Articulo = Articulo;
    w.EsConsultaDeSerieLote = true;
    w.EsLote = Lote;
    w.EsSerie = Serie;
    w.EsTalle = Talle;
    w.Deposito = fijo(dep.trimmed(), 4);
    w.Lotes = SeriesLoteAnt;
    w.Series = CantidadANT;
    QString lotesEnGrid, cantidadesEnGrid;
    CuentaLotesEnGrilla(Grilla, Articulo, lotesEnGrid, cantidadesEnGrid);
    w.LotesExistentes = lotesEnGrid;
    w.SeriesExistentes = cantidadesEnGrid;
    if (carga(w)) {
        w.ArticuloDescripcion = Articulo + QStringLiteral(" - ") + Descripcion;
        w.MostrarForm = MostrarForm; // false: accepted unseen, on what the load prepared
        lotes::Muestra(w);
    }
    SeriesLoteNvo = w.Lotes;
    CantidadesNvo = w.Series;
    Cantidad = w.Cantidad;
}

void ClsCmnCptes::CuentaLotesEnGrilla(const GrillaCpte& Grilla, const QString& Articulo, QString& LotesEnGrid,
                                      QString& CantidadesEnGrid) const {
    LotesEnGrid.clear();
    CantidadesEnGrid.clear();
    // Every line of the article counts, the one being edited included; the code must match as
    // typed (apart from case).
    for (int r = 1; r < Grilla.Rows(); ++r) {
        if (Grilla.TextMatrix(r, 0).compare(Articulo, Qt::CaseInsensitive) != 0) continue;
        const QString l = Grilla.TextMatrix(r, 23), c = Grilla.TextMatrix(r, 24);
        LotesEnGrid += LotesEnGrid.isEmpty() ? l : l.mid(1);
        CantidadesEnGrid += CantidadesEnGrid.isEmpty() ? c : c.mid(1);
    }
}

void ClsCmnCptes::PidePosicionLote(const QString& Articulo, const QString& IdUnidad, double Cantidad,
                                   const QString& Deposito, const QString& PosicionAnt, const QString& LoteAnt,
                                   QString& PosicionNVO, QString& LoteNvo, bool Posicion, bool Lote) const {
    if (Cantidad == 0) {
        PosicionNVO.clear();
        LoteNvo.clear();
        return;
    }
    lotes::LotePosicion w;
    w.Cantidad1 = Cantidad;
    w.EsConsultaDePosicionLote = !PosicionAnt.isEmpty() || !LoteAnt.isEmpty();
    w.EsPosicion = Posicion;
    w.EsLote = Lote;
    w.IUNIDAD = IdUnidad;
    w.Articulo = Articulo;
    w.Deposito = Deposito;
    w.PosicionesAnteriores = PosicionAnt;
    w.LotesAnteriores = LoteAnt;
    w.Posiciones = PosicionAnt;
    w.Lotes = LoteAnt;
    w.CargaDatos();
    w.ArticuloDescripcion = Articulo;
    w.MostrarForm = true;
    lotes::Muestra(w);
    PosicionNVO = w.Posiciones.trimmed();
    LoteNvo = w.Lotes.trimmed();
}

} // namespace vouchers
