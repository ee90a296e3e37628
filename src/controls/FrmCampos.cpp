/*
 * Turns the grid's column strings into a list of checkable rows and, on apply, turns the rows back
 * into strings. The constructor builds just the widgets: the grid must set the strings and then
 * call Form_Load. The last row loaded is taken as the key column and kept in m_clave, out of the
 * operator's reach, until CmdAplica_Click puts it back at the end. Row order is what the arrows
 * change and what the written strings follow.
 */
#include "controls/FrmCampos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace controls {

namespace {
// Brackets are dropped for display; CmdAplica_Click puts one pair around each name again.
QString sinCorchetes(QString s) { return s.remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed(); }
} // namespace

// The window has no frame and so no title bar; the ✕ button takes the place of the usual close
// button.
FrmCampos::FrmCampos(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; border: 1px solid #888; }"));
    resize(243, 421);
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Seleccionar Columnas"), this);
    QFont f = Label1->font();
    f.setItalic(true);
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    ImgCancelar = new QToolButton(this);
    ImgCancelar->setText(QStringLiteral("✕"));
    ImgCancelar->setToolTip(QStringLiteral("Cerrar"));
    ImgCancelar->setAutoRaise(true);
    arriba->addWidget(Label1, 1);
    arriba->addWidget(ImgCancelar);
    v->addLayout(arriba);
    Label2 = new QLabel(QStringLiteral("Control o Mayúscula para selección Múltiple"), this);
    Label2->setAlignment(Qt::AlignCenter);
    v->addWidget(Label2);
    LstLista = new QListWidget(this);
    LstLista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->addWidget(LstLista, 1);
    auto* abajo = new QHBoxLayout;
    ImgSube = new QToolButton(this);
    ImgSube->setText(QStringLiteral("▲"));
    ImgBaja = new QToolButton(this);
    ImgBaja->setText(QStringLiteral("▼"));
    CmdAll = new QPushButton(QStringLiteral("Todos"), this);
    CmdAplica = new QPushButton(QStringLiteral("Aplicar"), this);
    abajo->addWidget(ImgSube);
    abajo->addWidget(ImgBaja);
    abajo->addWidget(CmdAll);
    abajo->addWidget(CmdAplica, 1);
    v->addLayout(abajo);
    connect(ImgCancelar, &QToolButton::clicked, this, &FrmCampos::ImgCancelar_Click);
    connect(ImgSube, &QToolButton::clicked, this, &FrmCampos::ImgSube_Click);
    connect(ImgBaja, &QToolButton::clicked, this, &FrmCampos::ImgBaja_Click);
    connect(CmdAll, &QPushButton::clicked, this, &FrmCampos::CmdAll_Click);
    connect(CmdAplica, &QPushButton::clicked, this, &FrmCampos::CmdAplica_Click);
}

void FrmCampos::Form_Load() {
    cancelar = false;
    LstLista->clear();
    // Working copies, because the loop below eats them from the front while the original strings
    // are still needed further down.
    QString ordinales = gOrdinalSel;
    QString sel = gCamposSel;
    auto agrega = [this](const QString& texto, bool marcado) {
        auto* it = new QListWidgetItem(sinCorchetes(texto), LstLista);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    };
    if (!sel.trimmed().isEmpty()) {
        // Each ordinal takes one name off the front of sel; its number is not used, just how many
        // there are. With ordinals "1|3|" and names "[A], [C], [K]", rows A and C are added ticked
        // and sel is left holding the key, " [K]".
        while (!ordinales.trimmed().isEmpty()) {
            const int coma = int(sel.indexOf(QLatin1Char(',')));
            agrega(coma < 0 ? sel : sel.left(coma), true);
            const int barra = int(ordinales.indexOf(QLatin1Char('|')));
            ordinales = barra < 0 ? QString() : ordinales.mid(barra + 1);
            sel = coma < 0 ? QString() : sel.mid(coma + 1);
        }
    }
    // Without ordinals the chosen names are read as separated by bars. The piece after the last
    // bar is ignored, so "[A]|[B]|" gives A and B.
    if (gOrdinalSel.trimmed().isEmpty() && !gCamposSel.trimmed().isEmpty()) {
        const QStringList piezas = gCamposSel.split(QLatin1Char('|'));
        for (int i = 0; i + 1 < piezas.size(); ++i) agrega(piezas[i], true);
    }
    // Adds the columns not chosen, unticked. The key does appear in gCamposSel, so the comparison
    // with what is left in sel is what lets it through; being last in gCampos, it becomes the last
    // row.
    for (const QString& item : gCampos.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (item.trimmed() == sel.trimmed() || !gCamposSel.contains(item)) agrega(item, false);
    }
    // takeItem hands the item over to the caller, hence the delete.
    if (LstLista->count() > 0) {
        m_clave = LstLista->item(LstLista->count() - 1)->text();
        delete LstLista->takeItem(LstLista->count() - 1);
    }
}

// Writes the format Form_Load reads. With A and C ticked, B not, and key K, gCamposSel becomes
// "[A], [C], [K]" and gOrdinalSel "1|3|": ordinals are row positions counted from 1, and the key
// gets none.
void FrmCampos::CmdAplica_Click() {
    cancelar = false;
    gCamposSel.clear();
    gOrdinalSel.clear();
    auto une = [](QString& lista, const QString& item, const QString& sep) {
        lista += (lista.isEmpty() ? QString() : sep) + item;
    };
    for (int p = 0; p < LstLista->count(); ++p) {
        const QString t = QLatin1Char('[') + LstLista->item(p)->text() + QLatin1Char(']');
        if (LstLista->item(p)->checkState() == Qt::Checked) {
            une(gCamposSel, t, QStringLiteral(", "));
            une(gOrdinalSel, QString::number(p + 1), QStringLiteral("|"));
        }
        une(gCamposOrden, t, QStringLiteral(", "));
    }
    const QString clave = QLatin1Char('[') + m_clave + QLatin1Char(']');
    // With nothing ticked the key is left out as well, so gCamposSel stays empty and Form_Load
    // reads that as no choice made.
    if (!gCamposSel.trimmed().isEmpty()) une(gCamposSel, clave, QStringLiteral(", "));
    une(gCamposOrden, clave, QStringLiteral(", "));
    if (!gOrdinalSel.isEmpty()) gOrdinalSel += QLatin1Char('|');
    hide();
    accept();
}

// Ticks the rows and applies at once, which also closes the dialog.
void FrmCampos::CmdAll_Click() {
    for (int p = 0; p < LstLista->count(); ++p) LstLista->item(p)->setCheckState(Qt::Checked);
    CmdAplica_Click();
}

void FrmCampos::mueve(int hacia) {
    const int i = LstLista->currentRow();
    if (i < 0) return; // nothing chosen: nothing moves
    const int destino = i + hacia;
    if (destino < 0 || destino >= LstLista->count()) return;
    const QString texto = LstLista->item(i)->text();
    // The target index also holds after the removal: moving row 1 down takes it out, its neighbour
    // drops to 1, and inserting at 2 lands just after it.
    delete LstLista->takeItem(i);
    auto* nuevo = new QListWidgetItem(texto);
    nuevo->setFlags(nuevo->flags() | Qt::ItemIsUserCheckable);
    nuevo->setCheckState(Qt::Unchecked);
    LstLista->insertItem(destino, nuevo);
    // Keeps the moved row current, so repeated arrow clicks carry the same column further.
    LstLista->setCurrentRow(destino);
}

void FrmCampos::ImgSube_Click() { mueve(-1); }
void FrmCampos::ImgBaja_Click() { mueve(+1); }

// The flag tells the grid to ignore the dialog; the strings keep the values they had.
void FrmCampos::ImgCancelar_Click() {
    cancelar = true;
    hide();
    reject();
}

} // namespace controls
