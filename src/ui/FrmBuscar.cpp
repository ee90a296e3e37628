/*
 * Searches the list's model, not its view, and keeps its place between presses in m_fila. The
 * first show fills the column box from the model's headers; typing or choosing a column puts
 * m_fila back to 0. A press takes off the last bold mark, asks BuscarEnModelo for a hit from the
 * row after m_fila, then marks that cell, selects its row and shows its text. Lvw has to be set
 * before the first show, and the mark has to come off before the next one is set or the dialog
 * goes.
 */
#include "ui/FrmBuscar.h"
#include "ui/Geometria.h"

#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace ui {

// Rows and columns count from 1 here and are lowered by 1 only for the model's index. With three
// columns, columna 0 tries 2 and 3, which are model columns 1 and 2; with one column it tries
// none. A columna past the last gives the empty hit, and a desdeFila below 1 starts at row 1. An
// empty texto matches the first cell that holds a value, at position 1.
HitBusqueda BuscarEnModelo(const QAbstractItemModel& modelo, int desdeFila, const QString& texto, int columna) {
    HitBusqueda h;
    const int filas = modelo.rowCount();
    const int n = modelo.columnCount();
    if (columna > n) return h;
    for (int r = qMax(1, desdeFila); r <= filas; ++r) {
        const int desde = columna == 0 ? 2 : columna;
        const int hasta = columna == 0 ? n : columna;
        for (int c = desde; c <= hasta; ++c) {
            const QVariant v = modelo.index(r - 1, c - 1).data(Qt::DisplayRole);
            if (!v.isValid()) continue; // a cell the row does not have is empty
            const QString celda = v.toString();
            const qsizetype p = celda.indexOf(texto, 0, Qt::CaseInsensitive);
            if (p >= 0) {
                h.fila = r;
                h.columna = c;
                h.posicion = int(p) + 1;
                return h;
            }
        }
    }
    return h;
}

namespace {
// The pointer turns null by itself when the dialog is deleted on closing, so Mostrar then makes a
// new one instead of using a dangling pointer.
QPointer<FrmBuscar>& abierto() {
    static QPointer<FrmBuscar> f;
    return f;
}
} // namespace

FrmBuscar::FrmBuscar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmBuscar"));
    setWindowTitle(QStringLiteral("Buscar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twipsAPixeles(QSize(4830, 1605)) + QSize(0, 6));
    // The window's places are those of an 8-point font.
    QFont letra = font();
    letra.setPointSizeF(8);
    setFont(letra);

    m_Label1 = new QLabel(QStringLiteral("Buscar:"), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setGeometry(twipsAPixeles(QRect(195, 120, 855, 240)));
    m_txtBuscar = new QLineEdit(this);
    m_txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    m_txtBuscar->setGeometry(twipsAPixeles(QRect(825, 75, 3930, 285)).adjusted(0, 0, 0, 3));
    m_Frame1 = new QGroupBox(QStringLiteral(" Buscar en "), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setGeometry(twipsAPixeles(QRect(90, 495, 2760, 780)));
    m_cboBuscar = new QComboBox(m_Frame1);
    m_cboBuscar->setObjectName(QStringLiteral("cboBuscar"));
    m_cboBuscar->setEditable(false);
    m_cboBuscar->setGeometry(twipsAPixeles(QRect(150, 300, 2415, 315)).adjusted(0, 0, 0, 3));
    m_CmdBuscar = new QPushButton(QStringLiteral("[F3] Buscar Siguiente"), this);
    m_CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    m_CmdBuscar->setGeometry(twipsAPixeles(QRect(2970, 510, 1770, 315)).adjusted(0, 0, 0, 3));
    m_CmdBuscar->setAutoDefault(false);
    m_cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    m_cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    m_cmdCerrar->setGeometry(twipsAPixeles(QRect(2970, 915, 1770, 315)).adjusted(0, 0, 0, 3));
    m_cmdCerrar->setAutoDefault(false);
    m_txtResult = new QLineEdit(this);
    m_txtResult->setObjectName(QStringLiteral("txtResult"));
    m_txtResult->setReadOnly(true);
    m_txtResult->setAlignment(Qt::AlignCenter);
    m_txtResult->setGeometry(twipsAPixeles(QRect(60, 1305, 4710, 285)).adjusted(0, 0, 0, 3));

    // The buttons keep their designed size: where this desktop's letters are wider than those the
    // window was drawn with, a caption is set a little smaller instead of being cut off.
    for (QPushButton* b : {m_CmdBuscar, m_cmdCerrar}) {
        QFont f = b->font();
        const int margen = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) * 2 + 4;
        // Goes down by quarter points and stops at 6 even if the caption still does not fit.
        // text() hands back a copy, so taking out the & for measuring leaves the button's caption
        // alone.
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(b->text().remove(u'&')) + margen > b->width())
            f.setPointSizeF(f.pointSizeF() - 0.25);
        b->setFont(f);
    }

    setTabOrder(m_txtBuscar, m_CmdBuscar);
    setTabOrder(m_CmdBuscar, m_cboBuscar);
    setTabOrder(m_cboBuscar, m_cmdCerrar);
    setTabOrder(m_cmdCerrar, m_txtResult);

    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    connect(m_cboBuscar, &QComboBox::activated, this, &FrmBuscar::cboBuscar_Click);
    connect(m_txtBuscar, &QLineEdit::textChanged, this, &FrmBuscar::txtBuscar_Change);
    connect(m_CmdBuscar, &QPushButton::clicked, this, &FrmBuscar::CmdBuscar_Click);
    connect(m_cmdCerrar, &QPushButton::clicked, this, &FrmBuscar::cmdCerrar_Click);
}

FrmBuscar::~FrmBuscar() { quitaMarca(); }

FrmBuscar* FrmBuscar::Mostrar(QAbstractItemView* lista, QWidget* parent) {
    FrmBuscar* f = abierto();
    if (!f) {
        f = new FrmBuscar(parent);
        abierto() = f;
    }
    f->Lvw = lista;
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

void FrmBuscar::showEvent(QShowEvent* e) {
    if (!m_cargado) {
        m_cargado = true;
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
        }
        CargarColumnas();
        m_txtBuscar->setFocus();
    }
    QDialog::showEvent(e);
}

void FrmBuscar::CargarColumnas() {
    m_cboBuscar->clear();
    m_cboBuscar->addItem(QStringLiteral("Todos"));
    if (Lvw && Lvw->model()) {
        const QAbstractItemModel* m = Lvw->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString h = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // Blank headers are left out, so a place in this box need not be the column's number;
            // CmdBuscar_Click therefore looks the column up by its caption.
            if (!h.trimmed().isEmpty()) m_cboBuscar->addItem(h);
        }
    }
    m_cboBuscar->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the slot is called by hand.
    cboBuscar_Click();
}

int FrmBuscar::IndiceColumna(const QString& nombre) const {
    if (!Lvw || !Lvw->model()) return 0;
    const QAbstractItemModel* m = Lvw->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        // Case and spaces around the names do not count; of two columns with the same header the
        // first is taken.
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                .toString()
                .trimmed()
                .compare(nombre.trimmed(), Qt::CaseInsensitive) == 0)
            return c; // the column number minus 1
    }
    return 0;
}

void FrmBuscar::cboBuscar_Click() {
    // The next press adds 1 first, so the search starts at row 1 again.
    m_fila = 0;
    m_CmdBuscar->setEnabled(true);
}

void FrmBuscar::txtBuscar_Change() {
    m_fila = 0;
    m_CmdBuscar->setEnabled(true);
}

// A persistent index follows its cell when rows move and becomes invalid when the row or the model
// goes, so the old font returns to the same cell or nowhere. Both members are emptied, which makes
// a second call harmless, as when cmdCerrar_Click is followed by the destructor.
void FrmBuscar::quitaMarca() {
    if (m_marcada.isValid()) {
        auto* m = const_cast<QAbstractItemModel*>(m_marcada.model());
        m->setData(m_marcada, m_fuenteAnterior, Qt::FontRole);
    }
    m_marcada = QPersistentModelIndex();
    m_fuenteAnterior = QVariant();
}

void FrmBuscar::CmdBuscar_Click() {
    quitaMarca();
    // After a hit in row 4 the next press searches from row 5, so further matches in row 4 are
    // passed over.
    ++m_fila;
    if (!Lvw || !Lvw->model()) {
        m_CmdBuscar->setEnabled(false);
        return;
    }
    QAbstractItemModel* m = Lvw->model();
    const QString eleccion = m_cboBuscar->currentText();
    const int columna = eleccion.compare(QLatin1String("Todos"), Qt::CaseInsensitive) == 0 ? 0 : IndiceColumna(eleccion) + 1;
    const HitBusqueda h = BuscarEnModelo(*m, m_fila, m_txtBuscar->text(), columna);
    if (h.fila == 0) {
        m_fila = qMax(m_fila, m->rowCount()); // stays at the last row: no wrapping round
        m_CmdBuscar->setEnabled(false);
        return;
    }
    m_fila = h.fila;
    m_columna = h.columna;
    const QModelIndex celda = m->index(h.fila - 1, h.columna - 1);
    // Read after the old mark is gone; otherwise a cell found twice running would have its bold
    // font saved as its original.
    m_fuenteAnterior = celda.data(Qt::FontRole);
    QFont negrita = m_fuenteAnterior.isValid() ? m_fuenteAnterior.value<QFont>() : Lvw->font();
    negrita.setBold(true);
    // Remembered only if the model took the font; otherwise there is nothing to put back.
    if (m->setData(celda, negrita, Qt::FontRole)) m_marcada = celda;
    const QModelIndex fila = m->index(h.fila - 1, 0);
    Lvw->setCurrentIndex(fila);
    if (Lvw->selectionModel())
        Lvw->selectionModel()->select(fila, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Lvw->scrollTo(fila);
    m_txtResult->setText(celda.data(Qt::DisplayRole).toString());
    // posicion counts from 1 and setSelection from 0: a match at 3 is selected from 2.
    m_txtResult->setSelection(h.posicion - 1, int(m_txtBuscar->text().size()));
    m_txtResult->setFocus();
}

void FrmBuscar::cmdCerrar_Click() {
    // The deletion that close() brings about comes later, from the event loop, so the mark is
    // taken off at once.
    quitaMarca();
    close();
}

bool FrmBuscar::teclaDelFormulario(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape: cmdCerrar_Click(); return true;
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter: CmdBuscar_Click(); return true; // whether or not the button is enabled
    default: return false;
    }
}

bool FrmBuscar::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && teclaDelFormulario(static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

// Reached when the dialog itself has the focus or a control left the key unused. Escape is taken
// here before QDialog, whose own handling would bypass cmdCerrar_Click.
void FrmBuscar::keyPressEvent(QKeyEvent* e) {
    if (teclaDelFormulario(e)) return;
    QDialog::keyPressEvent(e);
}

} // namespace ui
