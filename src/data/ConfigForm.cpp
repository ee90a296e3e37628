#include "data/ConfigForm.h"
#include "data/ColumnasLista.h"
#include "data/Registro.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModScript.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace ModGlobal {

namespace {

constexpr int kLargoFormulario = 100;
constexpr int kLargoClave = 50;
// The dynamic property that tells whether a list has been shown since its widths were set: false
// while it has not (its widths are then not its user's layout to store).
constexpr auto kMostrada = "ConfigAnchosMostrados";

// Watches a list until it is first shown.
class VigiaMostrada : public QObject {
public:
    explicit VigiaMostrada(QWidget* lista) : QObject(lista) { lista->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o == parent()) {
            o->setProperty(kMostrada, true);
            o->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// The list's widths were just set (restored or put back): they count as its user's layout once
// the list is shown.
void vigilaAnchos(QWidget* lista) {
    if (lista->isVisible()) {
        lista->setProperty(kMostrada, true);
        return;
    }
    if (lista->property(kMostrada).isValid() && !lista->property(kMostrada).toBool()) return; // watched already
    lista->setProperty(kMostrada, false);
    new VigiaMostrada(lista);
}

// A list whose widths were set while hidden and that has not been shown since.
bool sinMostrar(const QWidget* lista) {
    const QVariant m = lista->property(kMostrada);
    return m.isValid() && !m.toBool() && !lista->isVisible();
}

bool esGrillaPaginada(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()).compare(QLatin1String("QzDbGrid"), Qt::CaseInsensitive) == 0;
}

// The paged grid user control keeps its own column set: it has no rows of this table.
bool esGrillaDeUsuario(const QWidget* w) {
    const QString clase = QString::fromLatin1(w->metaObject()->className());
    return clase.startsWith(QLatin1String("QzDbGrid"), Qt::CaseInsensitive) && !esGrillaPaginada(w);
}

// Widgets Qt builds inside a control are parts of it, not controls of the window.
bool esCompuesto(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || esGrillaPaginada(w) || esGrillaDeUsuario(w);
}

QHeaderView* cabecera(const QWidget* w) {
    if (auto* t = qobject_cast<const QTreeView*>(w)) return t->header();
    if (auto* t = qobject_cast<const QTableView*>(w)) return t->horizontalHeader();
    return nullptr;
}

QString titulo(const QAbstractItemView* v, int columna) {
    return v->model() ? v->model()->headerData(columna, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// A key text as the table keeps it: cut to its column's length. Look-ups compare it the way the
// server does, without regard to case or trailing blanks.
QString recorta(const QString& texto, int largo) { return base::RTrim(inhouse::gUtil().AlineaIzquierda(texto, largo)); }

QString numero(qint64 n) { return QString::number(n); }
QString logico(bool b) { return base::CStr(QVariant(b)); }

struct Fila {
    QString tipo, nombre, datafield, propiedad, valor;
};

QString indiceODato(const QWidget* c, const QString& dato) {
    if (inhouse::gUtil().EsMatrizDeControles(c)) return base::CStr(c->property("index"));
    return dato;
}

QString datoDe(const QWidget* c) { return c->property("DataField").toString(); }

bool conCasillas(const QWidget* c) { return c->property("Checkboxes").toBool(); }

// The rows of one control, in the table's order.
QList<Fila> filasDe(QWidget* c, ClaseControl clase, bool listas) {
    QList<Fila> filas;
    const QString tipo = TipoObjeto(c);
    const QString nombre = c->objectName();
    auto agrega = [&](const QString& dato, const QString& prop, const QString& valor) {
        filas.append(Fila{tipo, nombre, dato, prop, valor});
    };
    switch (clase) {
    case ClaseControl::TextBox: {
        const QString dato = datoDe(c);
        // The key of the record on screen is not a setting to bring back.
        if (nombre.compare(QLatin1String("Txtfields"), Qt::CaseInsensitive) == 0 &&
            inhouse::gUtil().EsMatrizDeControles(c) && c->property("index").toInt() == 0 &&
            (inhouse::gUtil().EnLista(dato, QStringList{QStringLiteral("Codigo"), QStringLiteral("Cuenta")}) ||
             inhouse::gUtil().EnLista(dato.left(2), QStringList{QStringLiteral("ID")})))
            break;
        const QString texto = qobject_cast<QLineEdit*>(c) ? qobject_cast<QLineEdit*>(c)->text()
                                                          : qobject_cast<QPlainTextEdit*>(c)->toPlainText();
        agrega(dato, QStringLiteral("Text"), texto);
        break;
    }
    case ClaseControl::CheckBox: {
        const auto estado = qobject_cast<QCheckBox*>(c)->checkState();
        agrega(indiceODato(c, datoDe(c)), QStringLiteral("Value"),
               numero(estado == Qt::Checked            ? 1
                      : estado == Qt::PartiallyChecked ? 2
                                                       : 0));
        break;
    }
    case ClaseControl::OptionButton:
        agrega(indiceODato(c, nombre), QStringLiteral("Value"), logico(qobject_cast<QRadioButton*>(c)->isChecked()));
        break;
    case ClaseControl::ComboBox:
        agrega(datoDe(c), QStringLiteral("ListIndex"), numero(qobject_cast<QComboBox*>(c)->currentIndex()));
        break;
    case ClaseControl::ListBox: {
        if (!listas) break;
        auto* v = qobject_cast<QListView*>(c);
        const QAbstractItemModel* m = v->model();
        if (!m) break;
        for (int i = 0; i < m->rowCount(v->rootIndex()); ++i) {
            const QModelIndex ix = m->index(i, v->modelColumn(), v->rootIndex());
            agrega(datoDe(c), QStringLiteral("List"), m->data(ix, Qt::DisplayRole).toString());
            agrega(datoDe(c), QStringLiteral("Selected"),
                   logico(v->selectionModel() && v->selectionModel()->isSelected(ix)));
        }
        break;
    }
    case ClaseControl::ListView: {
        auto* v = qobject_cast<QAbstractItemView*>(c);
        QHeaderView* h = cabecera(c);
        if (!h || h->count() == 0) break;
        for (int i = 0; i < h->count(); ++i)
            agrega(titulo(v, i), QStringLiteral("ColWidth"), numero(data::PixelesATwips(h->sectionSize(i))));
        for (int i = 0; i < h->count(); ++i)
            agrega(titulo(v, i), QStringLiteral("ColPosition"), numero(h->visualIndex(i) + 1));
        break;
    }
    case ClaseControl::QzDbGrid: {
        agrega(QString(), QStringLiteral("PageSize"), base::CStr(c->property("PageSize")));
        agrega(QString(), QStringLiteral("CamposSel"), base::CStr(c->property("CamposSel")));
        auto* grilla = c->findChild<QAbstractItemView*>(QStringLiteral("MsFlexGrid"));
        if (QHeaderView* h = grilla ? cabecera(grilla) : nullptr)
            for (int i = 0; i < h->count(); ++i)
                agrega(QString(), QStringLiteral("ColWidth"), numero(data::PixelesATwips(h->sectionSize(i))));
        break;
    }
    case ClaseControl::Splitter: {
        QStringList tamanos;
        for (int t : qobject_cast<QSplitter*>(c)->sizes()) tamanos << numero(data::PixelesATwips(t));
        agrega(QString(), QStringLiteral("Sizes"), tamanos.join(QLatin1Char(';')));
        break;
    }
    case ClaseControl::Ninguna: break;
    }
    return filas;
}

QString insercion(const QString& formulario, const QString& usuario, const Fila& f) {
    return QStringLiteral(
               "INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) VALUES (") +
           data::LiteralTexto(formulario) + QLatin1Char(',') + data::LiteralTexto(usuario) + QLatin1Char(',') +
           data::LiteralTexto(recorta(f.tipo, kLargoClave)) + QLatin1Char(',') +
           data::LiteralTexto(recorta(f.nombre, kLargoClave)) + QLatin1Char(',') +
           data::LiteralTexto(recorta(f.propiedad, kLargoClave)) + QLatin1Char(',') +
           data::LiteralTexto(recorta(f.datafield, kLargoClave)) + QLatin1Char(',') + data::LiteralTexto(f.valor) +
           QLatin1Char(')');
}

void claveYUsuario(const QWidget* ventana, const QString& sufijo, const QString& deUsuario, QString& formulario,
                   QString& usuario) {
    formulario = recorta(NombreVentana(ventana) + sufijo, kLargoFormulario);
    usuario = sufijo.contains(QLatin1Char('@')) ? QString() : recorta(deUsuario, kLargoClave);
}

// The stored rows of a window key and user, by identity, each with its values in id order.
class Guardado {
public:
    Guardado() = default;
    explicit Guardado(const EstadoControles& e) : m_valores(e.valores) {}
    void agrega(const QString& tipo, const QString& nombre, const QString& dato, const QString& prop,
                const QString& valor) {
        m_valores[clave(tipo, nombre, dato, prop)].append(valor);
    }
    EstadoControles estado() const { return EstadoControles{m_valores}; }
    // Each part as the table keeps it (cut to its length, without trailing blanks), in capitals.
    // A window asks this of every control, so the key is written in one piece.
    static QString clave(const QString& tipo, const QString& nombre, const QString& dato, const QString& prop) {
        QString k;
        k.reserve(4 * kLargoClave + 3);
        const QString* partes[] = {&tipo, &nombre, &dato, &prop};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) k += QChar(1);
            QStringView v = QStringView(*partes[i]).left(kLargoClave);
            while (!v.isEmpty() && v.back() == QLatin1Char(' ')) v.chop(1);
            k += v;
        }
        return std::move(k).toUpper();
    }
    void carga(const QString& formulario, const QString& usuario) {
        auto& db = data::gBaseDatos();
        std::shared_ptr<ado::Recordset> rs;
        QString sql = QStringLiteral("SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = ") +
                      data::LiteralTexto(formulario) + QStringLiteral(" AND USUARIO = ") + data::LiteralTexto(usuario) +
                      QStringLiteral(" order by id");
        if (!db.AbrirRecordset(sql, rs)) return;
        const auto& util = inhouse::gUtil();
        auto& f = rs->Fields();
        while (!rs->Eof()) {
            m_valores[clave(util.ValorCampo(f(QStringLiteral("TIPOOBJETO")).Value()),
                            util.ValorCampo(f(QStringLiteral("NOMBRE")).Value()),
                            util.ValorCampo(f(QStringLiteral("DATAFIELD")).Value()),
                            util.ValorCampo(f(QStringLiteral("PROPIEDAD")).Value()))]
                .append(util.ValorCampo(f(QStringLiteral("VALOR")).Value()));
            rs->MoveNext();
        }
        db.CierraRecordset(rs);
    }
    const QStringList* busca(const QString& tipo, const QString& nombre, const QString& dato, const QString& prop) const {
        auto it = m_valores.constFind(clave(tipo, nombre, dato, prop));
        return it == m_valores.constEnd() || it->isEmpty() ? nullptr : &*it;
    }

private:
    QHash<QString, QStringList> m_valores;
};

[[noreturn]] void valorNoValido() { throw base::VbError(380, QStringLiteral("El valor de la propiedad no es válido")); }

void aplicaAnchos(QHeaderView* h, const QStringList& anchos, bool ultimaEnCero) {
    int ultima = -1;
    for (int i = 0; i < anchos.size() && i < h->count(); ++i) {
        h->resizeSection(i, data::TwipsAPixeles(base::CDbl(anchos[i].trimmed())));
        ultima = i;
    }
    if (ultimaEnCero && ultima >= 0) h->resizeSection(ultima, 0);
}

// `exacto`: the values are a snapshot of the window's own (a combo box's first entry and a grid's
// last column come back as they were), not stored rows.
void restaura(QWidget* c, ClaseControl clase, const Guardado& g, bool exacto = false) {
    const QString tipo = TipoObjeto(c);
    const QString nombre = c->objectName();
    auto primero = [&](const QString& dato, const char* prop) -> const QString* {
        const QStringList* v = g.busca(tipo, nombre, dato, QString::fromLatin1(prop));
        return v ? &v->first() : nullptr;
    };
    switch (clase) {
    case ClaseControl::TextBox:
        if (const QString* v = primero(datoDe(c), "Text")) {
            if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(base::Trim(*v));
            else qobject_cast<QPlainTextEdit*>(c)->setPlainText(base::Trim(*v));
        }
        break;
    case ClaseControl::CheckBox:
        if (const QString* v = primero(indiceODato(c, datoDe(c)), "Value")) {
            const qint32 n = base::CLng(v->trimmed());
            if (n < 0 || n > 2) valorNoValido();
            qobject_cast<QCheckBox*>(c)->setCheckState(n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        }
        break;
    case ClaseControl::OptionButton:
        if (const QString* v = primero(indiceODato(c, nombre), "Value"))
            qobject_cast<QRadioButton*>(c)->setChecked(base::CBool(v->trimmed()));
        break;
    case ClaseControl::ComboBox: {
        // The template chooser always starts from its own first entry.
        if (!exacto && nombre.compare(QLatin1String("CboPlantilla"), Qt::CaseInsensitive) == 0) break;
        if (const QString* v = primero(datoDe(c), "ListIndex")) {
            const qint32 n = base::CLng(v->trimmed());
            auto* cb = qobject_cast<QComboBox*>(c);
            if (n > 0 || (exacto && n >= -1)) {
                if (n >= cb->count()) valorNoValido();
                cb->setCurrentIndex(n);
            }
        }
        break;
    }
    case ClaseControl::ListView: {
        if (conCasillas(c)) break;
        auto* v = qobject_cast<QAbstractItemView*>(c);
        QHeaderView* h = cabecera(c);
        if (!h) break;
        // Each column under its caption, as the save stores it; columns sharing a caption (a list
        // whose captions come with its first load has none yet) take their values in order.
        QHash<QString, int> vistos;
        QMap<int, long> anchos;
        QList<int> principales;
        const QStringList titulosPrincipales = TitulosPrincipales(c);
        for (int i = 0; i < h->count(); ++i) {
            const QString t = titulo(v, i);
            if (titulosPrincipales.contains(t, Qt::CaseInsensitive)) principales << i;
            const QStringList* w = g.busca(tipo, nombre, t, QStringLiteral("ColWidth"));
            const int n = vistos[t.toUpper()]++;
            if (w && n < w->size()) anchos.insert(i, long(base::RoundHalfEven(base::CDbl(w->at(n).trimmed()), 0)));
        }
        if (!exacto && !AnchosPosibles(anchos, principales)) {
            // Every column (but one) at one narrow width, or a main one at 0, is no layout anyone
            // chose: the list keeps its own.
            qCWarning(data::lcData) << "anchos de columna guardados descartados:" << nombre;
            vigilaAnchos(c);
            break;
        }
        for (auto it = anchos.cbegin(); it != anchos.cend(); ++it)
            h->resizeSection(it.key(), data::TwipsAPixeles(double(it.value())));
        vigilaAnchos(c);
        break;
    }
    case ClaseControl::QzDbGrid: {
        if (const QString* v = primero(QString(), "PageSize")) c->setProperty("PageSize", v->trimmed());
        if (const QString* v = primero(QString(), "CamposSel")) c->setProperty("CamposSel", v->trimmed());
        auto* grilla = c->findChild<QAbstractItemView*>(QStringLiteral("MsFlexGrid"));
        QHeaderView* h = grilla ? cabecera(grilla) : nullptr;
        const QStringList* anchos = g.busca(tipo, nombre, QString(), QStringLiteral("ColWidth"));
        if (h && anchos) aplicaAnchos(h, *anchos, !exacto);
        break;
    }
    case ClaseControl::Splitter:
        if (const QString* v = primero(QString(), "Sizes")) {
            QList<int> tamanos;
            for (const QString& t : v->split(QLatin1Char(';'), Qt::SkipEmptyParts))
                tamanos << data::TwipsAPixeles(base::CDbl(t.trimmed()));
            auto* s = qobject_cast<QSplitter*>(c);
            if (tamanos.size() != s->count()) valorNoValido();
            s->setSizes(tamanos);
        }
        break;
    case ClaseControl::ListBox:
    case ClaseControl::Ninguna: break;
    }
}

bool bordeFijo(const QWidget* v) {
    const QVariant estilo = v->property("BorderStyle");
    if (estilo.isValid()) {
        const int e = estilo.toInt();
        return e == 1 || e == 3 || e == 4;
    }
    return v->minimumSize() == v->maximumSize();
}

} // namespace

ClaseControl ClaseDeControl(const QWidget* c) {
    if (!c || esGrillaDeUsuario(c)) return ClaseControl::Ninguna;
    if (esGrillaPaginada(c)) return ClaseControl::QzDbGrid;
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c)) return ClaseControl::TextBox;
    if (qobject_cast<const QCheckBox*>(c)) return ClaseControl::CheckBox;
    if (qobject_cast<const QRadioButton*>(c)) return ClaseControl::OptionButton;
    if (qobject_cast<const QComboBox*>(c)) return ClaseControl::ComboBox;
    if (qobject_cast<const QTreeView*>(c) || qobject_cast<const QTableView*>(c)) return ClaseControl::ListView;
    if (qobject_cast<const QListView*>(c)) return ClaseControl::ListBox;
    if (qobject_cast<const QSplitter*>(c)) return ClaseControl::Splitter;
    return ClaseControl::Ninguna;
}

QString TipoObjeto(const QWidget* c) {
    switch (ClaseDeControl(c)) {
    case ClaseControl::TextBox: return QStringLiteral("TextBox");
    case ClaseControl::CheckBox: return QStringLiteral("CheckBox");
    case ClaseControl::OptionButton: return QStringLiteral("OptionButton");
    case ClaseControl::ComboBox: return QStringLiteral("ComboBox");
    case ClaseControl::ListBox: return QStringLiteral("ListBox");
    case ClaseControl::ListView: return QStringLiteral("ListView");
    case ClaseControl::QzDbGrid: return QStringLiteral("QzDbGrid");
    case ClaseControl::Splitter: return QStringLiteral("Splitter");
    case ClaseControl::Ninguna: break;
    }
    return c ? QString::fromLatin1(c->metaObject()->className()) : QString();
}

QString NombreVentana(const QWidget* v) {
    if (!v) return QString();
    return v->objectName().isEmpty() ? QString::fromLatin1(v->metaObject()->className()) : v->objectName();
}

namespace {
// A named child of the window that is one of its controls (not a piece of a composite control, of
// another window, or a control that opts out).
bool esControlDe(const QWidget* ventana, const QWidget* w) {
    const QString nombre = w->objectName();
    if (nombre.isEmpty() || nombre.startsWith(QLatin1String("qt_"))) return false;
    // A control whose content belongs to a record, not to the user's settings, opts out.
    if (w->property("GuardaConfig").isValid() && !w->property("GuardaConfig").toBool()) return false;
    for (const QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (esCompuesto(p) || p->isWindow()) return false;
    return !w->isWindow();
}
} // namespace

QList<QWidget*> ControlesDe(const QWidget* ventana) {
    QList<QWidget*> controles;
    if (!ventana) return controles;
    for (QWidget* w : ventana->findChildren<QWidget*>())
        if (esControlDe(ventana, w)) controles << w;
    return controles;
}

namespace {
// The widgets below `padre` named `nombre` (in any case), in the order findChildren gives them
// (each one before its own children), without listing every widget of the window first.
void buscaPorNombre(const QObject* padre, const QString& nombre, QList<QWidget*>& hallados) {
    for (QObject* o : padre->children()) {
        if (o->isWidgetType() && o->objectName().compare(nombre, Qt::CaseInsensitive) == 0)
            hallados << static_cast<QWidget*>(o);
        buscaPorNombre(o, nombre, hallados);
    }
}
} // namespace

QList<QWidget*> ControlesDe(const QWidget* ventana, const QString& nombre) {
    QList<QWidget*> controles;
    if (!ventana) return controles;
    // The name first: a list's columns ask for one control many times over a window of hundreds.
    QList<QWidget*> hallados;
    buscaPorNombre(ventana, nombre, hallados);
    for (QWidget* w : hallados)
        if (esControlDe(ventana, w)) controles << w;
    return controles;
}

bool GrabaConfigForm(QWidget* Ventana, const QString& Sufijo, const QString& Nombre, bool IncluirListas) {
    return GrabaConfigFormDe(data::sesion().gUsuarioSistema, Ventana, Sufijo, Nombre, IncluirListas);
}

void LeeConfigForm(QWidget* Ventana, const QString& Sufijo, const QString& Nombre) {
    LeeConfigFormDe(data::sesion().gUsuarioSistema, Ventana, Sufijo, Nombre);
}

EstadoControles TomaEstadoControles(QWidget* Ventana) {
    Guardado g;
    for (QWidget* c : ControlesDe(Ventana)) {
        const ClaseControl clase = ClaseDeControl(c);
        if (clase == ClaseControl::Ninguna || clase == ClaseControl::ListBox) continue;
        // A list not filled yet has no choice to go back to: its choice is the one its filling
        // makes, not "none".
        if (clase == ClaseControl::ComboBox) {
            const auto* cbo = qobject_cast<const QComboBox*>(c);
            if (cbo && cbo->count() == 0) continue;
        }
        try {
            for (const Fila& f : filasDe(c, clase, false)) g.agrega(f.tipo, f.nombre, f.datafield, f.propiedad, f.valor);
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "estado de un control no tomado:" << e.what();
        }
    }
    return g.estado();
}

void AplicaEstadoControles(QWidget* Ventana, const EstadoControles& Estado) {
    const Guardado g(Estado);
    for (QWidget* c : ControlesDe(Ventana)) {
        const ClaseControl clase = ClaseDeControl(c);
        if (clase == ClaseControl::Ninguna || clase == ClaseControl::ListBox) continue;
        try {
            restaura(c, clase, g, true);
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "estado de un control no repuesto:" << e.what();
        }
    }
}

namespace {
// A row as the table keeps it (its key parts cut to their length), in one piece to compare.
QString filaComoGuardada(const QString& tipo, const QString& nombre, const QString& propiedad, const QString& dato,
                         const QString& valor) {
    return recorta(tipo, kLargoClave) + QChar(1) + recorta(nombre, kLargoClave) + QChar(1) +
           recorta(propiedad, kLargoClave) + QChar(1) + recorta(dato, kLargoClave) + QChar(1) + valor;
}

// The rows a save would replace, in the order they were written; false when they could not be read.
bool filasGuardadas(const QString& donde, QStringList& filas) {
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    try {
        if (!db.AbrirRecordset(QStringLiteral("SELECT TIPOOBJETO, NOMBRE, PROPIEDAD, DATAFIELD, VALOR FROM TA_CONFIG_FORM "
                                              "WHERE ") +
                                   donde + QStringLiteral(" ORDER BY ID"),
                               rs))
            return false;
        const auto& util = inhouse::gUtil();
        auto& f = rs->Fields();
        for (; !rs->Eof(); rs->MoveNext())
            filas << filaComoGuardada(util.ValorCampo(f(QStringLiteral("TIPOOBJETO")).Value()),
                                      util.ValorCampo(f(QStringLiteral("NOMBRE")).Value()),
                                      util.ValorCampo(f(QStringLiteral("PROPIEDAD")).Value()),
                                      util.ValorCampo(f(QStringLiteral("DATAFIELD")).Value()),
                                      util.ValorCampo(f(QStringLiteral("VALOR")).Value()));
        db.CierraRecordset(rs);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "no se leyó la configuración guardada de la ventana:" << e.what();
        return false;
    }
    return true;
}
} // namespace

bool GrabaConfigFormDe(const QString& Usuario, QWidget* Ventana, const QString& Sufijo, const QString& Nombre,
                       bool IncluirListas) {
    if (!Ventana) return false;
    QString formulario, usuario;
    claveYUsuario(Ventana, Sufijo, Usuario, formulario, usuario);
    QString donde = QStringLiteral("FORMULARIO = ") + data::LiteralTexto(formulario) + QStringLiteral(" AND USUARIO= ") +
                    data::LiteralTexto(usuario);
    // A name may also be a type name ("ListView" saves every list view): the rows it replaces are
    // removed either way, so no older row is left to be read back in place of the new one.
    if (!Nombre.isEmpty()) {
        const QString n = data::LiteralTexto(recorta(Nombre, kLargoClave));
        donde += QStringLiteral(" and (Nombre = ") + n + QStringLiteral(" OR TIPOOBJETO = ") + n + QStringLiteral(")");
    }
    auto pasa = [&](const QString& nombre, const QString& tipo) {
        return Nombre.isEmpty() || Nombre.compare(nombre, Qt::CaseInsensitive) == 0 ||
               Nombre.compare(tipo, Qt::CaseInsensitive) == 0;
    };
    const QList<QWidget*> controles = ControlesDe(Ventana);
    // A list not shown since its widths were set has not been laid out: its widths are not the
    // user's, and the ones stored for it stay as they are.
    for (QWidget* c : controles)
        if (ClaseDeControl(c) == ClaseControl::ListView && pasa(c->objectName(), TipoObjeto(c)) && sinMostrar(c))
            donde += QStringLiteral(" AND NOT (NOMBRE = ") + data::LiteralTexto(recorta(c->objectName(), kLargoClave)) +
                     QStringLiteral(" AND PROPIEDAD IN ('ColWidth', 'ColPosition'))");

    QList<Fila> filas;
    for (QWidget* c : controles) {
        const ClaseControl clase = ClaseDeControl(c);
        if (clase == ClaseControl::Ninguna || !pasa(c->objectName(), TipoObjeto(c))) continue;
        if (clase == ClaseControl::ListView && sinMostrar(c)) continue;
        try {
            filas << filasDe(c, clase, IncluirListas);
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "propiedad de un control no guardada:" << e.what();
            // A control that cannot report a property is passed over.
        }
    }
    if (Sufijo.isEmpty()) {
        const QString v = NombreVentana(Ventana);
        if (pasa(v, v)) {
            const QPoint p = Ventana->pos();
            const QSize s = Ventana->size();
            const std::pair<const char*, qint64> propias[] = {{"Top", data::PixelesATwips(p.y())},
                                                              {"Left", data::PixelesATwips(p.x())},
                                                              {"Width", data::PixelesATwips(s.width())},
                                                              {"Height", data::PixelesATwips(s.height())}};
            for (const auto& [prop, valor] : propias)
                filas << Fila{v, v, QString(), QString::fromLatin1(prop), numero(valor)};
        }
    }
    // Rows the table holds already, as they are, are not written again: the main window's save
    // (every page's controls, near a thousand rows) runs with each refresh of the order page.
    QStringList guardadas;
    if (filasGuardadas(donde, guardadas) && guardadas.size() == filas.size()) {
        bool iguales = true;
        for (qsizetype i = 0; i < filas.size() && iguales; ++i) {
            const Fila& f = filas[i];
            iguales = guardadas[i] == filaComoGuardada(f.tipo, f.nombre, f.propiedad, f.datafield, f.valor);
        }
        if (iguales) return true;
    }
    QStringList sentencias{QStringLiteral("DELETE FROM TA_CONFIG_FORM WHERE ") + donde};
    for (const Fila& f : filas) sentencias << insercion(formulario, usuario, f);
    bool fallo = false;
    long nativo = 0;
    return GActualizarDatoScript(sentencias, fallo, nativo, false, false, nullptr, nullptr, false) && !fallo;
}

void LeeConfigFormDe(const QString& Usuario, QWidget* Ventana, const QString& Sufijo, const QString& Nombre) {
    if (!Ventana) return;
    QString formulario, usuario;
    claveYUsuario(Ventana, Sufijo, Usuario, formulario, usuario);
    // One read of the window's rows instead of one query per property.
    Guardado guardado;
    try {
        guardado.carga(formulario, usuario);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "no se leyó la configuración guardada de la ventana:" << e.what();
    }

    for (QWidget* c : ControlesDe(Ventana)) {
        const ClaseControl clase = ClaseDeControl(c);
        if (clase == ClaseControl::Ninguna || clase == ClaseControl::ListBox) continue;
        if (!Nombre.isEmpty() && Nombre.compare(c->objectName(), Qt::CaseInsensitive) != 0) continue;
        try {
            restaura(c, clase, guardado);
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "estado de un control no restaurado:" << e.what();
            // This control keeps its state; the others are still restored.
        }
    }

    if (!Sufijo.isEmpty()) return;
    // A maximized or full-screen window keeps its state: the stored place is that of a normal window
    // (a change of user restores the arriving user's controls over a maximized main window).
    if (Ventana->isMaximized() || Ventana->isFullScreen()) return;
    try {
        const QString v = NombreVentana(Ventana);
        auto valor = [&](const char* prop) -> const QString* {
            const QStringList* l = guardado.busca(v, v, QString(), QString::fromLatin1(prop));
            return l ? &l->first() : nullptr;
        };
        qint64 top = data::PixelesATwips(Ventana->pos().y());
        qint64 left = data::PixelesATwips(Ventana->pos().x());
        qint64 width = data::PixelesATwips(Ventana->width());
        qint64 height = data::PixelesATwips(Ventana->height());
        if (const QString* t = valor("Top")) top = qint64(base::CDbl(t->trimmed()));
        if (const QString* t = valor("Left")) left = qint64(base::CDbl(t->trimmed()));
        if (!bordeFijo(Ventana)) {
            if (const QString* t = valor("Width")) width = qint64(base::CDbl(t->trimmed()));
            if (const QString* t = valor("Height")) height = qint64(base::CDbl(t->trimmed()));
        }
        // Kept on the screen and never smaller than 3,500 twips each way.
        const QScreen* pantalla = Ventana->screen();
        const QRect r = pantalla ? pantalla->geometry() : QRect(0, 0, 1024, 768);
        const qint64 anchoPantalla = data::PixelesATwips(r.width());
        const qint64 altoPantalla = data::PixelesATwips(r.height());
        if (left < 0) left = 0;
        if (left > anchoPantalla) left = 0;
        if (top < 0) top = 0;
        if (top > altoPantalla) top = 0;
        if (width > anchoPantalla) width = anchoPantalla;
        if (height > altoPantalla) height = altoPantalla;
        if (width < 3500) width = 3500;
        if (height < 3500) height = 3500;
        Ventana->move(data::TwipsAPixeles(double(left)), data::TwipsAPixeles(double(top)));
        Ventana->resize(data::TwipsAPixeles(double(width)), data::TwipsAPixeles(double(height)));
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "posición de la ventana no restaurada:" << e.what();
    }
}

} // namespace ModGlobal
