// The two lot windows. Both lay out the same way: the toolbar, the light-green article label, the
// grid and the two buttons.
#include "vouchers/lots/FrmCargaLotesySeries.h"
#include "vouchers/lots/FrmLoteyPosicion.h"
#include "vouchers/lots/VentanasLotes.h"
#include "vouchers/lots/VistaLotes.h"

#include "data/Twips.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace vouchers::lotes {

namespace {

// The widgets of one window as arma hands them over. The dialog owns them through Qt's parent
// relation, so these are plain pointers for the constructor to copy.
struct Partes {
    QToolBar* barra;
    QLabel* etiqueta;
    VistaLotes* grilla;
    QPushButton* aceptar;
    QPushButton* cancelar;
};

// Builds the layout shared by both windows. consejos decides how many toolbar buttons there are,
// one per tooltip, and must not hold more entries than there are icons.
Partes arma(QDialog* d, TablaLotes& tabla, const QString& textoAceptar, const QStringList& consejos) {
    d->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    d->resize(data::TwipsAPixeles(6675), data::TwipsAPixeles(4005));
    auto* capa = new QVBoxLayout(d);
    capa->setContentsMargins(0, 0, 0, 6);
    auto* barra = new QToolBar(d);
    const QStyle::StandardPixmap iconos[] = {QStyle::SP_ArrowDown, QStyle::SP_DialogResetButton, QStyle::SP_BrowserReload};
    for (int i = 0; i < consejos.size(); ++i) {
        QAction* a = barra->addAction(d->style()->standardIcon(iconos[i]), QString());
        a->setToolTip(consejos[i]);
        // The button's number starts at 1 and is what Toolbar1_ButtonClick receives, so the order
        // of the tooltips fixes the meaning of each button.
        a->setData(i + 1);
    }
    capa->addWidget(barra);
    auto* etiqueta = new QLabel(QStringLiteral("Artículo-Descripción"), d);
    etiqueta->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the green would not show.
    etiqueta->setAutoFillBackground(true);
    QPalette pal = etiqueta->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    etiqueta->setPalette(pal);
    etiqueta->setFont(QFont(QStringLiteral("Times New Roman"), 9, QFont::Normal, true));
    capa->addWidget(etiqueta);
    auto* grilla = new VistaLotes(d);
    // The view does not take ownership of the model. The table belongs to the caller's data
    // object, which must outlive the dialog.
    grilla->setModel(&tabla);
    grilla->horizontalHeader()->setStretchLastSection(true);
    capa->addWidget(grilla, 1);
    auto* botones = new QHBoxLayout;
    auto* aceptar = new QPushButton(textoAceptar, d);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), d);
    // Push buttons in a dialog are auto-default, so Enter could press one of them. Switched off,
    // Enter is left to the grid, where it moves the cursor.
    aceptar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    botones->addStretch(1);
    botones->addWidget(aceptar);
    botones->addStretch(1);
    botones->addWidget(cancelar);
    botones->addStretch(1);
    capa->addLayout(botones);
    return {barra, etiqueta, grilla, aceptar, cancelar};
}

// Every column as wide as its longest text (the caption included); an empty column keeps its width.
void ajustaAnchos(VistaLotes* v, const TablaLotes& t, QList<int> ocultas) {
    // Widths are estimated as characters times the width of an X plus 8 pixels of margin: a
    // longest text of 10 characters with an X of 9 pixels gives 98.
    const int x = v->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    for (int c = 0; c < t.columnas(); ++c) {
        if (ocultas.contains(c)) {
            v->setColumnHidden(c, true);
            continue;
        }
        qsizetype largo = t.titulo(c).size();
        for (int f = 0; f < t.filas(); ++f) largo = qMax(largo, t.texto(f, c).size());
        if (largo > 0) v->setColumnWidth(c, int(largo) * x + 8);
    }
}

} // namespace

// The data must be loaded before the window is built: the caption, the article text and the column
// widths are taken once, here, and do not follow later changes.
FrmCargaLotesySeries::FrmCargaLotesySeries(CargaLotesSeries& datos, QWidget* parent) : QDialog(parent), m_datos(datos) {
    const Partes p = arma(this, datos.tabla, QStringLiteral("F2 &Aceptar"),
                          {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                           QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada")});
    Toolbar1 = p.barra;
    lblArticulo = p.etiqueta;
    MSFlexGrid1 = p.grilla;
    CmdAceptar = p.aceptar;
    CmdCancelar = p.cancelar;
    setWindowTitle(datos.Caption);
    lblArticulo->setText(datos.ArticuloDescripcion);
    // Column 0 is hidden for incoming goods. It stays in the model, so column numbers are the same
    // for the view and the data.
    ajustaAnchos(MSFlexGrid1, datos.tabla, datos.EsConsultaDeSerieLote ? QList<int>{} : QList<int>{0});
    // With no rows the model answers an invalid index, and the grid starts without a current cell.
    MSFlexGrid1->setCurrentIndex(datos.tabla.index(0, datos.columnaCantidad()));
    MSFlexGrid1->teclaEnter = [this](int f, int c) { return m_datos.TeclaEnter(f, c); };
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmCargaLotesySeries::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmCargaLotesySeries::CmdCancelar_Click);
    connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar1_ButtonClick(a->data().toInt()); });
    // F2 goes through the same slot as the button, so a value still being typed is confirmed here
    // too.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &FrmCargaLotesySeries::CmdAceptar_Click);
}

void FrmCargaLotesySeries::CmdAceptar_Click() {
    // The value still in the editor counts: it goes through the check like any other edit.
    if (!MSFlexGrid1->confirmaEdicion()) return;
    // The dialog closes only when the data object accepted; otherwise it stays open with the table
    // as it is, for the operator to correct.
    if (m_datos.CmdAceptar_Click()) accept();
}

void FrmCargaLotesySeries::CmdCancelar_Click() {
    m_datos.CmdCancelar_Click();
    reject();
}

void FrmCargaLotesySeries::Toolbar1_ButtonClick(int indice) {
    // The open edit is confirmed first, so the value just typed is the one copied down. If the
    // check refuses it, the toolbar does nothing.
    if (!MSFlexGrid1->confirmaEdicion()) return;
    const QModelIndex i = MSFlexGrid1->currentIndex();
    if (!i.isValid()) return;
    if (indice == 1) m_datos.LlenarDesde(i.row(), i.column());
    else if (indice == 2) m_datos.BlanquearDesde(i.row(), i.column());
}

FrmLoteyPosicion::FrmLoteyPosicion(LotePosicion& datos, QWidget* parent) : QDialog(parent), m_datos(datos) {
    const Partes p = arma(this, datos.tabla, QStringLiteral("&Aceptar"),
                          {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                           QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada"),
                           QStringLiteral("Proponer Automaticamente")});
    Toolbar1 = p.barra;
    lblArticulo = p.etiqueta;
    MSFlexGrid1 = p.grilla;
    CmdAceptar = p.aceptar;
    CmdCancelar = p.cancelar;
    setWindowTitle(datos.Caption);
    lblArticulo->setText(datos.ArticuloDescripcion);
    // Without lots the lot column is hidden rather than removed, which keeps the quantity at
    // kCantidad.
    ajustaAnchos(MSFlexGrid1, datos.tabla, datos.EsPosicionYLote ? QList<int>{} : QList<int>{1});
    // The cursor starts on the last row, which is the warehouse's stock without a position when
    // there is such a row.
    MSFlexGrid1->setCurrentIndex(datos.tabla.index(datos.tabla.filas() - 1, LotePosicion::kCantidad));
    MSFlexGrid1->teclaEnter = [this](int f, int c) { return m_datos.TeclaEnter(f, c); };
    // Only moves the focus: the operator still has to press the button, so Enter on the last row
    // does not accept the distribution by itself.
    MSFlexGrid1->alBotonAceptar = [this] { CmdAceptar->setFocus(); };
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmLoteyPosicion::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmLoteyPosicion::CmdCancelar_Click);
    connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar1_ButtonClick(a->data().toInt()); });
}

void FrmLoteyPosicion::CmdAceptar_Click() {
    if (!MSFlexGrid1->confirmaEdicion()) return;
    // The data object may ask the operator about a differing sum; a false answer keeps the window
    // open.
    if (m_datos.CmdAceptar_Click()) accept();
}

void FrmLoteyPosicion::CmdCancelar_Click() {
    m_datos.CmdCancelar_Click();
    reject();
}

void FrmLoteyPosicion::Toolbar1_ButtonClick(int indice) {
    if (!MSFlexGrid1->confirmaEdicion()) return;
    const QModelIndex i = MSFlexGrid1->currentIndex();
    // Without a current cell the column goes as -1, which makes Boton ignore the copy and clear
    // buttons, while the automatic proposal still runs because it needs no cell.
    m_datos.Boton(indice, i.isValid() ? i.row() : 0, i.isValid() ? i.column() : -1);
    if (indice == 3) MSFlexGrid1->setCurrentIndex(m_datos.tabla.index(m_datos.tabla.filas() - 1, LotePosicion::kCantidad));
}

// Has to run before the first Muestra that should open a window, since without an installed step
// Muestra accepts the loaded table unseen. Each step builds its dialog on the stack around the
// caller's data, so the window is gone when exec returns and the results remain in that data
// object.
void InstalaVentanasLotes() {
    setMuestraLotesSeries([](CargaLotesSeries& c) {
        FrmCargaLotesySeries f(c);
        return f.exec() == QDialog::Accepted;
    });
    setMuestraLotePosicion([](LotePosicion& c) {
        FrmLoteyPosicion f(c);
        return f.exec() == QDialog::Accepted;
    });
}

} // namespace vouchers::lotes
