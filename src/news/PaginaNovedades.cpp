#include "news/PaginaNovedades.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include "accounts/Alertas.h"
#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/VbError.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "news/Consultas.h"
#include "news/Iconos.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/FrmMenus.h"
#include "ui/Iconos.h"
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

namespace news {

namespace {

const QString kAviso = QStringLiteral("Aviso al operador!!!");

std::function<void(const QString&)>& abreEditorInstalado() {
    static std::function<void(const QString&)> f;
    return f;
}

QString hoyTexto() { return base::Clock::workstationNow().date().toString(QStringLiteral("dd/MM/yyyy")); }

QIcon iconoPrioridad(int p) { return IconoPrioridad(p); }

// The first column shows only the priority's picture; its text (blanks and the priority) sorts.
class SoloIcono : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        o->text.clear();
    }
};

// Columns of the list: caption and default width in twips.
struct Columna {
    const char* caption;
    int twips;
};
const Columna kColumnas[] = {
    {"", 300},         {"Hora", 1000}, {"Asignado a", 1500}, {"Cuenta", 2000},       {"Tarea", 2000},
    {"Detalle", 3500}, {"De", 1500},   {"Numero", 1000},     {"CodigoEstado", 1000}, {"ID", 0}};

int pixeles(int twips) { return data::TwipsAPixeles(twips); }

} // namespace

void PaginaNovedades::setAbreEditor(std::function<void(const QString& id)> abre) { abreEditorInstalado() = std::move(abre); }

PaginaNovedades::PaginaNovedades(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaginaNovedades"));
    construye();
    // A record saved in an editor, converted into a task or changed by any other command shows in
    // the list as stored, with the operator's row still chosen.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) {
        if (!m_consultada || !c.Toca(data::cambio::Novedad) || c.Hasta() <= m_leidoTras) return;
        const QSet<QString> claves = c.Claves(data::cambio::Novedad);
        if (claves.contains(QString())) {
            // Records changed in bulk: the list is read again, the operator's row still chosen.
            const QString elegida = IdSeleccionado();
            consulta();
            const int f = elegida.isEmpty() ? -1 : Modelo->filaDe(elegida);
            if (f >= 0) {
                LvwNovedad->setCurrentIndex(Modelo->index(f, 0));
                LvwNovedad->selectionModel()->select(Modelo->index(f, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            return;
        }
        try {
            Modelo->relee(QStringList(claves.cbegin(), claves.cend()));
        } catch (const base::VbError&) {
            // Not readable now: the rows show what they showed until the next run of the query.
        }
    });
}

void PaginaNovedades::construye() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    FrmNov = new QGroupBox(this);
    FrmNov->setObjectName(QStringLiteral("FrmNov"));
    auto* h = new QHBoxLayout(FrmNov);
    const struct {
        const char* campo;
        const char* tag;
        int largo;
        const char* etiqueta;
    } campos[] = {{"FechaDesde", "fecha", 10, "Fecha Desde"},
                  {"FechaHasta", "fecha", 10, "Hasta"},
                  {"Cuenta", "Cuentas", 15, "Cuenta"},
                  {"IdTarea", "tareas", 4, "Tarea"}};
    auto* fechas = new QVBoxLayout;
    auto* codigos = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(FrmNov);
        e->setObjectName(QStringLiteral("txtFieldsNov"));
        e->setProperty("index", i);
        e->setProperty("DataField", QString::fromLatin1(campos[i].campo));
        e->setProperty("Tag", QString::fromLatin1(campos[i].tag));
        e->setMaxLength(campos[i].largo);
        e->setFixedWidth(i < 2 ? 90 : (i == 2 ? 120 : 60));
        e->installEventFilter(this);
        txtFieldsNov[size_t(i)] = e;
        auto* fila = new QHBoxLayout;
        auto* l = new QLabel(QString::fromLatin1(campos[i].etiqueta), FrmNov);
        l->setFixedWidth(75);
        fila->addWidget(l);
        fila->addWidget(e);
        if (i == 2 || i == 3) {
            QLabel*& nombre = i == 2 ? lblCuenta : lbltarea;
            nombre = new QLabel(QStringLiteral("..."), FrmNov);
            nombre->setObjectName(i == 2 ? QStringLiteral("lblCuenta") : QStringLiteral("lbltarea"));
            nombre->setMinimumWidth(260);
            fila->addWidget(nombre, 1);
            // An emptied box names nothing, whoever empties it (the operator, a change of user).
            connect(e, &QLineEdit::textChanged, nombre, [nombre](const QString& t) {
                if (t.trimmed().isEmpty()) nombre->setText(QStringLiteral("..."));
            });
        } else {
            fila->addStretch(1);
        }
        (i < 2 ? fechas : codigos)->addLayout(fila);
    }
    h->addLayout(fechas);
    h->addLayout(codigos, 1);
    auto* pri = new QGridLayout;
    const char* textos[] = {"Alta", "Intermedia", "Baja", "Finalizado"};
    QCheckBox** cajas[] = {&chkPri1, &chkPri2, &chkPri3, &chkPri4};
    for (int i = 0; i < 4; ++i) {
        *cajas[i] = new QCheckBox(QString::fromLatin1(textos[i]), FrmNov);
        (*cajas[i])->setObjectName(QStringLiteral("chkPri%1").arg(i + 1));
        Image[size_t(i)] = new QLabel(FrmNov);
        Image[size_t(i)]->setObjectName(QStringLiteral("Image%1").arg(i + 2));
        Image[size_t(i)]->setPixmap(iconoPrioridad(i + 1).pixmap(16, 16));
        pri->addWidget(Image[size_t(i)], i % 2, (i / 2) * 2);
        pri->addWidget(*cajas[i], i % 2, (i / 2) * 2 + 1);
    }
    h->addLayout(pri);
    cmdEjecutarNov = new QPushButton(ui::Icono(QStringLiteral("system-run")), QStringLiteral("&Ejecutar"), FrmNov);
    cmdEjecutarNov->setObjectName(QStringLiteral("cmdEjecutarNov"));
    h->addWidget(cmdEjecutarNov);
    Toolbar3 = new QToolBar(FrmNov);
    Toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    Toolbar3->setOrientation(Qt::Vertical);
    QAction* nuevo = Toolbar3->addAction(IconoNovedades(QStringLiteral("document-new"), QStyle::SP_FileIcon),
                                         QStringLiteral("Nueva Novedad"));
    nuevo->setObjectName(QStringLiteral("Nuevo"));
    nuevo->setToolTip(QStringLiteral("Nueva Novedad"));
    QAction* editar = Toolbar3->addAction(IconoNovedades(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView),
                                          QStringLiteral("Editar Novedad"));
    editar->setObjectName(QStringLiteral("Edit"));
    editar->setToolTip(QStringLiteral("Editar Novedad"));
    h->addWidget(Toolbar3);
    v->addWidget(FrmNov);

    FrmNovedad = new QGroupBox(this);
    FrmNovedad->setObjectName(QStringLiteral("FrmNovedad"));
    auto* lv = new QVBoxLayout(FrmNovedad);
    LvwNovedad = new QTreeView(FrmNovedad);
    Modelo = new ModeloNovedades(LvwNovedad);
    LvwNovedad->setModel(Modelo);
    LvwNovedad->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvwNovedad->setObjectName(QStringLiteral("LvwNovedad"));
    LvwNovedad->setRootIsDecorated(false);
    LvwNovedad->setUniformRowHeights(true);
    LvwNovedad->setAllColumnsShowFocus(true);
    LvwNovedad->setAlternatingRowColors(false);
    LvwNovedad->setContextMenuPolicy(Qt::CustomContextMenu);
    LvwNovedad->header()->setSectionsClickable(true);
    LvwNovedad->installEventFilter(this);
    LvwNovedad->setItemDelegateForColumn(0, new SoloIcono(LvwNovedad));
    lv->addWidget(LvwNovedad);
    v->addWidget(FrmNovedad, 1);

    connect(cmdEjecutarNov, &QPushButton::clicked, this, [this] { cmdEjecutarNov_Click(); });
    connect(nuevo, &QAction::triggered, this, [this] { Toolbar3_ButtonClick(QStringLiteral("Nuevo")); });
    connect(editar, &QAction::triggered, this, [this] { Toolbar3_ButtonClick(QStringLiteral("Edit")); });
    connect(LvwNovedad->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { LvwNovedad_ColumnClick(LvwNovedad->header()->visualIndex(c)); });
    // The next rows are read when the operator reaches the end of those read (the view's own
    // guesses of when a screen needs more are not followed: a load reads one page).
    connect(LvwNovedad->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int valor) {
        if (!m_cargando && valor == LvwNovedad->verticalScrollBar()->maximum() && Modelo->hayMas()) Modelo->leeSiguientes();
    });
    connect(LvwNovedad, &QTreeView::doubleClicked, this, [this] { LvwNovedad_DblClick(); });
    connect(LvwNovedad, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup(LvwNovedad->viewport()->mapToGlobal(p)); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { ConsultarCampo(); });
    InicializaListNov();
}

QLineEdit* PaginaNovedades::Campo(const QString& dataField) const {
    const int i = inhouse::gCampos().IndiceCampo(dataField, txtFieldsNov);
    return i >= 0 ? txtFieldsNov[size_t(i)] : nullptr;
}

void PaginaNovedades::InicializaListNov() {
    QStringList captions;
    for (const Columna& c : kColumnas) captions << QString::fromLatin1(c.caption);
    Modelo->columnas(captions);
    for (int i = 0; i < int(captions.size()); ++i) {
        LvwNovedad->setColumnWidth(i, pixeles(kColumnas[i].twips));
        LvwNovedad->setColumnHidden(i, kColumnas[i].twips == 0);
    }
}

void PaginaNovedades::cmdEjecutarNov_Click() { consulta(); }

bool PaginaNovedades::consulta() {
    m_consultada = true;
    // A new list starts at its top: a view left at the end of the last one would take the new first
    // page's end for the operator's scroll and read the next one.
    m_cargando = true;
    LvwNovedad->verticalScrollBar()->setValue(0);
    m_cargando = false;
    InicializaListNov();
    FiltroNovedades f;
    f.FechaDesde = Campo(QStringLiteral("FechaDesde"))->text().trimmed();
    f.FechaHasta = Campo(QStringLiteral("FechaHasta"))->text().trimmed();
    f.Cuenta = Campo(QStringLiteral("Cuenta"))->text().trimmed();
    f.IdTarea = Campo(QStringLiteral("IdTarea"))->text().trimmed();
    f.Prioridades = {chkPri1->isChecked(), chkPri2->isChecked(), chkPri3->isChecked(), chkPri4->isChecked()};
    f.Usuario = data::sesion().gUsuarioSistema;
    f.Hoy = base::Clock::workstationNow().date();
    // A notice published before this read is shown by it already.
    m_leidoTras = base::Avisos::Publicados();
    bool preguntado = false;
    // A refused read asks Reintentar/Omitir/Anular: passed over or ended, the list stays empty.
    base::RunStep([&] { Modelo->carga(f); },
                  [&](const base::VbError& e, int) {
                      preguntado = true;
                      Modelo->limpia();
                      return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e));
                  });
    // The date and time are read whole, whatever the default width.
    if (Modelo->rowCount() > 0) {
        const int ancho = LvwNovedad->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12;
        LvwNovedad->setColumnWidth(1, qMax(LvwNovedad->columnWidth(1), ancho));
    }
    return preguntado;
}

void PaginaNovedades::InicializaNovedades() {
    const QDate hoy = base::Clock::workstationNow().date();
    QDate desde = hoy;
    std::optional<base::VbError> fallo;
    try {
        desde = FechaDesdePrimeraVisita(hoy);
    } catch (const base::VbError& e) {
        fallo = e;
    }
    Campo(QStringLiteral("FechaDesde"))->setText(desde.toString(QStringLiteral("dd/MM/yyyy")));
    Campo(QStringLiteral("FechaHasta"))->setText(hoy.toString(QStringLiteral("dd/MM/yyyy")));
    // Both reads go to the same table: when the list's read fails too, its question is the one the
    // operator answers; the first date's failure is told on its own only when the list was read.
    const bool preguntado = consulta();
    if (fallo && !preguntado) base::MsgBox(fallo->Description(), base::vb::Critical, kAviso);
}

QString PaginaNovedades::IdSeleccionado() const {
    const QModelIndex i = LvwNovedad->currentIndex();
    if (!i.isValid() || Modelo->rowCount() == 0 || !LvwNovedad->selectionModel()->isRowSelected(i.row(), {}))
        return QString();
    return Modelo->texto(i.row(), Modelo->columnCount() - 1);
}

void PaginaNovedades::abreEditor(const QString& id) {
    if (abreEditorInstalado()) return abreEditorInstalado()(id);
    auto* w = new FrmNovedades(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->ID = id;
    w->Form_Load();
    w->show();
}

void PaginaNovedades::Toolbar3_ButtonClick(const QString& clave) {
    if (clave.compare(QLatin1String("Nuevo"), Qt::CaseInsensitive) == 0) {
        abreEditor(QStringLiteral("0"));
    } else if (clave.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) {
        const QString id = IdSeleccionado();
        if (!id.isEmpty()) abreEditor(id);
    }
}

bool PaginaNovedades::Campo_Valida(QLineEdit* campo) {
    HuboError = false;
    const QString dato = campo->property("DataField").toString();
    const QString t = campo->text().trimmed();
    QString mensaje;
    if (dato.compare(QLatin1String("FechaDesde"), Qt::CaseInsensitive) == 0) {
        if (t.isEmpty()) campo->setText(hoyTexto());
        else if (!FechaDeTexto(t).isValid()) mensaje = QStringLiteral("Debe Ingresar un formato de fecha válido");
    } else if (dato.compare(QLatin1String("FechaHasta"), Qt::CaseInsensitive) == 0) {
        if (t.isEmpty()) {
            campo->setText(hoyTexto());
        } else if (!FechaDeTexto(t).isValid()) {
            mensaje = QStringLiteral("Debe Ingresar un formato de fecha válido");
        } else {
            const QDate desde = FechaDeTexto(Campo(QStringLiteral("FechaDesde"))->text());
            if (desde.isValid() && FechaDeTexto(t) < desde)
                mensaje = QStringLiteral("La fecha hasta no puede ser anterior a la fecha desde");
        }
    } else if (dato.compare(QLatin1String("Cuenta"), Qt::CaseInsensitive) == 0) {
        lblCuenta->setText(QStringLiteral("..."));
        if (!t.isEmpty()) {
            QString codigo = t;
            const std::optional<QString> nombre = BuscaCuenta(codigo);
            if (nombre) {
                lblCuenta->setText(*nombre);
                campo->setText(codigo);
                accounts::MostrarAlertasCliente(codigo);
            } else {
                mensaje = QStringLiteral("La cuenta ingresada es inexistente.");
            }
        }
    } else if (dato.compare(QLatin1String("IdTarea"), Qt::CaseInsensitive) == 0) {
        lbltarea->setText(QStringLiteral("..."));
        if (!t.isEmpty()) {
            const std::optional<QString> d = DescripcionTareaNovedad(t);
            if (d) lbltarea->setText(*d);
            else mensaje = QStringLiteral("La tarea ingresada es inexistente.");
        }
    }
    if (mensaje.isEmpty()) return true;
    HuboError = true;
    base::MsgBox(mensaje, base::vb::Critical, kAviso);
    campo->setFocus();
    return false;
}

void PaginaNovedades::MuestraNombre(QLineEdit* campo) {
    const QString dato = campo->property("DataField").toString();
    QString codigo = campo->text().trimmed();
    try {
        if (dato.compare(QLatin1String("Cuenta"), Qt::CaseInsensitive) == 0)
            lblCuenta->setText((codigo.isEmpty() ? std::nullopt : BuscaCuenta(codigo)).value_or(QStringLiteral("...")));
        else if (dato.compare(QLatin1String("IdTarea"), Qt::CaseInsensitive) == 0)
            lbltarea->setText((codigo.isEmpty() ? std::nullopt : DescripcionTareaNovedad(codigo)).value_or(QStringLiteral("...")));
    } catch (const base::VbError&) {
        // A failed read leaves the name as it was: leaving a field says nothing.
    }
}

void PaginaNovedades::ConsultarCampo() {
    QLineEdit* c = CampoActual;
    if (!c) return;
    const QString tag = c->property("Tag").toString();
    QString valor;
    try {
        if (tag.compare(QLatin1String("fecha"), Qt::CaseInsensitive) == 0) valor = ConsultaFecha(c->text());
        else if (tag.compare(QLatin1String("Cuentas"), Qt::CaseInsensitive) == 0) valor = ConsultaCuentas();
        else if (tag.compare(QLatin1String("tareas"), Qt::CaseInsensitive) == 0) valor = ConsultaTareas();
        else return;
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, kAviso);
        return;
    }
    c->setText(valor);
    if (Campo_Valida(c)) inhouse::gCampos().SiguienteCampo(13);
}

void PaginaNovedades::LvwNovedad_ColumnClick(int columna) {
    // Each click reverses the previous order, whichever column is clicked; the list sorts by text,
    // by the column's display position.
    m_orden = m_orden == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    const int logica = LvwNovedad->header()->logicalIndex(columna);
    const int c = logica < 0 ? columna : logica;
    // The order is the whole list's. A new order starts at its top: a view left at the end of the
    // rows read would take the first page's end for the operator's scroll and read the next one.
    m_cargando = true;
    LvwNovedad->verticalScrollBar()->setValue(0);
    base::RunStep([&] { Modelo->ordena(c, m_orden); },
                  [&](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
    m_cargando = false;
    LvwNovedad->header()->setSortIndicator(c, m_orden);
    LvwNovedad->header()->setSortIndicatorShown(true);
}

void PaginaNovedades::LvwNovedad_DblClick() {
    const QString id = IdSeleccionado();
    if (!id.isEmpty()) abreEditor(id);
}

void PaginaNovedades::popup(const QPoint& donde) {
    if (IdSeleccionado().isEmpty()) return;
    EjecutaComando(ui::gFrmMenus().MostrarMenu(QStringLiteral("mnu_EmergenteXXXIIV"), donde));
}

void PaginaNovedades::EjecutaComando(const QString& palabra) {
    if (palabra.compare(QLatin1String("Nuevo"), Qt::CaseInsensitive) == 0) {
        abreEditor(QStringLiteral("0"));
    } else if (palabra.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) {
        const QString id = IdSeleccionado();
        if (!id.isEmpty()) abreEditor(id);
    } else if (palabra.compare(QLatin1String("ConvertirTarea"), Qt::CaseInsensitive) == 0) {
        const QString id = IdSeleccionado();
        // The record and the task made from it are told to every page that shows them.
        if (!id.isEmpty()) ConvertirEnTarea(id);
    }
}

bool PaginaNovedades::eventFilter(QObject* o, QEvent* e) {
    if (o == LvwNovedad && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            LvwNovedad_DblClick();
            return true;
        }
        return false;
    }
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (!campo || campo->objectName() != QLatin1String("txtFieldsNov")) return QWidget::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        CampoActual = campo;
        campo->selectAll();
    } else if (e->type() == QEvent::FocusOut) {
        MuestraNombre(campo);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (Campo_Valida(campo)) inhouse::gCampos().SiguienteCampo(13);
            return true;
        }
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            int codigo = k->text().at(0).unicode();
            inhouse::gCampos().FiltraTecla(campo, codigo);
            if (codigo == 0) return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ModeloNovedades::columnas(const QStringList& titulos) {
    beginResetModel();
    m_titulos = titulos;
    m_filas.clear();
    m_ids.clear();
    m_hayMas = false;
    m_ultima.reset();
    m_filtro.Orden.clear();
    m_orden.clear();
    endResetModel();
}

ModeloNovedades::Fila ModeloNovedades::fila(FilaNovedad f) {
    Fila r;
    r.textos = f.Textos();
    r.datos = std::move(f);
    return r;
}

void ModeloNovedades::vacia() {
    if (m_filas.size() <= kFilasPorLectura) {
        m_filas.clear();
        m_ids.clear();
        return;
    }
    // The rows share nothing with what stays but implicitly shared values, whose counts are atomic.
    auto viejas = std::make_shared<std::pair<QList<Fila>, QSet<QString>>>(std::move(m_filas), std::move(m_ids));
    m_filas = {};
    m_ids = {};
    QThreadPool::globalInstance()->start([viejas] {
        viejas->first.clear();
        viejas->second.clear();
    });
}

void ModeloNovedades::carga(const FiltroNovedades& f) {
    beginResetModel();
    vacia();
    m_filtro = f;
    m_filtro.Orden.clear();
    m_orden.clear();
    m_hayMas = false;
    m_ultima.reset();
    endResetModel();
    leePrimeraPagina();
}

// The filter's first page, in the statement's order (the date's, without a sort): one read.
void ModeloNovedades::leePrimeraPagina() {
    ++Lecturas;
    QList<FilaNovedad> primeras = ConsultaNovedades(m_filtro, kFilasPorLectura);
    m_hayMas = primeras.size() >= kFilasPorLectura;
    agrega(std::move(primeras));
}

// Rows the statement gave, after those read: a record a notice already placed is not listed twice.
void ModeloNovedades::agrega(QList<FilaNovedad> filas) {
    if (filas.isEmpty()) return;
    m_ultima = filas.last();
    QList<Fila> nuevas;
    nuevas.reserve(filas.size());
    for (FilaNovedad& r : filas)
        if (!m_ids.contains(r.ID)) {
            m_ids.insert(r.ID);
            nuevas.append(fila(std::move(r)));
        }
    if (nuevas.isEmpty()) return;
    beginInsertRows({}, int(m_filas.size()), int(m_filas.size() + nuevas.size()) - 1);
    m_filas.append(std::move(nuevas));
    endInsertRows();
}

void ModeloNovedades::siguientes() {
    ++Lecturas;
    QList<FilaNovedad> filas = ConsultaNovedades(m_filtro, kFilasPorLectura, m_ultima ? &*m_ultima : nullptr);
    m_hayMas = filas.size() >= kFilasPorLectura;
    agrega(std::move(filas));
}

void ModeloNovedades::leeSiguientes() {
    if (!m_hayMas || m_leyendo) return;
    m_leyendo = true;
    base::RunStep([&] { siguientes(); },
                  [&](const base::VbError& e, int) {
                      const base::OnError a = base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e));
                      if (a != base::OnError::Retry) m_hayMas = false;
                      return a;
                  });
    m_leyendo = false;
}

void ModeloNovedades::leeTodo() {
    if (m_leyendo) return;
    m_leyendo = true;
    try {
        while (m_hayMas) siguientes();
    } catch (...) {
        m_leyendo = false;
        throw;
    }
    m_leyendo = false;
}

void ModeloNovedades::limpia() {
    beginResetModel();
    m_filas.clear();
    m_ids.clear();
    m_hayMas = false;
    m_ultima.reset();
    endResetModel();
}

int ModeloNovedades::filaDe(const QString& id) const {
    const QString clave = id.trimmed();
    if (!m_ids.contains(clave)) return -1;
    for (int f = 0; f < m_filas.size(); ++f)
        if (m_filas[f].datos.ID == clave) return f;
    return -1;
}

bool ModeloNovedades::antes(const Fila& a, const Fila& b) const {
    // By each sorted column, the last one clicked first, the date by its value and the others by
    // their text without regard to case; rows equal in all of them in the statement's order.
    for (const OrdenColumna& o : m_orden) {
        const int c = o.Columna;
        int cmp = 0;
        if (c == 1) cmp = a.datos.FechaHora < b.datos.FechaHora ? -1 : (b.datos.FechaHora < a.datos.FechaHora ? 1 : 0);
        else cmp = a.textos.value(c).compare(b.textos.value(c), Qt::CaseInsensitive);
        if (cmp != 0) return o.Descendente ? cmp > 0 : cmp < 0;
    }
    return a.datos.Antes(b.datos);
}

void ModeloNovedades::relee(const QStringList& ids) {
    if (ids.isEmpty()) return;
    ++Lecturas;
    const QList<FilaNovedad> leidas = ReleeNovedades(m_filtro, ids);
    QHash<QString, FilaNovedad> porId;
    for (const FilaNovedad& r : leidas) porId.insert(r.ID, r);
    // A record that leaves the rows read: deleted, out of the filter, or past the last row read.
    const auto quita = [this](int actual, const QString& clave) {
        if (actual < 0) return;
        beginRemoveRows({}, actual, actual);
        m_filas.removeAt(actual);
        m_ids.remove(clave);
        endRemoveRows();
    };
    for (const QString& id : ids) {
        const QString clave = id.trimmed();
        const int actual = filaDe(clave);
        const auto it = porId.constFind(clave);
        if (it == porId.cend()) {
            // No longer one of the list's (deleted, converted, or out of the filter now).
            quita(actual, clave);
            continue;
        }
        Fila nueva = fila(*it);
        // A record past the last row read, while the statement has more, comes with a later page.
        const bool masAdelante = m_hayMas && m_ultima && antes(fila(*m_ultima), nueva);
        if (masAdelante) {
            quita(actual, clave);
            continue;
        }
        // Its place among the others: after every row that comes before it.
        int destino = 0;
        for (int f = 0; f < m_filas.size(); ++f)
            if (f != actual && !antes(nueva, m_filas[f])) destino = f + 1;
        if (actual < 0) {
            beginInsertRows({}, destino, destino);
            m_ids.insert(clave);
            m_filas.insert(destino, std::move(nueva));
            endInsertRows();
            continue;
        }
        // The row keeps its selection wherever it goes.
        const int queda = destino > actual ? destino - 1 : destino;
        if (queda != actual) {
            beginMoveRows({}, actual, actual, {}, destino);
            m_filas.move(actual, queda);
            endMoveRows();
        }
        m_filas[queda] = std::move(nueva);
        emit dataChanged(index(queda, 0), index(queda, columnCount() - 1));
    }
}

QString ModeloNovedades::texto(int fila, int columna) const {
    return fila >= 0 && fila < m_filas.size() ? m_filas[fila].textos.value(columna) : QString();
}

int ModeloNovedades::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_filas.size()); }
int ModeloNovedades::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_titulos.size()); }

QVariant ModeloNovedades::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Fila& f = m_filas[index.row()];
    if (role == Qt::DisplayRole) return f.textos.value(index.column());
    if (role == Qt::DecorationRole && index.column() == 0 && f.datos.Prioridad >= 1 && f.datos.Prioridad <= 4)
        return iconoPrioridad(f.datos.Prioridad);
    return {};
}

QVariant ModeloNovedades::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_titulos.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
// The order after a click on a column: that column first, then the order the rows had.
QList<OrdenColumna> ordenTras(QList<OrdenColumna> orden, int column, Qt::SortOrder order) {
    orden.removeIf([column](const OrdenColumna& o) { return o.Columna == column; });
    orden.prepend({column, order == Qt::DescendingOrder});
    return orden;
}
} // namespace

void ModeloNovedades::sort(int column, Qt::SortOrder order) {
    beginResetModel();
    m_orden = ordenTras(m_orden, column, order);
    std::stable_sort(m_filas.begin(), m_filas.end(), [&](const Fila& a, const Fila& b) { return antes(a, b); });
    endResetModel();
}

void ModeloNovedades::ordena(int column, Qt::SortOrder order) {
    FiltroNovedades f = m_filtro;
    f.Orden = ordenTras(m_orden, column, order);
    if (!OrdenPorIndice(f.Orden)) {
        // An order no index gives: every row read first and sorted here. Rows of an order the
        // statement gave are read again from the top in the statement's own order (by date), each
        // page starting where the last one ended, as from a load: a page after the last row of a
        // sorted order is no index's to find. Not readable in full, the rows read are sorted all
        // the same, as the operator asked.
        std::optional<base::VbError> fallo;
        try {
            if (m_hayMas && !m_filtro.Orden.isEmpty()) {
                beginResetModel();
                m_filtro.Orden.clear();
                vacia();
                m_ultima.reset();
                endResetModel();
                leePrimeraPagina();
            }
            leeTodo();
        } catch (const base::VbError& e) {
            fallo = e;
        }
        sort(column, order);
        if (fallo) throw *fallo;
        return;
    }
    if (m_leyendo) return;
    CompletaClavesOrden();
    ++Lecturas;
    QList<FilaNovedad> primeras = ConsultaNovedades(f, kFilasPorLectura);
    beginResetModel();
    m_filtro = f;
    m_orden = f.Orden;
    vacia();
    m_ultima.reset();
    m_hayMas = primeras.size() >= kFilasPorLectura;
    endResetModel();
    agrega(std::move(primeras));
}

void ConstruyePaginaNovedades(app::frmMain& f, QWidget* p, app::PaginaNovedades& c) {
    Q_UNUSED(f);
    auto* pagina = new PaginaNovedades(p);
    p->layout()->addWidget(pagina);
    static_cast<QVBoxLayout*>(p->layout())->setStretchFactor(pagina, 1);
    c.InicializaListNov = [pagina] { pagina->InicializaListNov(); };
    c.InicializaNovedades = [pagina] { pagina->InicializaNovedades(); };
    c.Vaciar = [pagina] {
        pagina->Modelo->limpia();
        // The names beside the code boxes are read again for the user who arrives ("..." for an
        // empty box): none stays from the one who left.
        for (const char* campo : {"Cuenta", "IdTarea"})
            if (QLineEdit* e = pagina->Campo(QString::fromLatin1(campo))) pagina->MuestraNombre(e);
    };
}

PaginaNovedades* PaginaDeNovedades(app::frmMain& f) {
    QWidget* p = f.Pagina(app::pagina::Novedades);
    return p ? p->findChild<PaginaNovedades*>() : nullptr;
}

} // namespace news
