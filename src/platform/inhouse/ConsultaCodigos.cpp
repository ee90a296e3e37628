#include "platform/inhouse/ConsultaCodigos.h"
#include "base/Unica.h"
#include "platform/ado/Like.h"
#include "platform/inhouse/Registro.h"

#include "base/Variant.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace inhouse {

namespace {
// A reader on a connection of its own: the statement opened as it stands.
ListaPaginada::Lector lectorDe(std::shared_ptr<ado::Connection> cn) {
    return [cn = std::move(cn)](const QString& sql, const QVariantList& valores) {
        if (!cn || cn->State() != ado::adStateOpen)
            throw base::VbError(3709, QStringLiteral("No hay una conexión abierta con la base de datos para la consulta"),
                                QStringLiteral("ConsultaCodigos"));
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, valores, cn, ado::adOpenStatic, ado::adLockReadOnly);
        return rs;
    };
}

ConsultaCodigos::Selector& selector() {
    static ConsultaCodigos::Selector s;
    return s;
}

ConsultaCodigos::Formateador& formateador() {
    static ConsultaCodigos::Formateador f;
    return f;
}

ConsultaCodigos::Rotulador& rotulador() {
    static ConsultaCodigos::Rotulador r;
    return r;
}

// The table or view a select statement reads first ("SELECT * FROM dbo.VT_CLIENTES WHERE ..." ->
// "VT_CLIENTES"); empty when it reads from a derived table or names none.
QString tablaDeSentencia(const QString& sentencia) {
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s+(\\(?)\\s*([\\[\\]A-Za-z0-9_.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sentencia);
    if (!m.hasMatch() || !m.captured(1).isEmpty()) return QString();
    QString t = m.captured(2);
    t = t.mid(t.lastIndexOf(QLatin1Char('.')) + 1);
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return t;
}

int columna(const ado::Recordset& rs, const QString& nombre) {
    const auto& cols = rs.data().columns;
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[static_cast<size_t>(i)].name.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
} // namespace

// A read-only table model over the rows of a recordset (model/view: no widget per cell), or over
// the rows of a paged list, which it asks for the next page when the view reaches the end and to
// sort when a header is clicked.
class ModeloConsulta : public QAbstractTableModel {
public:
    explicit ModeloConsulta(const ado::Recordset& rs, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rs(&rs) {}
    explicit ModeloConsulta(ListaPaginada& lista, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_lista(&lista) {}
    const ado::Recordset& filas() const { return m_lista ? m_lista->Filas() : *m_rs; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(filas().data().rowCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(filas().data().columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
        return ConsultaCodigos::TextoCelda(filas().data().columns[static_cast<size_t>(index.column())].name,
                                           filas().value(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal) {
            const QString& nombre = filas().data().columns[static_cast<size_t>(section)].name;
            // The caption shows; the column's own name is its tip.
            if (role == Qt::DisplayRole) return ConsultaCodigos::Rotulo(nombre);
            if (role == Qt::ToolTipRole) return nombre;
            return QVariant();
        }
        if (role != Qt::DisplayRole) return QVariant();
        return section + 1;
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_lista && m_lista->HayMas(); }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid() || !m_lista) return;
        const int antes = rowCount();
        m_lista->MasFilas();
        const int despues = rowCount();
        if (despues > antes) {
            beginInsertRows(QModelIndex(), antes, despues - 1);
            endInsertRows();
        }
    }
    // The values of one row, to find it again after the rows were read anew.
    QVariantList registro(int fila) const {
        QVariantList v;
        for (int c = 0; c < columnCount(); ++c) v << filas().value(fila, c);
        return v;
    }
    // A sort reads the rows anew in the database's order: the highlighted record is looked for in
    // the new order (reading on until it is there) and highlighted again, so that Enter still
    // chooses the record the operator sees highlighted.
    void sort(int column, Qt::SortOrder order) override {
        if (!m_lista) return;
        const int antes = m_resaltada ? m_resaltada() : -1;
        const QVariantList seguido = antes >= 0 ? registro(antes) : QVariantList();
        beginResetModel();
        long despues = -1;
        try {
            m_lista->Ordena(column, order);
            if (!seguido.isEmpty()) despues = m_lista->Busca(seguido);
        } catch (const base::VbError&) {
            // the list keeps the rows it had
        }
        endResetModel();
        if (despues >= 0 && m_resalta) m_resalta(static_cast<int>(despues));
    }
    // How the window tells the highlighted row and highlights one.
    void setResaltado(std::function<int()> resaltada, std::function<void(int)> resalta) {
        m_resaltada = std::move(resaltada);
        m_resalta = std::move(resalta);
    }
    void filtra(const QString& texto) {
        beginResetModel();
        m_lista->Filtra(texto);
        endResetModel();
    }

private:
    const ado::Recordset* m_rs = nullptr;
    ListaPaginada* m_lista = nullptr;
    std::function<int()> m_resaltada;
    std::function<void(int)> m_resalta;
};

// ---------------------------------------------------------------------------------------------
namespace {
// The top-level ORDER BY at the end of a select statement: where it starts in the text and its
// terms as the outer statement names them ("[COL] DESC", or a column's position); false when
// there is none or a term is not a plain column (it then stays where it is).
bool ordenFinal(const QString& sql, qsizetype& inicio, QString& terminos) {
    int nivel = 0;
    qsizetype orden = -1;
    bool conTop = false;
    bool primeraPalabra = true;
    QString palabraAnterior;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar cierre = c == u'[' ? u']' : c;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != cierre) continue;
                if (i + 1 < sql.size() && sql[i + 1] == cierre) ++i;
                else break;
            }
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') return false;
        if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') return false;
        if (c == u';') return false;
        if (c == u'(') ++nivel;
        else if (c == u')') --nivel;
        if (!c.isLetter() && c != u'_') continue;
        qsizetype f = i;
        while (f < sql.size() && (sql[f].isLetterOrNumber() || sql[f] == u'_' || sql[f] == u'.' || sql[f] == u'@' ||
                                  sql[f] == u'#' || sql[f] == u'$'))
            ++f;
        const QString palabra = sql.mid(i, f - i).toUpper();
        if (nivel == 0) {
            if (primeraPalabra && palabra != QLatin1String("SELECT")) return false;
            if (palabraAnterior == QLatin1String("SELECT") || palabraAnterior == QLatin1String("DISTINCT"))
                conTop = conTop || palabra == QLatin1String("TOP");
            if (palabraAnterior == QLatin1String("ORDER") && palabra == QLatin1String("BY")) orden = i;
            primeraPalabra = false;
            palabraAnterior = palabra;
        }
        i = f - 1;
    }
    // A TOP decides which rows the order picks: the order stays inside with it.
    if (orden < 0 || conTop) return false;
    QStringList salida;
    for (QString t : sql.mid(orden + 2).split(u',')) {
        t = t.trimmed();
        QString sentido;
        for (const char* s : {" DESC", " ASC"}) {
            if (t.endsWith(QLatin1String(s), Qt::CaseInsensitive)) {
                sentido = QLatin1String(s).toString().toUpper();
                t.chop(sentido.size());
                t = t.trimmed();
            }
        }
        bool numero = false;
        t.toInt(&numero);
        if (!numero) {
            // alias.column, [column] -> [column]
            t = t.mid(t.lastIndexOf(u'.') + 1);
            if (t.startsWith(u'[') && t.endsWith(u']')) t = t.mid(1, t.size() - 2);
            if (t.isEmpty()) return false;
            for (QChar c : t)
                if (!c.isLetterOrNumber() && c != u'_' && c != u' ') return false;
            t = QLatin1Char('[') + t + QLatin1Char(']');
        }
        salida << t + sentido;
    }
    // the start of the word ORDER before BY
    qsizetype o = orden - 1;
    while (o > 0 && sql[o].isSpace()) --o;
    inicio = o - 4;
    terminos = salida.join(QStringLiteral(", "));
    return inicio > 0;
}
} // namespace

ListaPaginada::ListaPaginada(Lector lector, QString sentencia, QVariantList parametros)
    : m_lector(std::move(lector)), m_sentencia(std::move(sentencia)), m_parametros(std::move(parametros)),
      m_filas(std::make_shared<ado::Recordset>()) {
    qsizetype inicio = -1;
    m_interna = m_sentencia;
    if (ordenFinal(m_sentencia, inicio, m_ordenPropio)) m_interna = m_sentencia.left(inicio).trimmed();
}

ListaPaginada::ListaPaginada(std::shared_ptr<ado::Connection> conexion, QString sentencia, QVariantList parametros)
    : ListaPaginada(lectorDe(std::move(conexion)), std::move(sentencia), std::move(parametros)) {}

namespace {
QString corchetes(const QString& nombre) {
    QString n = nombre;
    n.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

bool esTexto(int tipo) {
    switch (tipo) {
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar:
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adBSTR: return true;
    default: return false;
    }
}
} // namespace

// "FROM (<statement>) AS Q [WHERE <filter>]", with the values of its marks added to `params`.
QString ListaPaginada::desde(QVariantList& params) const {
    QString sql = QStringLiteral("FROM (") + m_interna + QStringLiteral(") AS Q");
    if (!m_filtro.isEmpty()) {
        QStringList condiciones;
        const QString patron = QLatin1Char('%') + ado::EscapaComodines(m_filtro) + QLatin1Char('%');
        for (int c = 0; c < m_columnas.size(); ++c) {
            if (!m_esTexto[size_t(c)]) continue;
            condiciones << corchetes(m_columnas[c]) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            params << patron;
        }
        sql += condiciones.isEmpty()
                   ? QStringLiteral(" WHERE 1 = 0")
                   : QStringLiteral(" WHERE (") + condiciones.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return sql;
}

void ListaPaginada::lee(long cantidad) {
    QVariantList params = m_parametros;
    QString sql = QStringLiteral("SELECT TOP %1 * ").arg(cantidad) + desde(params);
    QStringList orden;
    if (m_columna >= 0 && m_columna < m_columnas.size())
        orden << corchetes(m_columnas[m_columna]) +
                     (m_orden == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    // the statement's own order, after the chosen column among equal values; with none, the first
    // column: a server is free to answer a TOP without an order in any order, and the pages read
    // one after the other would then repeat or skip rows
    orden << (m_ordenPropio.isEmpty() ? QStringLiteral("1") : m_ordenPropio);
    sql += QStringLiteral(" ORDER BY ") + orden.join(QStringLiteral(", "));
    m_filas = m_lector(sql, params);
}

void ListaPaginada::Abre() {
    m_filtro.clear();
    m_columna = -1;
    m_paginada = true;
    try {
        lee(kPagina);
        m_columnas.clear();
        m_esTexto.clear();
        for (const auto& c : m_filas->data().columns) {
            m_columnas << c.name;
            m_esTexto.push_back(esTexto(c.type));
        }
        QVariantList params = m_parametros;
        auto cuenta = m_lector(QStringLiteral("SELECT COUNT(*) ") + desde(params), params);
        m_total = cuenta->RecordCount() > 0 ? long(cuenta->value(0).toLongLong()) : 0;
        return;
    } catch (const base::VbError& e) {
        // Read whole below; a statement that is wrong raises its own error there.
        qCDebug(lcInhouse) << "consulta leída entera:" << e.Number() << e.Description();
    }
    m_paginada = false;
    m_filas = m_lector(m_sentencia, m_parametros);
    m_total = m_filas->data().rowCount();
}

void ListaPaginada::Filtra(const QString& texto) {
    if (!m_paginada) return;
    m_filtro = texto.trimmed();
    lee(kPagina);
    QVariantList params = m_parametros;
    auto cuenta = m_lector(QStringLiteral("SELECT COUNT(*) ") + desde(params), params);
    m_total = cuenta->RecordCount() > 0 ? long(cuenta->value(0).toLongLong()) : 0;
}

void ListaPaginada::Ordena(int columna, Qt::SortOrder orden) {
    if (!m_paginada || (columna == m_columna && (columna < 0 || orden == m_orden))) return;
    m_columna = columna;
    m_orden = orden;
    lee(std::max<long>(kPagina, m_filas->data().rowCount()));
}

bool ListaPaginada::HayMas() const { return m_paginada && m_filas->data().rowCount() < m_total; }

void ListaPaginada::MasFilas() {
    if (HayMas()) lee(m_filas->data().rowCount() + kPagina);
}

long ListaPaginada::Busca(const QVariantList& registro) {
    auto en = [&](long desde) -> long {
        const auto& d = m_filas->data();
        for (long r = desde; r < d.rowCount(); ++r) {
            bool igual = static_cast<int>(d.columns.size()) == registro.size();
            for (int c = 0; igual && c < registro.size(); ++c) igual = m_filas->value(r, c) == registro[c];
            if (igual) return r;
        }
        return -1;
    };
    long desde = 0;
    long r = en(desde);
    // Pages grow twice as large each time, so a record far down is reached in a few reads.
    while (r < 0 && HayMas()) {
        desde = m_filas->data().rowCount();
        lee(std::min<long>(m_total, std::max<long>(desde * 2, desde + kPagina)));
        if (m_filas->data().rowCount() <= desde) break;
        r = en(desde);
    }
    return r;
}

ConsultaCodigos& gConsultaCodigos() { return base::Unica<ConsultaCodigos>::Obtener(); }

void ConsultaCodigos::setSelector(Selector s) { selector() = std::move(s); }

void ConsultaCodigos::setRotulador(Rotulador r) { rotulador() = std::move(r); }

QString ConsultaCodigos::Rotulo(const QString& nombre) { return rotulador() ? rotulador()(nombre) : nombre; }

void ConsultaCodigos::setFormateador(Formateador f) { formateador() = std::move(f); }

QString ConsultaCodigos::TextoCelda(const QString& columna, const QVariant& valor) {
    if (formateador())
        if (const std::optional<QString> t = formateador()(columna, valor)) return *t;
    return gUtil().ValorCampo(valor).trimmed();
}

ConsultaCodigos::Lector ConsultaCodigos::lector() const {
    if (m_conexion) return lectorDe(m_conexion);
    if (m_lector) return m_lector;
    throw base::VbError(3709, QStringLiteral("No hay una conexión abierta con la base de datos para la consulta"),
                        QStringLiteral("ConsultaCodigos"));
}

bool ConsultaCodigos::MuestraConsulta(const QString& consultaOSentencia, const QStringList& camposAdicionales,
                                      const QString&, const QString&, const QString&, const QString& sentencia, int,
                                      const QString&) {
    Pedido p;
    if (!sentencia.trimmed().isEmpty()) {
        p.Sentencia = sentencia;
        p.Consulta = consultaOSentencia;
    } else {
        p.Sentencia = consultaOSentencia;
    }
    for (const QString& c : camposAdicionales)
        if (!CamposAdicionales.contains(c, Qt::CaseInsensitive)) CamposAdicionales << c;
    return MuestraConsulta(p);
}

bool ConsultaCodigos::MuestraConsulta(const Pedido& pedido) {
    // The further columns belong to this showing only.
    const QStringList adicionales = CamposAdicionales;
    CamposAdicionales.clear();
    m_codigo.clear();
    m_seleccionados.clear();

    const Lector lee = lector();
    const QString& sql = pedido.Sentencia;
    // A look-up without a name of its own is titled by the table it reads.
    QString titulo = pedido.Consulta.trimmed();
    if (titulo.isEmpty()) titulo = tablaDeSentencia(sql);
    if (titulo.isEmpty()) titulo = QStringLiteral("Consulta");

    long fila = -1;
    std::shared_ptr<ado::Recordset> todas;
    std::unique_ptr<ListaPaginada> lista;
    const ado::Recordset* rs = nullptr;
    if (selector()) {
        todas = lee(sql, pedido.Parametros);
        rs = todas.get();
        fila = selector()(*todas, Rotulo(titulo));
    } else {
        // the list reads its rows a page at a time
        lista = std::make_unique<ListaPaginada>(lee, sql, pedido.Parametros);
        lista->Abre();
        FrmConsultaCodigos frm(*lista, titulo);
        frm.exec();
        fila = frm.FilaElegida();
        rs = &lista->Filas();
    }
    if (fila < 0 || fila >= rs->data().rowCount()) return false;

    int clave = columna(*rs, CampoClave);
    if (clave < 0) clave = 0;
    m_codigo = gUtil().ValorCampo(rs->value(fila, clave));
    for (const QString& nombre : adicionales) {
        const int c = columna(*rs, nombre);
        if (c >= 0) m_seleccionados << gUtil().ValorCampo(rs->value(fila, c));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
FrmConsultaCodigos::FrmConsultaCodigos(const ado::Recordset& filas, const QString& titulo, QWidget* parent)
    : QDialog(parent) {
    m_modelo = new ModeloConsulta(filas, this);
    construye(titulo);
}

FrmConsultaCodigos::FrmConsultaCodigos(ListaPaginada& lista, const QString& titulo, QWidget* parent) : QDialog(parent) {
    // a statement read whole is filtered and sorted here, as a list of rows in memory
    if (lista.Paginada()) {
        m_lista = &lista;
        m_modelo = new ModeloConsulta(lista, this);
    } else {
        m_modelo = new ModeloConsulta(lista.Filas(), this);
    }
    construye(titulo);
}

void FrmConsultaCodigos::construye(const QString& titulo) {
    setObjectName(QStringLiteral("FrmConsultaCodigos"));
    setWindowTitle(ConsultaCodigos::Rotulo(titulo));
    setModal(true);
    resize(640, 420);

    m_TxtBuscar = new QLineEdit(this);
    m_TxtBuscar->setObjectName(QStringLiteral("TxtBuscar"));
    m_TxtBuscar->setPlaceholderText(QStringLiteral("Buscar..."));
    m_LvwConsulta = new QTableView(this);
    m_LvwConsulta->setObjectName(QStringLiteral("LvwConsulta"));
    m_LblCantidad = new QLabel(this);
    m_CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    m_CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));

    if (m_lista) {
        // the database filters and sorts: the view shows the model itself
        m_LvwConsulta->setModel(m_modelo);
        m_modelo->setResaltado([this] { return filaResaltada(); },
                               [this](int fila) {
                                   m_LvwConsulta->selectRow(fila);
                                   m_LvwConsulta->scrollTo(m_LvwConsulta->model()->index(fila, 0));
                               });
    } else {
        m_filtro = new QSortFilterProxyModel(this);
        m_filtro->setSourceModel(m_modelo);
        m_filtro->setFilterKeyColumn(-1);
        m_filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_LvwConsulta->setModel(m_filtro);
    }
    m_LvwConsulta->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_LvwConsulta->setSelectionMode(QAbstractItemView::SingleSelection);
    m_LvwConsulta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // the statement's order until a header is clicked, read in pages or whole
    m_LvwConsulta->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_LvwConsulta->setSortingEnabled(true);
    m_LvwConsulta->verticalHeader()->setVisible(false);
    m_LvwConsulta->horizontalHeader()->setStretchLastSection(true);
    // Captions read from the left: one wider than its column is cut at its end, never on both sides.
    m_LvwConsulta->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each column as wide as its caption and the first rows ask, within reason.
    m_LvwConsulta->resizeColumnsToContents();
    for (int c = 0; c < m_LvwConsulta->model()->columnCount(); ++c)
        if (m_LvwConsulta->columnWidth(c) > 320) m_LvwConsulta->setColumnWidth(c, 320);
    if (m_LvwConsulta->model()->rowCount() > 0) m_LvwConsulta->selectRow(0);

    auto* botones = new QHBoxLayout;
    botones->addWidget(m_LblCantidad, 1);
    botones->addWidget(m_CmdAceptar);
    botones->addWidget(m_CmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_TxtBuscar);
    layout->addWidget(m_LvwConsulta, 1);
    layout->addLayout(botones);

    connect(m_CmdAceptar, &QPushButton::clicked, this, &FrmConsultaCodigos::CmdAceptar_Click);
    connect(m_CmdCancelar, &QPushButton::clicked, this, &FrmConsultaCodigos::CmdCancelar_Click);
    connect(m_TxtBuscar, &QLineEdit::textChanged, this, &FrmConsultaCodigos::TxtBuscar_Change);
    connect(m_LvwConsulta, &QTableView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    m_TxtBuscar->installEventFilter(this);
    m_LvwConsulta->installEventFilter(this);
    TxtBuscar_Change(QString());
    m_TxtBuscar->setFocus();
}

FrmConsultaCodigos::~FrmConsultaCodigos() = default;

void FrmConsultaCodigos::TxtBuscar_Change(const QString& texto) {
    QAbstractItemModel* vista = m_LvwConsulta->model();
    long cantidad;
    if (m_lista) {
        if (texto.trimmed() != m_filtroActual) {
            m_filtroActual = texto.trimmed();
            try {
                m_modelo->filtra(m_filtroActual);
            } catch (const base::VbError&) {
                // the list keeps the rows it had
            }
        }
        cantidad = m_lista->Total();
    } else {
        m_filtro->setFilterFixedString(texto.trimmed());
        cantidad = m_filtro->rowCount();
    }
    if (vista->rowCount() > 0 && filaResaltada() < 0) m_LvwConsulta->selectRow(0);
    m_LblCantidad->setText(cantidad == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(cantidad));
}

int FrmConsultaCodigos::filaResaltada() const {
    const auto* sel = m_LvwConsulta->selectionModel();
    if (!sel) return -1;
    const QModelIndexList filas = sel->selectedRows();
    return filas.isEmpty() ? -1 : filas.first().row();
}

// Chooses the highlighted row; with none highlighted nothing is chosen and the list stays open.
void FrmConsultaCodigos::CmdAceptar_Click() {
    const int fila = filaResaltada();
    if (fila < 0) return;
    const QModelIndex actual = m_LvwConsulta->model()->index(fila, 0);
    m_fila = m_filtro ? m_filtro->mapToSource(actual).row() : actual.row();
    accept();
}

void FrmConsultaCodigos::CmdCancelar_Click() {
    m_fila = -1;
    reject();
}

bool FrmConsultaCodigos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CmdAceptar_Click();
            return true;
        }
        if (watched == m_TxtBuscar && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            m_LvwConsulta->setFocus();
            QCoreApplication::sendEvent(m_LvwConsulta, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace inhouse
