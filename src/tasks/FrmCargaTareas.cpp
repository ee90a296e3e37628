#include "tasks/FrmCargaTareas.h"
#include "base/Avisos.h"

#include "base/Operacion.h"

#include "app/Aspecto.h"
#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "tasks/Acople.h"
#include "app/Vecinos.h"
#include "base/Dialogs.h"
#include "base/Twips.h"
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "tasks/CargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "lookups/ConsultaEtiqueta.h"
#include "lookups/FrmCliEventual.h"
#include "ui/FrmBuscar.h"
#include "ui/ModExportarExcel.h"
#include "workorders/ABM_Varios.h"
#include "tasks/Observaciones.h"
#include "ui/AccionVentana.h"
#include "ui/CajaTextoRico.h"
#include "ui/Iconos.h"
#include "ui/ValidadorImporte.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include "base/Reloj.h"
#include <utility>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractItemView>
#include <QVBoxLayout>

namespace tasks {

namespace {

const QColor kCian(0, 255, 255);
const QColor kBlanco(255, 255, 255);
const QColor kGris(235, 235, 235); // a box closed to typing
const QColor kVerde(0, 255, 0);
int QzArribaAbajoAncho() { return 22; }

void fondo(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

// A grid cell shows the name only; the whole text (name, blanks, code) travels in the item, with
// the row's colour and black bold letters. A grid holds thousands of customers, so its rows go in
// with one insert and the rest of each item is set while the list's model keeps quiet: the view
// has not laid the new rows out yet and reads the finished items when it does.
void llenaGrilla(QListWidget* l, const QVector<ItemRapido>& filas) {
    l->clear();
    QStringList nombres;
    nombres.reserve(filas.size());
    for (const ItemRapido& r : filas) {
        const qsizetype corte = r.Texto.indexOf(QStringLiteral("     "));
        nombres << (corte < 0 ? r.Texto : r.Texto.left(corte));
    }
    l->addItems(nombres);
    QFont negrita;
    negrita.setBold(true);
    const QVariant letra = negrita, tinta = QBrush(Qt::black);
    QColor colorFondo;
    QVariant fondo;
    const QSignalBlocker b(l->model());
    for (int i = 0; i < filas.size(); ++i) {
        const ItemRapido& r = filas.at(i);
        if (!fondo.isValid() || r.Fondo != colorFondo) {
            colorFondo = r.Fondo;
            fondo = QBrush(colorFondo);
        }
        QListWidgetItem* it = l->item(i);
        it->setData(Qt::UserRole, r.Texto);
        it->setData(Qt::BackgroundRole, fondo);
        it->setData(Qt::ForegroundRole, tinta);
        it->setData(Qt::FontRole, letra);
    }
}

QString accionIcono(const QString& key) {
    static const QHash<QString, QString> iconos = {
        {QStringLiteral("NUEVO"), QStringLiteral("document-new")},
        {QStringLiteral("BORRAR"), QStringLiteral("edit-delete")},
        {QStringLiteral("CONSULTAR"), QStringLiteral("edit-find")},
        {QStringLiteral("GUARDAR"), QStringLiteral("document-save")},
        {QStringLiteral("CANCELAR"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("IZQUIERDA"), QStringLiteral("go-previous")},
        {QStringLiteral("DERECHA"), QStringLiteral("go-next")},
        {QStringLiteral("ARRIBA"), QStringLiteral("go-up")},
        {QStringLiteral("ABAJO"), QStringLiteral("go-down")},
        {QStringLiteral("BUSCAR"), QStringLiteral("edit-find")},
        {QStringLiteral("EXPORTAR"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("OUTLOOK"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("FINALIZAR SELECCIONADAS"), QStringLiteral("dialog-ok")},
        {QStringLiteral("EMAIL"), QStringLiteral("mail-message-new")},
    };
    return iconos.value(key.toUpper());
}

// The corrector the spell check uses in the window: the operator picks a suggestion or types the
// word; Cancel leaves the word as it is, and closing the last question stops the check.
std::optional<QString> preguntaPalabra(const PalabraErrada& pe) {
    QStringList opciones = pe.sugerencias;
    opciones.prepend(pe.palabra);
    bool ok = false;
    const QString r =
        QInputDialog::getItem(QApplication::activeWindow(), QStringLiteral("Corrector ortografico"),
                              QStringLiteral("No se encontró \"%1\" en el diccionario. Cambiar por:").arg(pe.palabra),
                              opciones, opciones.size() > 1 ? 1 : 0, true, &ok);
    if (!ok) return QString(QLatin1Char('\x1b'));
    return r;
}

} // namespace

void FrmCargaTareas::Construye(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c) { new FrmCargaTareas(f, pagina, c); }

FrmCargaTareas::FrmCargaTareas(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c)
    : QWidget(c.FrmCargaTareas), m_f(f), m_c(c) {
    setObjectName(QStringLiteral("PanelCargaTareas"));
    // Read from the main window at each use: start-up and a change of user set it after the panel exists.
    m_modelo.TecnicoDelUsuario = [&f] { return f.IdTecnicoUsuario; };
    m_modelo.ListaRealizadas = [&c] { return c.ListaRealizadas && c.ListaRealizadas(); };
    construye();

    // The page: the frame's strip (presence, clock, period) on top of the panel, and the list's
    // zone and the panel in the splitter that docks them.
    QGroupBox* g = c.FrmCargaTareas;
    const QList<QWidget*> tira = {c.LblMatricula, c.FrmEstadoTecnico, c.LblFhOperativa, c.FhOcx1};
    delete g->layout();
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 4, 4, 4);
    // Docked beside the list the frame is narrower than its rows: they scroll instead of pushing
    // the list off the page (below or above the list they keep their whole height, as before).
    PanelDesplazable = new QScrollArea(g);
    PanelDesplazable->setObjectName(QStringLiteral("PanelDesplazable"));
    PanelDesplazable->setFrameShape(QFrame::NoFrame);
    PanelDesplazable->setWidgetResizable(true);
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("ContenidoPanel"));
    auto* cv = new QVBoxLayout(contenido);
    cv->setContentsMargins(0, 0, 0, 0);
    auto* fila = new QHBoxLayout;
    for (QWidget* w : tira)
        if (w) fila->addWidget(w);
    fila->addStretch(1);
    cv->addLayout(fila);
    cv->addWidget(this, 1);
    PanelDesplazable->setWidget(contenido);
    v->addWidget(PanelDesplazable, 1);
    contenido->installEventFilter(this);

    ZonaLista = new QWidget(pagina);
    ZonaLista->setObjectName(QStringLiteral("ZonaLista"));
    auto* hl = new QHBoxLayout(ZonaLista);
    hl->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(c.LvwDiario), static_cast<QWidget*>(c.MsfgTarea)})
        if (w) hl->addWidget(w, w == c.LvwDiario ? 1 : 0);
    if (c.MsfgTarea) c.MsfgTarea->setMaximumWidth(240);
    // The list keeps at least its header and a few rows whatever the panel asks for.
    if (auto* t = qobject_cast<QTableView*>(c.LvwDiario)) {
        const int filas = 4;
        ZonaLista->setMinimumHeight(t->horizontalHeader()->sizeHint().height() +
                                    filas * t->verticalHeader()->defaultSectionSize() +
                                    t->horizontalScrollBar()->sizeHint().height() + 2 * t->frameWidth());
    }
    Acople = new QSplitter(Qt::Vertical, pagina);
    Acople->setObjectName(QStringLiteral("AcoplePanelTareas"));
    Acople->setChildrenCollapsible(false);
    Acople->addWidget(ZonaLista);
    Acople->addWidget(g);
    Acople->installEventFilter(this);
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    // The frame's stretch at the end gives its place to the splitter.
    if (lay->count() > 0 && lay->itemAt(lay->count() - 1)->spacerItem()) delete lay->takeAt(lay->count() - 1);
    lay->removeWidget(g);
    lay->addWidget(Acople, 1);

    m_grabaLado = new base::Reloj(this);
    m_grabaLado->setObjectName(QStringLiteral("grabaLado"));
    m_grabaLado->setSingleShot(true);
    m_grabaLado->setInterval(400);
    connect(m_grabaLado, &base::Reloj::timeout, this, [this] { GrabaLadoPanel(m_f.LadoAcople); });

    const QPointer<FrmCargaTareas> vivo(this);
    c.Acoplar = [vivo] {
        if (vivo) vivo->AcoplarPanelTareas(false);
    };
    c.LimpiarTarea = [vivo] {
        if (vivo) LimpiarTarea(vivo->m_modelo);
    };
    c.CargaRapida = [vivo] {
        if (vivo) vivo->PideCargaRapida();
    };
    c.CargaIconos = [vivo] {
        if (vivo) vivo->CargaIconos();
    };
    setCorrector(&preguntaPalabra);
    setSiguienteCampo([](PanelTareas&) {
        if (QWidget* w = QApplication::focusWidget()) w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    connect(CmdPantComp, &QPushButton::clicked, this, [this] { CmdPantComp_Click(); });
    connect(CmdCliente, &QPushButton::clicked, this, [this] { CmdCliente_Click(); });
    connect(CmdGrabaRapido, &QPushButton::clicked, this, [this] {
        ResultadoGrabacion r;
        r.grabada = GrabaRapida(m_modelo);
        AvisaGrabada(r);
    });
    // A task asked for by another window (the agenda notice) is loaded into the panel.
    c.AsignarDatos = [vivo](const QString& id, long fila) {
        if (vivo) AsignarDatos(vivo->m_modelo, id, fila == 0xFFFF00 ? TipoFila::Diario : TipoFila::Tarea);
    };
    connect(&f, &app::frmMain::TareaPedida, this,
            [this](const QString& id) { AsignarDatos(m_modelo, id, TipoFila::Tarea); });
    // The row the panel holds follows what other commands store: re-read when the operator has not
    // changed it, let go when deleted.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this,
            [this](const base::Cambios& cambios) { RepasaCargada(m_modelo, cambios); });
    connect(&m_modelo, &PanelTareas::avisoPanel, this, [this](const QString& texto) {
        if (m_f.BarraDeEstado()) m_f.BarraDeEstado()->showMessage(texto, 20000);
    });
    qApp->installEventFilter(this);
    Refresca();
}

FrmCargaTareas::~FrmCargaTareas() {
    // The page's struct may already be gone (the window's members go before its child widgets):
    // the hooks handed to it check the panel is alive instead.
    qApp->removeEventFilter(this);
}

QLineEdit* FrmCargaTareas::nuevoCampo(const QString& dataField, int ancho, QWidget* padre) {
    auto* e = new QLineEdit(padre);
    const Campo* c = m_modelo.campo(dataField);
    e->setObjectName(QStringLiteral("txtFields"));
    e->setProperty("DataField", c->DataField);
    e->setProperty("Tag", c->Tag);
    e->setProperty("index", c->Indice);
    // The boxes show the panel's record: the user's window settings neither keep nor restore them,
    // so the panel never shows what a save would not write.
    e->setProperty("GuardaConfig", false);
    if (c->MaxLength > 0) e->setMaxLength(c->MaxLength);
    if (ancho > 0) e->setFixedWidth(ancho);
    e->setToolTip(c->DataField);
    e->installEventFilter(this);
    m_campos.insert(c->DataField.toUpper(), e);
    connect(e, &QLineEdit::textEdited, this, [this, e, df = c->DataField](const QString& t) {
        if (df.compare(QLatin1String("LETRA"), Qt::CaseInsensitive) == 0 && t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
        m_modelo.setTexto(df, e->text());
        if (df.compare(QLatin1String("CUENTA"), Qt::CaseInsensitive) == 0) m_modelo.CuentaTipeada = true;
        if (df.compare(QLatin1String("IdTarea"), Qt::CaseInsensitive) == 0) m_modelo.TareaTipeada = true;
        for (const char* o : {"SUCURSAL", "NUMERO", "LETRA", "IDCOMPLEMENTO"})
            if (df.compare(QLatin1String(o), Qt::CaseInsensitive) == 0) m_modelo.OrdenTipeada = true;
    });
    return e;
}

QLineEdit* FrmCargaTareas::txtFields(const QString& dataField) const { return m_campos.value(dataField.toUpper()); }
QAction* FrmCargaTareas::Boton(const QString& key) const { return m_botones.value(key.toUpper()); }

void FrmCargaTareas::construye() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto etiqueta = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        return l;
    };

    // Toolbar and the order line.
    auto* f1 = new QHBoxLayout;
    TBarTareas = new QToolBar(this);
    TBarTareas->setObjectName(QStringLiteral("TBarTareas"));
    TBarTareas->setIconSize(QSize(16, 16));
    const QList<QPair<QString, QString>> botones = {
        {QStringLiteral("Nuevo"), QStringLiteral("[F3] Nuevo")},
        {QStringLiteral("Borrar"), QStringLiteral("[F10] Borrar")},
        {QStringLiteral("Consultar"), QStringLiteral("[F5] Consultar")},
        {QStringLiteral("Guardar"), QStringLiteral("[F2] Guardar")},
        {QStringLiteral("Cancelar"), QStringLiteral("[Esc] Cancelar")},
        {QString(), QString()},
        {QStringLiteral("Izquierda"), QStringLiteral("Acoplar a la Izquierda")},
        {QStringLiteral("Derecha"), QStringLiteral("Acoplar a la Derecha")},
        {QStringLiteral("Arriba"), QStringLiteral("Acoplar Arriba")},
        {QStringLiteral("Abajo"), QStringLiteral("Acoplar Abajo")},
        {QString(), QString()},
        {QStringLiteral("Buscar"), QStringLiteral("[Ctrl + F] Buscar")},
        {QStringLiteral("Exportar"), QStringLiteral("Exportar a Excel")},
        {QStringLiteral("OutLook"), QStringLiteral("Exportar Tareas al OutLook")},
        {QStringLiteral("Finalizar Seleccionadas"), QStringLiteral("Finalizar Tareas Seleccionadas")},
        {QStringLiteral("Email"), QStringLiteral("Envia Email Cliente")},
    };
    for (const auto& [key, tip] : botones) {
        if (key.isEmpty()) {
            TBarTareas->addSeparator();
            continue;
        }
        QAction* a = TBarTareas->addAction(ui::Icono(accionIcono(key)), key);
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setData(key);
        m_botones.insert(key.toUpper(), a);
        const bool lado = EsLadoValido(key);
        a->setCheckable(lado);
        connect(a, &QAction::triggered, this, [this, key] { TBarTareas_ButtonClick(key); });
    }
    Boton(QStringLiteral("Borrar"))->setEnabled(false);
    v->addWidget(TBarTareas);
    f1->addWidget(etiqueta(QStringLiteral("O.T.:")));
    nuevoCampo(QStringLiteral("SUCURSAL"), 44, this);
    nuevoCampo(QStringLiteral("NUMERO"), 72, this);
    nuevoCampo(QStringLiteral("LETRA"), 22, this);
    nuevoCampo(QStringLiteral("IDCOMPLEMENTO"), 22, this);
    for (const char* df : {"SUCURSAL", "NUMERO", "LETRA", "IDCOMPLEMENTO"})
        f1->addWidget(txtFields(QString::fromLatin1(df)));
    f1->addWidget(etiqueta(QStringLiteral("Fecha:")));
    f1->addWidget(nuevoCampo(QStringLiteral("FECHA"), 82, this));
    f1->addWidget(etiqueta(QStringLiteral("Hora:")));
    f1->addWidget(nuevoCampo(QStringLiteral("HoraInicio"), 50, this));
    f1->addStretch(1);
    v->addLayout(f1);

    // Customer, plate, technicians, priority and state.
    auto* f2 = new QHBoxLayout;
    f2->addWidget(etiqueta(QStringLiteral("Cliente:")));
    f2->addWidget(nuevoCampo(QStringLiteral("CUENTA"), 96, this));
    f2->addWidget(nuevoCampo(QStringLiteral("RAZON_SOCIAL"), 0, this), 2);
    lblCliente = new QLabel(this);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    lblCliente->setVisible(false);
    CmdCliente = new QPushButton(QStringLiteral("Datos Cliente"), this);
    CmdCliente->setObjectName(QStringLiteral("CmdCliente"));
    f2->addWidget(CmdCliente);
    f2->addWidget(etiqueta(m_c.LblMatricula && !m_c.LblMatricula->text().isEmpty()
                               ? m_c.LblMatricula->text() + QLatin1Char(':')
                               : QStringLiteral("Matricula:")));
    f2->addWidget(nuevoCampo(QStringLiteral("MATRICULA"), 110, this));
    f2->addWidget(etiqueta(QStringLiteral("Técnicos:")));
    f2->addWidget(nuevoCampo(QStringLiteral("IDTecnico"), 40, this));
    f2->addWidget(nuevoCampo(QStringLiteral("IDTecnico2"), 40, this));
    lblTecnico = new QLabel(QStringLiteral("..."), this);
    lblTecnico->setObjectName(QStringLiteral("lblTecnico"));
    lblTecnico->setMinimumWidth(120);
    f2->addWidget(lblTecnico, 1);
    v->addLayout(f2);

    auto* f3 = new QHBoxLayout;
    FrmPrioridad = new QGroupBox(QStringLiteral("Prioridad"), this);
    FrmPrioridad->setObjectName(QStringLiteral("FrmPrioridad"));
    auto* hp = new QHBoxLayout(FrmPrioridad);
    hp->setContentsMargins(4, 0, 4, 0);
    const QStringList prioridades = {QStringLiteral("Alta"), QStringLiteral("Intermedia"), QStringLiteral("Baja"),
                                     QStringLiteral("Otras")};
    const QStringList nombres = {QStringLiteral("OptAlta"), QStringLiteral("optIntermedia"), QStringLiteral("OptBaja"),
                                 QStringLiteral("OptFinalizada")};
    for (int i = 0; i < 4; ++i) {
        OptPrioridad[size_t(i)] = new QRadioButton(prioridades.at(i), FrmPrioridad);
        OptPrioridad[size_t(i)]->setObjectName(nombres.at(i));
        hp->addWidget(OptPrioridad[size_t(i)]);
        // The operator's choice changes the loaded row's priority at once and reloads the list.
        connect(OptPrioridad[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            m_modelo.Prioridad = i + 1;
            ActualizaPrioridadTarea(m_modelo, i + 1);
        });
        connect(OptPrioridad[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) m_modelo.Prioridad = i + 1;
        });
    }
    f3->addWidget(FrmPrioridad);
    f3->addWidget(etiqueta(QStringLiteral("Estado:")));
    f3->addWidget(nuevoCampo(QStringLiteral("CodigoEstado"), 40, this));
    lblEstado = new QLabel(this);
    lblEstado->setObjectName(QStringLiteral("lblEstado"));
    lblEstado->setAlignment(Qt::AlignCenter);
    lblEstado->setMinimumWidth(140);
    lblEstado->setAutoFillBackground(true);
    lblEstado->setFrameShape(QFrame::Panel);
    f3->addWidget(lblEstado);
    lblTareaIn = new QLabel(QStringLiteral("TAREA INICIADA"), this);
    lblTareaIn->setObjectName(QStringLiteral("lblTareaIn"));
    lblTareaIn->setAlignment(Qt::AlignCenter);
    lblTareaIn->setStyleSheet(
        QStringLiteral("background-color: rgb(255,128,0); color: black; font-weight: bold; padding: 2px;"));
    lblTareaIn->setVisible(false);
    f3->addWidget(lblTareaIn);
    f3->addStretch(1);
    ChkRapida = m_c.ChkRapida ? m_c.ChkRapida : new QCheckBox(QStringLiteral("Carga Rapida>"), this);
    ChkRapida->setParent(this);
    ChkRapida->setVisible(true);
    f3->addWidget(ChkRapida);
    CmdPantComp = new QPushButton(QStringLiteral("Pant. completa"), this);
    CmdPantComp->setObjectName(QStringLiteral("CmdPantComp"));
    f3->addWidget(CmdPantComp);
    v->addLayout(f3);

    // The task line.
    lblTitulo1 = new QLabel(QStringLiteral("Código         Descripción"), this);
    lblTitulo1->setObjectName(QStringLiteral("lblTitulo1"));
    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(lblTitulo1, 1);
    auto* tiempo = etiqueta(QStringLiteral("Tiempo"));
    tiempo->setFixedWidth(56 + 46 + QzArribaAbajoAncho());
    cabecera->addWidget(tiempo);
    auto* f4 = new QHBoxLayout;
    f4->addWidget(nuevoCampo(QStringLiteral("IdTarea"), 56, this));
    f4->addWidget(nuevoCampo(QStringLiteral("Descripcion"), 0, this), 1);
    f4->addWidget(nuevoCampo(QStringLiteral("TiempoEstimado"), 56, this));
    QzArribaAbajo1 = new QSpinBox(this);
    QzArribaAbajo1->setObjectName(QStringLiteral("QzArribaAbajo1"));
    QzArribaAbajo1->setRange(-10, 100000);
    QzArribaAbajo1->setSingleStep(10);
    QzArribaAbajo1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QzArribaAbajo1->setFixedWidth(QzArribaAbajoAncho() + 40);
    QzArribaAbajo1->setToolTip(QStringLiteral("Minutos"));
    connect(QzArribaAbajo1, &QSpinBox::valueChanged, this, [this](int v) {
        QzArribaAbajo_Change(m_modelo, v);
        if (v < 0) QzArribaAbajo1->setValue(0);
    });
    f4->addWidget(QzArribaAbajo1);
    v->addLayout(cabecera);
    v->addLayout(f4);

    // Observations: caption, formatting toolbar with the requester and rate boxes on its right.
    auto* f5 = new QHBoxLayout;
    lblTitulo2 = new QLabel(QStringLiteral("Observaciones"), this);
    lblTitulo2->setObjectName(QStringLiteral("lblTitulo2"));
    f5->addWidget(lblTitulo2);
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(16, 16));
    struct B {
        const char* key;
        const char* tip;
        const char* icono;
        const char* texto;
    };
    const B formato[] = {
        {"Cut", "Cortar", "edit-cut", "Cortar"},
        {"Copy", "Copiar", "edit-copy", "Copiar"},
        {"Paste", "Pegar", "edit-paste", "Pegar"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Spell Check", "Corrector ortografico", "tools-check-spelling", "Ortografía"},
        {"Bold", "Bold", "format-text-bold", "N"},
        {"Italic", "Italic", "format-text-italic", "K"},
        {"Underline", "Underline", "format-text-underline", "S"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Align Left", "Alinear Izquierda", "format-justify-left", "Izq."},
        {"Center", "Centrar", "format-justify-center", "Centro"},
        {"Align Right", "Alinear Derecha", "format-justify-right", "Der."},
        {nullptr, nullptr, nullptr, nullptr},
        {"Font", "Fuente", "preferences-desktop-font", "Fuente"},
        {"Font Color", "Color", "format-text-color", "Color"},
        {"Bullets", "Insertar Viñetas", "format-list-unordered", "Viñetas"},
    };
    for (const B& b : formato) {
        if (!b.key) {
            tbToolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        const QIcon ic = ui::Icono(QString::fromLatin1(b.icono));
        QAction* a = ic.isNull() ? tbToolBar->addAction(QString::fromUtf8(b.texto)) : tbToolBar->addAction(ic, key);
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(rtxtFields, key); });
    }
    MenuPlantilla = new QMenu(this);
    BotonPlantilla = new QToolButton(tbToolBar);
    BotonPlantilla->setObjectName(QStringLiteral("Plantilla"));
    BotonPlantilla->setText(QStringLiteral("Plantilla"));
    BotonPlantilla->setToolTip(QStringLiteral("Insertar Plantilla"));
    BotonPlantilla->setPopupMode(QToolButton::InstantPopup);
    BotonPlantilla->setMenu(MenuPlantilla);
    tbToolBar->addWidget(BotonPlantilla);
    f5->addWidget(tbToolBar, 1);
    v->addLayout(f5);
    // The requester (at its design width) and the rate, right-aligned on the state's line, before
    // "Carga Rapida>": a line of their own would take its height from the task list at 800 pixels,
    // and on the formatting toolbar's line they would push its buttons out of sight.
    QLineEdit* importe = nuevoCampo(QStringLiteral("VALORHORA_S_IVA"), 80, this);
    // An amount, never negative: letters are refused as they are typed.
    importe->setValidator(new ui::ValidadorImporte(false, importe));
    TxtImporte = new QLabel(QStringLiteral("Importe sin IVA"), this);
    TxtImporte->setObjectName(QStringLiteral("TxtImporte"));
    // Where the line is short (the panel docked beside the list) the requester's box gives way
    // first, down to a few characters.
    QLineEdit* solicitante = nuevoCampo(QStringLiteral("Solicitante"), 0, this);
    solicitante->setMinimumWidth(base::TwipsAPixeles(1200));
    solicitante->setMaximumWidth(base::TwipsAPixeles(3240));
    solicitante->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    int enFila = f3->indexOf(ChkRapida);
    f3->insertWidget(enFila++, etiqueta(QStringLiteral("Solicitante:")));
    f3->insertWidget(enFila++, solicitante, 100);
    f3->insertWidget(enFila++, TxtImporte);
    f3->insertWidget(enFila++, importe);
    f3->insertSpacing(enFila, 12);

    // The observations box beside the quick-entry frame.
    auto* f6 = new QHBoxLayout;
    rtxtFields = new ui::CajaTextoRico(this);
    rtxtFields->setObjectName(QStringLiteral("rtxtFields"));
    rtxtFields->setDocument(m_modelo.rtxtFields());
    rtxtFields->setMinimumHeight(60);
    f6->addWidget(rtxtFields, 3);
    FrmCargaRapida = construyeCargaRapida();
    f6->addWidget(FrmCargaRapida, 4);
    v->addLayout(f6, 1);

    // The extra data a task type asks for.
    frmDatosAdic = new QGroupBox(this);
    frmDatosAdic->setObjectName(QStringLiteral("frmDatosAdic"));
    auto* gd = new QGridLayout(frmDatosAdic);
    gd->setContentsMargins(4, 2, 4, 2);
    const std::tuple<const char*, const char*, int, int> extras[] = {{"FhPresentacion", "Fh Pres:", 0, 0},
                                                                     {"FhEmision", "Fh Emisión:", 0, 2},
                                                                     {"NroExp", "Nro Exp:", 1, 0},
                                                                     {"FhEntrega", "Fh Entrega:", 1, 2}};
    for (const auto& [df, texto, r, col] : extras) {
        auto* l = new QLabel(QString::fromUtf8(texto), frmDatosAdic);
        l->setObjectName(QStringLiteral("lblLabels"));
        l->setProperty("DataField", QString::fromLatin1(df));
        gd->addWidget(l, r, col);
        gd->addWidget(nuevoCampo(QString::fromLatin1(df), 110, frmDatosAdic), r, col + 1);
    }
    frmDatosAdic->setVisible(false);
    v->addWidget(frmDatosAdic);

    Timer1 = new base::Reloj(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &base::Reloj::timeout, this, [this] {
        m_modelo.lblTareaIn = !m_modelo.lblTareaIn;
        lblTareaIn->setVisible(m_modelo.lblTareaIn);
    });

    connect(&m_modelo, &PanelTareas::textoCambiado, this, &FrmCargaTareas::alCambiarTexto);
    // The whole-task check of a save goes through every field, each telling of its outcome: the
    // panel shows them once, on the next turn of the event loop (a message of the check shows it
    // too), or with the save's own refresh when the check passed and the save ran.
    connect(&m_modelo, &PanelTareas::estadoCambiado, this, [this] {
        if (!m_modelo.ValidandoTarea) {
            m_refrescoDiferido = false;
            Refresca();
            return;
        }
        if (std::exchange(m_refrescoDiferido, true)) return;
        base::Operacion::AlTerminar(
            [this] {
                if (std::exchange(m_refrescoDiferido, false)) Refresca();
            },
            this);
    });
    connect(&m_modelo, &PanelTareas::focoPedido, this, [this](const QString& df, bool selecciona) {
        QLineEdit* e = txtFields(df);
        if (!e || !e->isVisible() || !e->isEnabled()) return;
        e->setFocus();
        if (selecciona) e->selectAll();
    });
    connect(MenuPlantilla, &QMenu::triggered, this,
            [this](QAction* a) { AplicaPlantilla(m_modelo.rtxtFields(), MenuPlantilla->actions().indexOf(a) + 1); });
}

QWidget* FrmCargaTareas::construyeCargaRapida() {
    QWidget* marco = m_c.FrmCargaRapida ? m_c.FrmCargaRapida : new QWidget(this);
    marco->setParent(this);
    auto* caja = new QGroupBox(QStringLiteral("CARGA RAPIDA NUEVA ORDEN DE TRABAJO POR SERVICIOS"), marco);
    auto* vm = new QVBoxLayout(marco);
    vm->setContentsMargins(0, 0, 0, 0);
    vm->addWidget(caja);
    auto* g = new QGridLayout(caja);
    g->setContentsMargins(4, 2, 4, 2);
    g->setSpacing(2);
    const QStringList titulos = {QStringLiteral("Cliente"), QStringLiteral("Tarea"), QStringLiteral("Horas"),
                                 QStringLiteral("Min."), QStringLiteral("  Observaciones")};
    for (int i = 0; i < 5; ++i) {
        LblCli[size_t(i)] = new QLabel(titulos.at(i), caja);
        LblCli[size_t(i)]->setObjectName(QStringLiteral("LblCli"));
        LblCli[size_t(i)]->setProperty("index", i);
    }
    for (int i = 1; i <= 4; ++i) {
        auto* l = new QListWidget(caja);
        l->setObjectName(QStringLiteral("LstCli"));
        l->setProperty("index", i);
        l->installEventFilter(this);
        // One bold line per item: the list lays out thousands of customers without measuring each.
        l->setUniformItemSizes(true);
        // A few lines are enough to pick from (they scroll): the frame shown must not make the
        // panel, and so the main window, taller than a laptop's screen.
        l->setMinimumHeight(36);
        LstCli[size_t(i)] = l;
        connect(l, &QListWidget::itemClicked, this,
                [this, i, l](QListWidgetItem* it) { LstCli_Click(m_modelo, i, l->row(it)); });
        connect(l, &QListWidget::currentItemChanged, this, [](QListWidgetItem* actual, QListWidgetItem* anterior) {
            if (anterior) anterior->setBackground(kBlanco);
            if (actual) actual->setBackground(kVerde);
        });
    }
    MsgCli = new QListWidget(caja);
    MsgCli->setObjectName(QStringLiteral("MsgCli"));
    MsgCli->setMinimumHeight(36);
    connect(MsgCli, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { MsgCli_Click(m_modelo, MsgCli->row(it)); });
    RichTextBox1 = new ui::CajaTextoRico(caja);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setDocument(m_modelo.RichTextBox1());
    CmdGrabaRapido = new QPushButton(QStringLiteral("[F2] Grabar"), caja);
    CmdGrabaRapido->setObjectName(QStringLiteral("CmdGrabaRapido"));
    CmdGrabaRapido->setVisible(false);

    g->addWidget(LblCli[0], 0, 0);
    g->addWidget(LblCli[1], 0, 1);
    g->addWidget(LblCli[2], 0, 2);
    g->addWidget(LblCli[3], 0, 3);
    g->addWidget(LblCli[4], 0, 4);
    g->addWidget(CmdGrabaRapido, 0, 5);
    g->addWidget(LstCli[4], 1, 0, 2, 1);
    g->addWidget(LstCli[1], 1, 1, 2, 1);
    g->addWidget(LstCli[2], 1, 2);
    g->addWidget(LstCli[3], 1, 3);
    g->addWidget(MsgCli, 2, 2, 1, 2);
    g->addWidget(RichTextBox1, 1, 4, 2, 2);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(4, 3);
    for (int i : {2, 3}) LstCli[size_t(i)]->setMaximumWidth(52);
    connect(&m_modelo, &PanelTareas::estadoCambiado, this, [this] {
        // The grids are (re)filled after a load, or when the model's rows changed otherwise.
        int filas = 0;
        for (int i = 1; i <= 4; ++i) filas += int(m_modelo.LstCli[i].size());
        if (m_modelo.CargasRapidas != m_cargaRapidaMostrada || filas + m_modelo.MsgCli.size() != property("filasRapidas").toInt())
            llenaGrillas();
    });
    marco->setVisible(ChkRapida->isChecked());
    connect(ChkRapida, &QCheckBox::toggled, marco, &QWidget::setVisible);
    return marco;
}

void FrmCargaTareas::llenaGrillas() {
    m_cargaRapidaMostrada = m_modelo.CargasRapidas;
    int filas = 0;
    for (int i = 1; i <= 4; ++i) {
        QListWidget* l = LstCli[size_t(i)];
        const QSignalBlocker b(l);
        llenaGrilla(l, m_modelo.LstCli[i]);
        filas += int(m_modelo.LstCli[i].size());
        if (m_modelo.FilaActual[i] >= 0) l->setCurrentRow(m_modelo.FilaActual[i]);
    }
    const QSignalBlocker b(MsgCli);
    llenaGrilla(MsgCli, m_modelo.MsgCli);
    setProperty("filasRapidas", filas + int(m_modelo.MsgCli.size()));
}

void FrmCargaTareas::alCambiarTexto(const QString& dataField, int matriz) {
    if (matriz != int(Matriz::txtFields)) return;
    QLineEdit* e = txtFields(dataField);
    if (!e) return;
    const QString t = m_modelo.texto(dataField);
    if (e->text() != t) {
        const QSignalBlocker b(e);
        e->setText(t);
    }
}

void FrmCargaTareas::Refresca() {
    ++Refrescos;
    // What the check told and had left for later is shown now.
    m_refrescoDiferido = false;
    for (const Campo& c : m_modelo.campos()) {
        QLineEdit* e = txtFields(c.DataField);
        if (!e) continue;
        if (c.DataField.compare(QLatin1String("CUENTA"), Qt::CaseInsensitive) == 0) {
            // Closed for a real order, the account box still takes a click: the focus goes there
            // and what is typed next lands nowhere, instead of in the box that had the focus.
            e->setEnabled(true);
            e->setReadOnly(!c.Habilitado);
            if (!e->hasFocus()) fondo(e, c.Habilitado ? kBlanco : kGris);
        } else {
            e->setEnabled(c.Habilitado);
        }
        if (e->parentWidget() == frmDatosAdic) {
            e->setVisible(c.Visible);
            for (QLabel* l : frmDatosAdic->findChildren<QLabel*>())
                if (l->property("DataField").toString().compare(c.DataField, Qt::CaseInsensitive) == 0) {
                    l->setVisible(c.Visible);
                    l->setEnabled(c.Habilitado);
                }
        }
    }
    frmDatosAdic->setVisible(m_modelo.frmDatosAdic);
    lblCliente->setText(m_modelo.lblCliente);
    lblTecnico->setText(m_modelo.lblTecnico);
    lblEstado->setText(m_modelo.lblEstado);
    QPalette pal = lblEstado->palette();
    pal.setColor(QPalette::Window, m_modelo.lblEstadoFondo);
    pal.setColor(QPalette::WindowText, Qt::black);
    lblEstado->setPalette(pal);
    if (m_modelo.Timer1 && !Timer1->isActive()) Timer1->start();
    if (!m_modelo.Timer1 && Timer1->isActive()) Timer1->stop();
    lblTareaIn->setVisible(m_modelo.lblTareaIn);
    Boton(QStringLiteral("Borrar"))->setEnabled(m_modelo.BorrarHabilitado);
    Boton(QStringLiteral("Consultar"))->setEnabled(m_modelo.ConsultarHabilitado);
    fondo(rtxtFields, m_modelo.MarcaDiario ? kCian : kBlanco);
    rtxtFields->setPlaceholderText(m_modelo.AyudaObservaciones);
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker b(OptPrioridad[size_t(i)]);
        if (m_modelo.Prioridad == i + 1) OptPrioridad[size_t(i)]->setChecked(true);
    }
    if (m_modelo.Prioridad == 0) {
        for (QRadioButton* o : OptPrioridad) o->setAutoExclusive(false), o->setChecked(false), o->setAutoExclusive(true);
    }
    {
        const QSignalBlocker b(QzArribaAbajo1);
        QzArribaAbajo1->setValue(m_modelo.QzArribaAbajoValor);
        QzArribaAbajo1->setSingleStep(m_modelo.QzArribaAbajoIntervalo);
    }
    TxtImporte->setVisible(m_modelo.TxtImporteVisible);
    for (int i = 1; i <= 4; ++i) {
        QListWidget* l = LstCli[size_t(i)];
        if (m_modelo.FilaActual[i] >= 0 && m_modelo.FilaActual[i] < l->count() &&
            l->currentRow() != m_modelo.FilaActual[i]) {
            const QSignalBlocker b(l);
            if (QListWidgetItem* a = l->currentItem()) a->setBackground(kBlanco);
            l->setCurrentRow(m_modelo.FilaActual[i]);
            if (QListWidgetItem* a = l->currentItem()) a->setBackground(kVerde);
            l->scrollToItem(l->currentItem());
        }
    }
}

void FrmCargaTareas::PideCargaRapida() {
    m_cargaRapidaPendiente = true;
    if (FrmCargaRapida->isVisible()) leeCargaRapida();
}

// A failed read leaves the grids as they are, as it did when the start-up read them among its steps.
// On a big company the counts take seconds: the operator who opened the frame sees the wait.
void FrmCargaTareas::leeCargaRapida() {
    m_cargaRapidaPendiente = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    base::RunSteps({[this] { CargaRapida(m_modelo); }}, base::SkipSilently);
    QApplication::restoreOverrideCursor();
}

bool FrmCargaTareas::eventFilter(QObject* obj, QEvent* ev) {
    // The frame's rows are watched only for their layout requests.
    if (PanelDesplazable && obj == PanelDesplazable->widget()) {
        if (ev->type() == QEvent::LayoutRequest) altoMinimoPanel();
        return QWidget::eventFilter(obj, ev);
    }
    if (obj == Acople && ev->type() == QEvent::Resize) repartoAcople();
    // Read before the frame paints, so it never shows empty grids.
    if (ev->type() == QEvent::Show && obj == FrmCargaRapida && m_cargaRapidaPendiente) leeCargaRapida();
    if (ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // The window previews keys: on the "Tareas" page the function keys press the toolbar.
        if (obj->isWidgetType() && static_cast<QWidget*>(obj)->window() == &m_f && teclaVentana(ke)) return true;
        if (auto* e = qobject_cast<QLineEdit*>(obj); e && m_campos.values().contains(e)) {
            const QString df = e->property("DataField").toString();
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                Campo_Valida(m_modelo, df);
                if (!m_modelo.HayError) e->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
                int codigo = ke->text().at(0).unicode();
                inhouse::gCampos().FiltraTecla(e, codigo);
                if (codigo == 0) return true;
            }
        }
        if (auto* l = qobject_cast<QListWidget*>(obj); l && l->objectName() == QLatin1String("LstCli")) {
            const int i = l->property("index").toInt();
            if (ke->key() >= 0x20 && ke->key() < 0xFFFF && !ke->text().isEmpty()) LstCli_KeyDown(m_modelo, i, ke->key());
        }
    } else if (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut) {
        if (auto* e = qobject_cast<QLineEdit*>(obj); e && m_campos.values().contains(e)) {
            const bool entra = ev->type() == QEvent::FocusIn;
            fondo(e, entra ? kCian : e->isReadOnly() ? kGris : kBlanco);
            if (!entra) SaleDeCampo(m_modelo, e->property("DataField").toString());
            if (entra) {
                m_modelo.CampoActivo = e->property("DataField").toString();
                m_modelo.MatrizActiva = Matriz::txtFields;
                m_modelo.ConsultarHabilitado = !e->property("Tag").toString().trimmed().isEmpty() && !e->isReadOnly();
                Boton(QStringLiteral("Consultar"))->setEnabled(m_modelo.ConsultarHabilitado);
                e->selectAll();
                EntraEnCampo(m_modelo, m_modelo.CampoActivo);
                // A refused order sends the focus back to its number while this box is still being
                // entered: the box's own focus handling, which would follow, must not leave it
                // coloured, selected and with a blinking cursor beside the box that has the focus.
                if (e->window()->focusWidget() != e) {
                    fondo(e, e->isReadOnly() ? kGris : kBlanco);
                    e->deselect();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(obj, ev);
}

namespace {
// F5 in a filter box of the task list (customer, task, plate): the look-up of the box's own tag,
// written into it, and the focus moves on as after Enter (the list's filters take what is typed).
// False when the focus is in no such box: F5 is then the panel's "Consultar".
bool consultaFiltroDeLista(const QList<QLineEdit*>& delPanel) {
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!e || delPanel.contains(e) || e->objectName() != QLatin1String("txtFields")) return false;
    const QString tag = e->property("Tag").toString().trimmed();
    if (tag.isEmpty()) return true;
    try {
        if (tag.compare(QLatin1String("fecha"), Qt::CaseInsensitive) == 0) {
            QString fecha = e->text();
            if (inhouse::gUtil().PideFecha(fecha) && base::IsDate(fecha))
                e->setText(base::CDate(fecha).date().toString(QStringLiteral("dd/MM/yyyy")));
        } else if (const std::optional<QString> elegido = ModGlobal::ConsultaPorEtiqueta(tag)) {
            e->setText(*elegido);
        }
    } catch (const base::VbError& err) {
        base::MsgBox(err.Description(), base::vb::Critical, QStringLiteral("Aviso al operador!!!"));
        return true;
    }
    if (e->window()->focusWidget() == e) inhouse::gCampos().SiguienteCampo(13);
    return true;
}
} // namespace

bool FrmCargaTareas::teclaVentana(QKeyEvent* e) {
    if (!m_f.Pestanas() || m_f.Pestanas()->currentIndex() != app::pagina::Tareas) return false;
    if (e->isAutoRepeat()) return false;
    QString key;
    switch (e->key()) {
    case Qt::Key_F3: key = QStringLiteral("Nuevo"); break;
    case Qt::Key_F10: key = QStringLiteral("Borrar"); break;
    case Qt::Key_F5:
        if (consultaFiltroDeLista(m_campos.values())) return true;
        key = QStringLiteral("Consultar");
        break;
    case Qt::Key_F2: key = QStringLiteral("Guardar"); break;
    case Qt::Key_Escape: key = QStringLiteral("Cancelar"); break;
    case Qt::Key_F:
        if (e->modifiers() == Qt::ControlModifier) key = QStringLiteral("Buscar");
        break;
    default: break;
    }
    if (key.isEmpty()) return false;
    TBarTareas_ButtonClick(key);
    return true;
}

void FrmCargaTareas::TBarTareas_ButtonClick(const QString& key) {
    m_modelo.SinAvisos = false;
    const QString k = key.toUpper();
    QAbstractItemView* lista = m_c.LvwDiario;
    const QString soloRealizadas = QStringLiteral(
        "No puede Grabar una tarea realizada desde esta opcion, por favor seleccione Cargar Tareas y editarla");
    if (EsLadoValido(key)) {
        QAction* a = Boton(key);
        if (a->isChecked() || m_f.LadoAcople.compare(key, Qt::CaseInsensitive) != 0) {
            m_f.LadoAcople = a->objectName();
            AcoplarPanelTareas(true);
        } else {
            a->setChecked(true);
        }
        return;
    }
    // One action at a time, one per press: a save that yields (its reads let the windows paint)
    // must not find a second F2, a "Nuevo" or a delete running inside it, nor leave a second F2
    // pressed meanwhile to run on the cleared panel after it.
    ui::AccionVentana accion(this);
    if (!accion) {
        if (accion.Ocupada() && m_f.BarraDeEstado())
            m_f.BarraDeEstado()->showMessage(base::Operacion::TextoEnCurso(), 5000);
        return;
    }
    if (k == QLatin1String("NUEVO")) {
        NuevaEntrada(m_modelo);
        for (QWidget* w :
             {static_cast<QWidget*>(LstCli[4]), static_cast<QWidget*>(LstCli[1]), static_cast<QWidget*>(MsgCli)}) {
            w->setEnabled(true);
            w->setVisible(true);
        }
    } else if (k == QLatin1String("BORRAR")) {
        if (Boton(key)->isEnabled()) EliminarTarea(m_modelo);
    } else if (k == QLatin1String("CONSULTAR")) {
        ConsultarCampo(m_modelo);
    } else if (k == QLatin1String("GUARDAR")) {
        if (m_modelo.Realizadas()) {
            base::MsgBox(soloRealizadas, base::vb::OKOnly);
            return;
        }
        bool fallo = false;
        if (ValidarTarea(m_modelo)) AvisaGrabada(GrabaTarea(m_modelo, true, fallo, false));
    } else if (k == QLatin1String("CANCELAR")) {
        LimpiarTarea(m_modelo);
        if (CmdPantComp->text() == QLatin1String("Pant. completa")) CmdPantComp_Click();
    } else if (k == QLatin1String("BUSCAR")) {
        if (lista) ui::FrmBuscar::Mostrar(lista, &m_f);
    } else if (k == QLatin1String("EXPORTAR")) {
        if (!lista) return;
        bool marcadas = false;
        const QAbstractItemModel* m = lista->model();
        for (int i = 0; m && i < m->rowCount() && !marcadas; ++i)
            marcadas = m->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const auto r = ui::ModExportarExcel::ExportarListView(lista, true, marcadas, -1, -1, -1);
        if (!r.error.isEmpty()) base::MsgBox(r.error, base::vb::Exclamation);
    } else if (k == QLatin1String("FINALIZAR SELECCIONADAS")) {
        FinalizarSeleccionadas();
    } else if (k == QLatin1String("EMAIL")) {
        // The order is saved first (a new one gets its number), then its mail goes out.
        m_modelo.SinAvisos = true;
        bool fallo = false;
        if (ValidarTarea(m_modelo)) {
            const QString cuenta = m_modelo.texto(QStringLiteral("CUENTA"));
            const ResultadoGrabacion r = GrabaTarea(m_modelo, true, fallo, false);
            AvisaGrabada(r);
            if (r.grabada) EnviaMailCliente(cuenta, r.orden);
        }
        m_modelo.SinAvisos = false;
    } else if (k == QLatin1String("HORAS")) {
        LlamarTareasDiarias(m_modelo, lista && lista->currentIndex().isValid());
    }
    // "OutLook" and any other key: nothing.
}

void FrmCargaTareas::AvisaGrabada(const ResultadoGrabacion& r) {
    if (!r.grabada || !m_f.BarraDeEstado()) return;
    QString texto = QStringLiteral("Tarea grabada");
    if (r.orden.size() == 13)
        texto += QStringLiteral(" en la O.T. %1-%2-%3").arg(r.orden.left(4), r.orden.mid(4, 8), r.orden.mid(12, 1));
    m_f.BarraDeEstado()->showMessage(texto + QLatin1Char('.'), 20000);
}

void FrmCargaTareas::FinalizarSeleccionadas() {
    QAbstractItemModel* lista = m_c.LvwDiario ? m_c.LvwDiario->model() : nullptr;
    if (m_modelo.Realizadas()) {
        base::MsgBox(
            QStringLiteral("No puede Grabar una tarea realizada desde esta opcion, por favor seleccione Cargar Tareas y "
                           "editarla"),
            base::vb::OKOnly);
        return;
    }
    bool marcada = false;
    for (int i = 0; lista && i < lista->rowCount() && !marcada; ++i)
        marcada = lista->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const FinalizacionMarcadas r = FinalizarMarcadas(lista);
    // The list reloads once, whatever was finished or refused, and its load clears every tick (the
    // notice of the finish then finds it read after it); with nothing ticked the command only
    // reloads. The line the panel holds shows the state it was left in, as the list does.
    if (m_c.RecargaLista) m_c.RecargaLista();
    if (!r.finalizadas.isEmpty()) RefrescaEstadoCargado(m_modelo);
    if (!marcada) return;
    base::MsgBox(TextoFinalizadas(r), r.completa() ? base::vb::Information : base::vb::Exclamation,
                 QStringLiteral("Aviso al Usuario"));
}

void FrmCargaTareas::CmdPantComp_Click() {
    QWidget* filtros = m_c.FrmTareas;
    if (CmdPantComp->text() == QLatin1String("Pant. completa")) {
        if (m_c.MsfgTarea) m_c.MsfgTarea->setVisible(false);
        m_f.LadoAcople = QStringLiteral("Abajo");
        AcoplarPanelTareas(true);
        ZonaLista->setVisible(false);
        if (m_c.CmdContraer) m_c.CmdContraer->setVisible(false);
        for (const char* l : {"Izquierda", "Derecha", "Arriba", "Abajo"}) Boton(QString::fromLatin1(l))->setEnabled(false);
        CmdPantComp->setText(QStringLiteral("Pant. normal"));
        ChkRapida->setChecked(true);
        FrmCargaRapida->setVisible(true);
        for (int i : {0, 1, 4}) LblCli[size_t(i)]->setVisible(false);
        RichTextBox1->setVisible(false);
        if (filtros) filtros->setVisible(false);
        const bool provisoria = m_modelo.campo(QStringLiteral("CUENTA"))->Habilitado;
        LstCli[4]->setVisible(provisoria);
        LstCli[1]->setVisible(provisoria);
        MsgCli->setVisible(true);
        // Entering the full-page view ends the worked-hours marking.
        EntraVistaCompleta(m_modelo);
    } else if (CmdPantComp->text() == QLatin1String("Pant. normal")) {
        if (filtros) filtros->setVisible(true);
        if (m_c.MsfgTarea) m_c.MsfgTarea->setVisible(true);
        ChkRapida->setChecked(false);
        ZonaLista->setVisible(true);
        m_f.LadoAcople = QStringLiteral("Abajo");
        m_ladoAplicado.clear();
        m_largoRepartido = -1;
        AcoplarPanelTareas(true);
        for (const char* l : {"Izquierda", "Derecha", "Arriba", "Abajo"}) Boton(QString::fromLatin1(l))->setEnabled(true);
        if (m_c.CmdContraer) m_c.CmdContraer->setVisible(true);
        CmdPantComp->setText(QStringLiteral("Pant. completa"));
    }
}

void FrmCargaTareas::CmdCliente_Click() {
    try {
        lookups::FrmCliEventual f(&m_f);
        f.esCliente = true;
        if (QLineEdit* c = f.Campo(QStringLiteral("Contacto"))) c->setText(m_modelo.texto(QStringLiteral("razon_social")));
        f.exec();
        // The account stored (or found by its document) becomes the task's customer, and the
        // operator reads that it was stored.
        if (!f.Aceptar || f.gCodigo.trimmed().isEmpty()) return;
        const bool tomado = TomaClienteNuevo(m_modelo, f.gCodigo);
        // The account as stored (one found by its document keeps its own name, whatever was typed).
        const QString nombre = tomado ? m_modelo.lblCliente
                                      : data::gBaseDatos()
                                            .DatosTabla(QStringLiteral("MA_CUENTAS"), f.gCodigo.trimmed(),
                                                        QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"))
                                            .toString();
        if (m_f.BarraDeEstado())
            m_f.BarraDeEstado()->showMessage(
                TextoClienteGrabado(f.gCodigo, nombre, f.UltimaAlta().resultado == lookups::ResultadoAlta::Agregada, tomado,
                                    HayOrdenNumerada(m_modelo)),
                20000);
    } catch (...) {
    }
}

void FrmCargaTareas::AcoplarPanelTareas(bool grabarYa) {
    QString lado = m_f.LadoAcople;
    // Each side places the panel beside the list on that side; "Abajo" (also for an unknown side
    // read from an edited row) below it.
    const bool vertical = !(lado.compare(QLatin1String("Izquierda"), Qt::CaseInsensitive) == 0 ||
                            lado.compare(QLatin1String("Derecha"), Qt::CaseInsensitive) == 0);
    const bool panelPrimero = lado.compare(QLatin1String("Arriba"), Qt::CaseInsensitive) == 0 ||
                              lado.compare(QLatin1String("Izquierda"), Qt::CaseInsensitive) == 0;
    QWidget* panel = m_c.FrmCargaTareas;
    if (m_ladoAplicado.compare(lado, Qt::CaseInsensitive) != 0) {
        Acople->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        Acople->insertWidget(panelPrimero ? 0 : 1, panel);
        // Below or above: the panel's rows keep their height. Beside: it may be narrower than its
        // rows and scrolls; the list keeps its share and the boundary can be dragged.
        m_ladoAplicado = lado;
        altoMinimoPanel();
        m_largoRepartido = -1;
    }
    repartoAcople();
    for (const char* l : {"Arriba", "Derecha", "Izquierda", "Abajo"}) {
        QAction* a = Boton(QString::fromLatin1(l));
        const QSignalBlocker b(a);
        a->setChecked(lado.compare(QLatin1String(l), Qt::CaseInsensitive) == 0);
    }
    if (grabarYa) {
        m_grabaLado->stop();
        GrabaLadoPanel(lado);
    } else {
        m_grabaLado->start();
    }
}

void FrmCargaTareas::altoMinimoPanel() {
    const bool beside = Acople && Acople->orientation() == Qt::Horizontal;
    PanelDesplazable->setMinimumHeight(beside ? 0 : PanelDesplazable->widget()->minimumSizeHint().height());
}

void FrmCargaTareas::repartoAcople() {
    // The splitter gets its size only once the page is laid out (a start on another page, a window
    // resized while the page is hidden): the share follows each new size, as the page's layout
    // has always followed the window's height. A handle dragged meanwhile holds until then.
    if (ZonaLista->isHidden()) return; // the full-page view shows the panel alone
    const bool vertical = Acople->orientation() == Qt::Vertical;
    const int total = vertical ? Acople->height() : Acople->width();
    if (total <= 0 || total == m_largoRepartido) return;
    const bool panelPrimero = Acople->indexOf(m_c.FrmCargaTareas) == 0;
    // The panel's part. Beside the list, the list keeps a little less than half of the page's
    // width: at least 40 % of the window's, its margins aside.
    const int parte = vertical ? total - total / 2 : total * 55 / 100;
    Acople->setSizes(panelPrimero ? QList<int>{parte, total - parte} : QList<int>{total - parte, parte});
    m_largoRepartido = total;
}

void FrmCargaTareas::CargaIconos() {
    MenuPlantilla->clear();
    for (const QString& t : CargaPlantillas()) MenuPlantilla->addAction(t);
}

} // namespace tasks
