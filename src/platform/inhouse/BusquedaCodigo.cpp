/*
 * Runs a drop-down code search: typing, or a call to Busqueda, reaches buscaTexto, which empties
 * the list and has lee build a SELECT from the registered column names and append the rows.
 * MasFilas raises the row limit and calls lee again for the same text, so the text and limit held
 * in the control carry a search from one read to the next. The rows come through an open
 * connection or, without one, the installed reader. A choice by key or double click ends in
 * EligeFila. Tabla has to name a registered table before a search, or nothing is read.
 */
#include "platform/inhouse/BusquedaCodigo.h"

#include "base/Reentrada.h"
#include "platform/ado/Like.h"
#include "platform/inhouse/Registro.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QApplication>
#include "base/Twips.h"
#include <QHeaderView>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace inhouse {

namespace {
// Both the first limit and the step MasFilas adds to it: reads ask for 50 rows, then 100, then
// 150.
constexpr int kFilasMaximas = 50;

struct Columnas {
    QString tabla;
    QString clave;
    QString descripcion;
};

// One map for all controls, filled on the first call. Its keys are trimmed, upper-case table
// names, so each lookup has to trim and upper-case its name the same way; the entry itself keeps
// the name as registered.
QHash<QString, Columnas>& busquedas() {
    static QHash<QString, Columnas> mapa = [] {
        QHash<QString, Columnas> m;
        auto agrega = [&m](const char* t, const char* c, const char* d) {
            m.insert(QString::fromLatin1(t).toUpper(),
                     Columnas{QString::fromLatin1(t), QString::fromLatin1(c), QString::fromLatin1(d)});
        };
        agrega("TA_ESTADOS", "Codigo", "Descripcion");
        agrega("TA_CONDIVA", "Codigo", "Descripcion");
        agrega("TA_TIPODOCUMENTO", "Codigo", "Descripcion");
        agrega("VT_CLIENTES", "CODIGO", "RAZON_SOCIAL");
        agrega("VT_PROVEEDORES", "CODIGO", "RAZON_SOCIAL");
        agrega("MA_CUENTAS", "CODIGO", "DESCRIPCION");
        agrega("V_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION");
        agrega("V_TA_TECNICOS", "IDTECNICO", "NOMBRE");
        agrega("V_TA_VENDEDORES", "IDVENDEDOR", "NOMBRE");
        agrega("V_TA_TAREAS", "IdTarea", "Descripcion");
        agrega("V_TA_DEPOSITO", "IdDeposito", "Descripcion");
        agrega("V_TA_UNIDADNEGOCIO", "Codigo", "Descripcion");
        agrega("V_TA_CPTE", "Codigo", "Descripcion");
        return m;
    }();
    return mapa;
}

// Empty until setLector runs, and an empty function tests false: that is how conexion and lee tell
// whether a reader is installed.
BusquedaCodigo::Lector& lectorInstalado() {
    static BusquedaCodigo::Lector f;
    return f;
}

// A table or column name of the list: letters, digits and "_" only.
bool nombreValido(const QString& s) {
    // Names are pasted into the statement because an identifier cannot be bound as a parameter.
    // Anything with a dot, blank or bracket is refused, so "dbo.TA_ESTADOS" would find nothing.
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

} // namespace

BusquedaCodigo::BusquedaCodigo(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("BusquedaCodigo"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    m_TxtBuscar = new QLineEdit(this);
    m_TxtBuscar->setObjectName(QStringLiteral("TxtBuscar"));
    m_LstCodigos = new QTableView(this);
    m_LstCodigos->setObjectName(QStringLiteral("LstCodigos"));
    m_modelo = new QStandardItemModel(0, 2, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    m_LstCodigos->setModel(m_modelo);
    m_LstCodigos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_LstCodigos->setSelectionMode(QAbstractItemView::SingleSelection);
    m_LstCodigos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_LstCodigos->verticalHeader()->setVisible(false);
    m_LstCodigos->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_TxtBuscar);
    layout->addWidget(m_LstCodigos, 1);
    // With the filter on both children, eventFilter sees Enter, Tab, Esc and the arrows before the
    // text box or the table acts on them.
    m_TxtBuscar->installEventFilter(this);
    m_LstCodigos->installEventFilter(this);
    connect(m_TxtBuscar, &QLineEdit::textEdited, this, [this](const QString& t) { buscaTexto(t); });
    connect(m_LstCodigos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { EligeFila(i.row()); });
    // A list short enough to need no scrolling has maximum 0; the test for v > 0 keeps it from
    // counting as scrolled to its end.
    connect(m_LstCodigos->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v > 0 && v == m_LstCodigos->verticalScrollBar()->maximum()) MasFilas();
    });
    // The signal covers the whole application. The new widget is null when the focus goes to
    // another program, and then the list stays open; focus moving between the box and the list is
    // ignored too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
        if (isVisible() && ahora && ahora != this && !isAncestorOf(ahora)) emit PerdioFoco();
    });
    hide();
}

BusquedaCodigo::~BusquedaCodigo() = default;

void BusquedaCodigo::setLector(Lector lector) { lectorInstalado() = std::move(lector); }

// Registering a known table replaces its columns for all controls. The names are not checked here
// but in lee, at each search.
void BusquedaCodigo::RegistraBusqueda(const QString& tabla, const QString& clave, const QString& descripcion) {
    busquedas().insert(tabla.trimmed().toUpper(), Columnas{tabla.trimmed(), clave.trimmed(), descripcion.trimmed()});
}

void BusquedaCodigo::setConnectionString(const QString& cadena) { m_cadena = cadena; }

bool BusquedaCodigo::BusquedaDisponible(const QString& tabla) const {
    return busquedas().contains(tabla.trimmed().toUpper());
}

// Order of choice: the connection set from outside while it is open, then none at all if a reader
// is installed (lee uses the reader), then the control's own connection. The own one is opened
// again when the string has changed or the connection is no longer open.
std::shared_ptr<ado::Connection> BusquedaCodigo::conexion() {
    if (m_conexion && m_conexion->State() == ado::adStateOpen) return m_conexion;
    if (lectorInstalado()) return nullptr;
    if (m_cadena.trimmed().isEmpty()) return nullptr;
    if (!m_propia || m_cadenaPropia != m_cadena || m_propia->State() != ado::adStateOpen) {
        m_propia = std::make_shared<ado::Connection>();
        m_cadenaPropia = m_cadena;
        try {
            m_propia->Open(m_cadena);
        } catch (const base::VbError& e) {
            qCWarning(lcInhouse) << "no se pudo abrir la conexión propia:" << e.Number() << OcultaClaves(e.Description());
            // Dropping the failed connection makes this call answer null, so lee reads nothing,
            // and makes the next search try to open it again.
            m_propia.reset();
        }
    }
    return m_propia;
}

void BusquedaCodigo::Busqueda() {
    m_codigoAnt = Buscar;
    // While this flag is set buscaTexto returns at once, so filling the box cannot start a search;
    // the one search is the call below.
    m_cargando = true;
    m_TxtBuscar->setText(Buscar);
    m_cargando = false;
    buscaTexto(Buscar);
}

void BusquedaCodigo::buscaTexto(const QString& texto) {
    if (m_cargando) return;
    // Reading the rows yields to the event loop: a key typed meanwhile does not start a second
    // search into the list being filled.
    base::Reentrada guarda(m_buscando);
    if (!guarda) return;
    // lee appends from the current row count onwards, so the rows of the previous text must go
    // first.
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_texto = texto;
    m_limite = kFilasMaximas;
    lee();
    if (m_modelo->rowCount() > 0) m_LstCodigos->selectRow(0);
}

// The list shows the first rows in the database's order; reaching its end reads the next ones.
void BusquedaCodigo::MasFilas() {
    // The same flag as in buscaTexto: a scroll or key handled during a read cannot start another
    // read into the same list.
    base::Reentrada guarda(m_buscando);
    if (!guarda) return;
    if (m_modelo->rowCount() < m_limite) return; // the last read found them all
    m_limite += kFilasMaximas;
    lee();
}

// Each read starts again from the first row with a larger TOP, and only the rows beyond those
// already listed are added.
void BusquedaCodigo::lee() {
    const QString texto = m_texto;
    const auto it = busquedas().constFind(Tabla.trimmed().toUpper());
    if (it == busquedas().constEnd()) return;
    const Columnas& c = it.value();
    if (!nombreValido(c.tabla) || !nombreValido(c.clave) || !nombreValido(c.descripcion)) return;
    auto cn = conexion();
    if (!cn && !lectorInstalado()) return;
    const QString t = texto.trimmed();
    // The limit fills %1 first; the second call then fills %2 to %4 in one pass, so the names are
    // never searched for markers.
    QString sql = QStringLiteral("SELECT TOP %1 %2 AS CODIGO, %3 AS DESCRIPCION FROM %4 with(nolock) ")
                      .arg(m_limite)
                      .arg(c.clave, c.descripcion, c.tabla);
    QVariantList params;
    if (!t.isEmpty()) {
        // Typing 12 binds "12%" for the code and "%12%" for the description. The left trim lets
        // codes padded with leading blanks match by their first visible character.
        sql += QStringLiteral("WHERE LTRIM(%1) LIKE ? ESCAPE '\\' OR %2 LIKE ? ESCAPE '\\' ").arg(c.clave, c.descripcion);
        params << ado::EscapaComodines(t) + QLatin1Char('%')
               << QLatin1Char('%') + ado::EscapaComodines(t) + QLatin1Char('%');
    }
    // The code typed whole comes first, so that it is the code taken: "1" is code 1, not the first
    // description holding a "1". The code after the description keeps rows of equal descriptions
    // in one order from read to read.
    if (!t.isEmpty()) {
        // This third placeholder stands after the two of the WHERE, so its value must be added
        // last: values are bound by position.
        sql += QStringLiteral("ORDER BY CASE WHEN LTRIM(RTRIM(%1)) LIKE ? ESCAPE '\\' THEN 0 ELSE 1 END, ").arg(c.clave);
        params << ado::EscapaComodines(t);
    } else {
        sql += QStringLiteral("ORDER BY ");
    }
    sql += QStringLiteral("%1, %2").arg(c.descripcion, c.clave);
    try {
        std::shared_ptr<ado::Recordset> filas;
        if (cn) {
            filas = std::make_shared<ado::Recordset>();
            filas->Open(sql, params, cn, ado::adOpenStatic, ado::adLockReadOnly);
        } else {
            filas = lectorInstalado()(sql, params);
        }
        const ado::Recordset& rs = *filas;
        const long n = rs.data().rowCount();
        // With 50 rows listed and 80 read, rows 50 to 79 are added. This relies on the fixed order
        // of the statement, as rows are matched by position alone.
        for (long r = m_modelo->rowCount(); r < n; ++r) {
            QList<QStandardItem*> fila;
            fila << new QStandardItem(gUtil().ValorCampo(rs.value(r, 0)).trimmed())
                 << new QStandardItem(gUtil().ValorCampo(rs.value(r, 1)).trimmed());
            m_modelo->appendRow(fila);
        }
    } catch (const base::VbError& e) {
        // The list stays as it was and the field keeps what the operator typed.
        qCWarning(lcInhouse) << "búsqueda en" << c.tabla << "sin resultado:" << e.Number() << e.Description();
    }
}

QString BusquedaCodigo::TextoBusqueda() const { return m_TxtBuscar->text(); }

int BusquedaCodigo::CantidadFilas() const { return m_modelo->rowCount(); }

// A row outside the list is ignored, so Enter on an empty list chooses nothing. The code is stored
// before the signal because listeners read it through Codigo.
void BusquedaCodigo::EligeFila(int fila) {
    if (fila < 0 || fila >= m_modelo->rowCount()) return;
    m_codigo = m_modelo->item(fila, 0)->text();
    emit CodigoElegido();
}

void BusquedaCodigo::Move(int leftTwips, int topTwips) {
    move(base::TwipsAPixeles(leftTwips), base::TwipsAPixeles(topTwips));
}
int BusquedaCodigo::Width() const { return int(base::PixelesATwips(width())); }
void BusquedaCodigo::setWidth(int twips) { resize(base::TwipsAPixeles(twips), height()); }
int BusquedaCodigo::Height() const { return int(base::PixelesATwips(height())); }
void BusquedaCodigo::setHeight(int twips) { resize(width(), base::TwipsAPixeles(twips)); }
void BusquedaCodigo::SetFocus() {
    raise();
    m_TxtBuscar->setFocus();
}

bool BusquedaCodigo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Tab leaves the field as Enter does: with the code the list shows first.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const QModelIndex i = m_LstCodigos->currentIndex();
            // Without a current row the first one is taken. Answering true stops the key here, so
            // Tab does not also move the focus.
            EligeFila(i.isValid() ? i.row() : 0);
            return true;
        }
        case Qt::Key_Escape: emit PerdioFoco(); return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // The arrows move the selection while the focus stays in the text box. In the list
            // itself they are left to the table.
            if (watched == m_TxtBuscar) {
                const int actual = m_LstCodigos->currentIndex().isValid() ? m_LstCodigos->currentIndex().row() : 0;
                // The next rows are read before the target is worked out: on row 49 of 50, Down
                // can load more and land on row 50, where otherwise it would stay on 49.
                if (k->key() == Qt::Key_Down && actual + 1 >= m_modelo->rowCount()) MasFilas();
                // The inner qMax keeps the upper bound at 0 for an empty list, since qBound needs
                // a range that is not reversed.
                const int fila = qBound(0, actual + (k->key() == Qt::Key_Down ? 1 : -1), qMax(0, m_modelo->rowCount() - 1));
                if (m_modelo->rowCount() > 0) m_LstCodigos->selectRow(fila);
                return true;
            }
            break;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace inhouse
