/*
 * Decides the width and position of list columns from the stored text, the list's real width and
 * its font. Every stored value comes through leeFila, which queries the table on each call and
 * caches nothing. Two dynamic properties on the list carry state between calls: one makes leeFila
 * answer that no row exists, the other holds the main captions. DescartaDisposicionImposible sets
 * both, so it has to run before AplicaAnchoColumna for its verdict to count. Widths applied to a
 * hidden list are also noted in a child object, which fits them after the list is shown.
 */
#include "data/ColumnasLista.h"
#include "base/Operacion.h"
#include "data/Registro.h"
#include "base/Runtime.h"
#include "data/ConfigForm.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ModGlobal {

namespace {

enum class Propiedad { Ancho, Posicion };

// What the look-up found: the list control of the name given, and the stored value when a row was.
struct Leido {
    // Null when no control has the name; never null when hayFila is true, which leeColumna relies
    // on to measure the list.
    QWidget* control = nullptr;
    bool hayFila = false;
    QString valor;
};

// The dynamic property of a list whose stored layout is set aside.
constexpr auto kSinDisposicion = "DisposicionGuardadaIgnorada";
// The dynamic property with the captions of a list's main columns.
constexpr auto kPrincipales = "TitulosColumnasPrincipales";

// Several controls may share the name: each is tried in turn and the first with a stored row wins.
// An exception ends the search with hayFila still false, so callers fall back to their default.
Leido leeFila(QWidget* ventana, const QString& lista, const QString& titulo, Propiedad propiedad) {
    Leido r;
    if (!ventana) return r;
    const auto& util = inhouse::gUtil();
    auto& db = data::gBaseDatos();
    const QString prop = propiedad == Propiedad::Ancho ? QStringLiteral("ColWidth") : QStringLiteral("ColPosition");
    // The save cuts a caption to 50 characters and drops trailing blanks. A caption of 60 is
    // therefore found only if it is cut the same way here.
    auto largo50 = [&](const QString& t) { return base::RTrim(util.AlineaIzquierda(t, 50)); };

    for (QWidget* c : ControlesDe(ventana, lista)) {
        if (!r.control) r.control = c;
        // Returns before any query, and without trying other controls of the same name.
        if (c->property(kSinDisposicion).toBool()) return r;
        try {
            std::shared_ptr<ado::Recordset> rs;
            const QString sql =
                QStringLiteral("SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = ? AND USUARIO = ? "
                               "AND TIPOOBJETO = ? AND NOMBRE=? AND DATAFIELD=? AND PROPIEDAD=? order by id");
            const QVariantList valores{largo50(NombreVentana(ventana)),
                                       largo50(data::sesion().gUsuarioSistema),
                                       largo50(TipoObjeto(c)),
                                       largo50(c->objectName()),
                                       largo50(titulo),
                                       prop};
            if (!db.AbrirRecordset(sql, valores, rs)) continue;
            if (rs->Eof() && rs->Bof()) {
                db.CierraRecordset(rs);
                continue;
            }
            // Only the first row by id is read, so columns that share a caption all get the same
            // value here.
            r.valor = util.ValorCampo(rs->Fields()(QStringLiteral("VALOR")).Value()).trimmed();
            db.CierraRecordset(rs);
            r.control = c;
            r.hayFila = true;
            return r;
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "ancho de columna no calculado:" << e.what();
            return r;
        }
    }
    return r;
}

// Text that does not start with a number gives 0, and halves round to the even side: "1234.5"
// becomes 1234.
long anchoGuardado(const QString& valor) { return long(base::RoundHalfEven(base::Val(valor), 0)); }

// Views without columns, such as a QListView, give null, and so does a null widget; callers must
// check.
QHeaderView* cabecera(const QWidget* w) {
    if (auto* t = qobject_cast<const QTreeView*>(w)) return t->header();
    if (auto* t = qobject_cast<const QTableView*>(w)) return t->horizontalHeader();
    return nullptr;
}

// Saved widths of a list not shown yet: a list gets its real width from its window's layout only
// when it is shown, so the comparison with the list's width waits for that.
class AnchosPorAjustar : public QObject {
public:
    // The helper is a child of the list, found by its object name and destroyed with it. With
    // crear false, a list that has nothing noted gives null.
    static AnchosPorAjustar* De(QAbstractItemView* lista, bool crear) {
        auto* a = static_cast<AnchosPorAjustar*>(lista->findChild<QObject*>(kNombre(), Qt::FindDirectChildrenOnly));
        if (!a && crear) {
            a = new AnchosPorAjustar(lista);
            a->setObjectName(kNombre());
            lista->installEventFilter(a);
        }
        return a;
    }
    void Anota(int columna, long twips) { m_anchos.insert(columna, twips); }
    void Quita(int columna) { m_anchos.remove(columna); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter answers false so that the list still handles its own show event.
        if (o == parent() && e->type() == QEvent::Show && !m_anchos.isEmpty())
            // after the show, when the layouts have placed the list
            base::Operacion::AlTerminar([this] { ajusta(); }, this);
        return false;
    }

private:
    static QString kNombre() { return QStringLiteral("AnchosPorAjustar"); }
    explicit AnchosPorAjustar(QAbstractItemView* lista) : QObject(lista), m_lista(lista) {}
    void ajusta() {
        // If the list was hidden again before this ran, the notes stay for its next show.
        if (!m_lista->isVisible() || m_anchos.isEmpty()) return;
        QHeaderView* h = cabecera(m_lista);
        const qint64 anchoLista = data::PixelesATwips(m_lista->width());
        for (auto it = m_anchos.cbegin(); it != m_anchos.cend(); ++it) {
            // A width that fits was already applied in full by AplicaAnchoColumna. Only wider ones
            // are cut: 12000 in a list of 9000 becomes 3000.
            if (!h || it.key() >= h->count() || it.value() <= anchoLista) continue;
            // A width changed since (by the operator or a rebuild) is left as it is.
            if (h->sectionSize(it.key()) != data::TwipsAPixeles(double(it.value()))) continue;
            h->resizeSection(it.key(), data::TwipsAPixeles(double(AnchoSegunLista(it.value(), anchoLista))));
        }
        // Once fitted, later shows leave the columns alone until a new width is noted.
        m_anchos.clear();
    }
    QAbstractItemView* m_lista;
    QHash<int, long> m_anchos;
};

long leeColumna(QWidget* ventana, const QString& lista, const QString& titulo, long defecto, Propiedad propiedad) {
    const Leido l = leeFila(ventana, lista, titulo, propiedad);
    if (!l.hayFila) return defecto;
    if (propiedad == Propiedad::Ancho)
        return AnchoSegunLista(anchoGuardado(l.valor), data::PixelesATwips(l.control->width()));
    // Unlike a width, where unreadable text counts as 0, a position that is no number gives the
    // default.
    return base::IsNumeric(l.valor) ? long(base::CLng(l.valor)) : defecto;
}

} // namespace

long LeeAnchoColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long AnchoDefecto) {
    return leeColumna(Ventana, Lista, Titulo, AnchoDefecto, Propiedad::Ancho);
}

long LeePosicionColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long PosicionDefecto) {
    return leeColumna(Ventana, Lista, Titulo, PosicionDefecto, Propiedad::Posicion);
}

// A width equal to the list's is kept. 5000 in a list of 3000 gives 1000, and any too-wide value
// in a list of width 0 gives 10.
long AnchoSegunLista(long Guardado, qint64 AnchoLista) {
    if (Guardado <= AnchoLista) return Guardado;
    const long tercio = long(base::RoundHalfEven(double(AnchoLista) / 3.0, 0));
    return tercio <= 0 ? 10 : tercio;
}

double EscalaFuente(const QWidget* Lista, bool Negrita) {
    if (!Lista) return 1.0;
    constexpr double kDigitoSuite = 90.0; // twips
    QFont fuente = Lista->font();
    if (Negrita) fuente.setBold(true);
    // At 15 twips per pixel a digit 8 pixels wide measures 120 twips, a scale of 1.33. A digit
    // under 90 twips gives 1, so design widths never shrink.
    const double digito = QFontMetricsF(fuente).horizontalAdvance(QLatin1Char('0')) * data::TwipsPorPixel();
    return std::max(1.0, digito / kDigitoSuite);
}

// The answer can differ from what is on screen: without a stored width it is AnchoDefecto before
// widening, and for a hidden list it is the stored width before fitting.
long AplicaAnchoColumna(QWidget* Ventana, QAbstractItemView* Lista, int Columna, const QString& Titulo, long AnchoDefecto,
                        bool Negrita) {
    QHeaderView* h = cabecera(Lista);
    if (!Lista || !h || Columna < 0 || Columna >= h->count()) return AnchoDefecto;
    const Leido l = leeFila(Ventana, Lista->objectName(), Titulo, Propiedad::Ancho);
    if (!l.hayFila) {
        // A width noted by an earlier call no longer governs this column, so it must not be fitted
        // on the next show.
        if (AnchosPorAjustar* a = AnchosPorAjustar::De(Lista, false)) a->Quita(Columna);
        if (AnchoDefecto > 0) {
            // With a scale of 1.33, a design width of 1500 twips (100 pixels at 15 twips each)
            // becomes 133 pixels.
            int px = int(std::lround(data::TwipsAPixeles(double(AnchoDefecto)) * EscalaFuente(Lista, Negrita)));
            // The first column of a list with check boxes also holds the box and the row's icon.
            if (Columna == 0 && Lista->property("Checkboxes").toBool())
                px += Lista->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Lista) +
                      Lista->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Lista);
            h->resizeSection(Columna, std::max(1, px));
        }
        return AnchoDefecto;
    }
    long ancho = anchoGuardado(l.valor);
    if (Lista->isVisible()) {
        if (AnchosPorAjustar* a = AnchosPorAjustar::De(Lista, false)) a->Quita(Columna);
        ancho = AnchoSegunLista(ancho, data::PixelesATwips(Lista->width()));
    } else {
        // A hidden list has no real width yet. The column takes the full stored width now, and
        // ajusta recognises it later by that same size.
        AnchosPorAjustar::De(Lista, true)->Anota(Columna, ancho);
    }
    if (ancho > 0) h->resizeSection(Columna, std::max(1, data::TwipsAPixeles(double(ancho))));
    return ancho;
}

bool AnchosPosibles(const QMap<int, long>& Anchos, const QList<int>& Principales) {
    // A main column with no stored width passes; only a stored 0 or less condemns the layout.
    for (int c : Principales)
        if (Anchos.contains(c) && Anchos.value(c) <= 0) return false;
    constexpr long kAngosto = 600; // twips, some 40 pixels
    if (Anchos.size() < 4) return true;
    QMap<long, int> cuantos;
    for (long a : Anchos) ++cuantos[a];
    // Of five columns at 300, 300, 300, 300 and 2000, four share a narrow width and 4 >= 5 - 1, so
    // the layout is refused. With three at 300 it passes. A shared width of exactly 600 is not
    // narrow.
    for (auto it = cuantos.cbegin(); it != cuantos.cend(); ++it)
        if (it.key() < kAngosto && it.value() >= Anchos.size() - 1) return false;
    return true;
}

bool DescartaDisposicionImposible(QWidget* Ventana, QAbstractItemView* Lista, const QStringList& Titulos,
                                  const QList<int>& Principales) {
    if (!Ventana || !Lista) return false;
    // The mark goes first: while it is set leeFila finds no rows, the empty map would pass as
    // possible, and an old verdict could never be judged again.
    IgnoraDisposicionGuardada(Lista, false);
    QStringList principales;
    for (int c : Principales)
        if (c >= 0 && c < Titulos.size()) principales << Titulos.at(c);
    // Stored before the verdict, so the captions are there for the window's restore even when the
    // layout is accepted.
    Lista->setProperty(kPrincipales, principales);
    QMap<int, long> anchos;
    for (int i = 0; i < Titulos.size(); ++i) {
        if (Titulos.at(i).trimmed().isEmpty()) continue;
        const Leido l = leeFila(Ventana, Lista->objectName(), Titulos.at(i), Propiedad::Ancho);
        // Columns without a row stay out of the map; entered as 0 they would condemn a layout that
        // merely lacks a main column.
        if (l.hayFila) anchos.insert(i, anchoGuardado(l.valor));
    }
    if (AnchosPosibles(anchos, Principales)) return false;
    qCWarning(data::lcData) << "disposición de columnas guardada descartada:" << Lista->objectName();
    IgnoraDisposicionGuardada(Lista, true);
    return true;
}

void IgnoraDisposicionGuardada(QAbstractItemView* Lista, bool Ignorar) {
    // Setting an invalid QVariant removes the dynamic property, which then reads as false.
    if (Lista) Lista->setProperty(kSinDisposicion, Ignorar ? QVariant(true) : QVariant());
}

QStringList TitulosPrincipales(const QWidget* Lista) {
    return Lista ? Lista->property(kPrincipales).toStringList() : QStringList();
}

} // namespace ModGlobal
