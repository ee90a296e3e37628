/*
 * Searches CalendarEvents for a text and offers the hits in a list from which one start can be
 * chosen. The window passes its agenda, first day and typed text to BuscaCitas, which takes plain
 * rows with their stored start and gives a series the start of its first valid occurrence in the
 * range. The caller sets FechaDesde before Form_Load and NombreAgenda before the search. The
 * choice goes back as text in FechaDevuelta, which the caller reads once the window is hidden.
 */
#include "calendar/FrmBuscarAg.h"
#include "base/Runtime.h"
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "data/DB_Dll.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace calendar {

namespace {

// The start of the first occurrence of the series of pattern `patronId` on `desde` or later that
// no exception changes or deletes (a changed one is a row of its own); invalid when none.
QDateTime primeraOcurrenciaDesde(int patronId, const QDate& desde) {
    ado::RecordsetPtr rs;
    if (!data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT * FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ?"), QVariantList{patronId},
            rs))
        return {};
    // The reader builds the pattern for a provider of its own, local to this call. It is declared
    // before the reader and the pattern, so it is destroyed after both.
    calendarcontrol::DataProvider fabrica;
    SQLDataHelper lector;
    lector.SetCalendar(&fabrica);
    const calendarcontrol::PatternPtr p = rs->Eof() ? nullptr : lector.CreateRPatternFromRS(*rs);
    // Closed before the null check, so that a missing pattern does not leave the recordset open.
    data::gBaseDatos().CierraRecordset(rs);
    if (!p) return {};
    const QDateTime inicio(desde, QTime(0, 0));
    // Each exception can take one occurrence away: one more than their number is enough.
    const QList<QDateTime> ocurrencias =
        p->occurrenceStarts(inicio, calendarcontrol::RecurrencePattern::seriesNoEnd(), p->exceptionCount() + 2);
    // With 3 exceptions, 5 starts are asked for: even if three are passed over, two remain to
    // choose from. The comparison with inicio keeps out a start before midnight of the first day.
    for (const QDateTime& o : ocurrencias)
        if (o >= inicio && !p->findException(o)) return o;
    return {};
}

} // namespace

bool BuscaCitas(const QString& agenda, const QDate& desde, const QString& texto, QList<CitaEncontrada>& citas) {
    // Emptied before the query, so a failed search leaves no earlier hits behind.
    citas.clear();
    // The text sol becomes %sol%. An empty text becomes %%, which matches each row whose body or
    // subject is not NULL.
    const QString patron = QStringLiteral("%") + texto + QStringLiteral("%");
    ado::RecordsetPtr rs;
    // A deleted occurrence is no appointment; a series is looked at whatever day it began on.
    if (!data::gBaseDatos().AbrirRecordset(
            QStringLiteral("select EventID, StartDateTime, Subject, Body, RecurrenceState, RecurrencePatternID "
                           "from CalendarEvents where NombreAgenda = ? "
                           "and ISNULL(ISRecurrenceExceptionDeleted, 0) = 0 "
                           "and (StartDateTime >= ? or ISNULL(RecurrenceState, 0) = 1) "
                           "and (body like ? or subject like ?) order by StartDateTime"),
            QVariantList{agenda, QDateTime(desde, QTime(0, 0)), patron, patron}, rs))
        return false;
    inhouse::UtilidadesComunes& u = inhouse::gUtil();
    // The rows are gathered first because a series needs a query of its own; those run only after
    // this recordset is closed.
    QList<std::pair<CitaEncontrada, int>> filas; // with the pattern of a series' master, else 0
    while (!rs->Eof()) {
        ado::Fields& f = rs->Fields();
        CitaEncontrada c;
        c.eventId = f(QStringLiteral("EventID")).Value().toInt();
        c.inicio = f(QStringLiteral("StartDateTime")).Value().toDateTime();
        c.asunto = u.ValorCampo(f(QStringLiteral("Subject")).Value());
        c.mensaje = u.ValorCampo(f(QStringLiteral("Body")).Value());
        const bool maestro = f(QStringLiteral("RecurrenceState")).Value().toInt() == calendarcontrol::RecurrenceMaster;
        // The pattern number is kept for a master alone; 0 marks a row that is taken with its
        // stored start.
        filas.append({c, maestro ? f(QStringLiteral("RecurrencePatternID")).Value().toInt() : 0});
        rs->MoveNext();
    }
    data::gBaseDatos().CierraRecordset(rs);
    // A series is found by its first occurrence in the range, or not at all.
    for (auto& [c, patron] : filas) {
        // Here patron is the pattern number and hides the search text of the same name. A series
        // without an occurrence left in the range is dropped.
        if (patron != 0) {
            c.inicio = primeraOcurrenciaDesde(patron, desde);
            if (!c.inicio.isValid()) continue;
        }
        citas << c;
    }
    // The query sorted by stored start, which no longer holds for a series. One begun on 1 March
    // and found on 12 May must move behind a plain row of 11 May. Equal starts keep the query's
    // order.
    std::stable_sort(citas.begin(), citas.end(),
                     [](const CitaEncontrada& a, const CitaEncontrada& b) { return a.inicio < b.inicio; });
    return true;
}

FrmBuscarAg::FrmBuscarAg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmBuscarAg"));
    setWindowTitle(QStringLiteral("Buscar en Agenda"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(data::TwipsAPixeles(9420), data::TwipsAPixeles(6015));
    auto* raiz = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Ingrese el texto a Buscar"), this);
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    raiz->addWidget(Label1);
    auto* fila = new QHBoxLayout;
    txtBuscar = new QLineEdit(this);
    cmdBuscar = new QPushButton(QStringLiteral("Iniciar Busqueda"), this);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    fila->addWidget(txtBuscar, 1);
    fila->addWidget(cmdBuscar);
    fila->addWidget(cmdCerrar);
    raiz->addLayout(fila);
    LblDesde = new QLabel(QStringLiteral("La busqueda se realiza desde el"), this);
    raiz->addWidget(LblDesde);
    LvwBusqueda = new QTreeWidget(this);
    LvwBusqueda->setRootIsDecorated(false);
    LvwBusqueda->setFont(QFont(QStringLiteral("Times New Roman")));
    LvwBusqueda->setToolTip(QStringLiteral("Doble clic para seleccionar una cita"));
    raiz->addWidget(LvwBusqueda, 1);
    connect(cmdBuscar, &QPushButton::clicked, this, &FrmBuscarAg::cmdBuscar_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &FrmBuscarAg::cmdCerrar_Click);
    connect(LvwBusqueda, &QTreeWidget::itemDoubleClicked, this, &FrmBuscarAg::LvwBusqueda_DblClick);
    // Without this QDialog would let Enter press a button by itself; keyPressEvent decides what
    // Enter does.
    cmdBuscar->setAutoDefault(false);
    cmdCerrar->setAutoDefault(false);
}

void FrmBuscarAg::Form_Load() {
    LvwBusqueda->clear();
    // With no columns the list stays bare until the first search sets up its three headings.
    LvwBusqueda->setColumnCount(0);
    LblDesde->setText(QStringLiteral("La busqueda se realiza desde el ") + FechaDesde + QStringLiteral(" en agenda ") +
                      NombreAgenda + QStringLiteral(" (campos: Asunto y mensaje)"));
}

void FrmBuscarAg::cmdBuscar_Click() {
    LvwBusqueda->clear();
    LvwBusqueda->setColumnCount(3);
    LvwBusqueda->setHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Asunto"), QStringLiteral("Mensaje")});
    LvwBusqueda->setColumnWidth(0, data::TwipsAPixeles(2000));
    LvwBusqueda->setColumnWidth(1, data::TwipsAPixeles(4000));
    LvwBusqueda->setColumnWidth(2, data::TwipsAPixeles(8000));
    const QString texto = txtBuscar->text().trimmed();
    // The headings are already in place, so a day that is no date, or a failed query, shows an
    // empty list under them.
    if (!base::IsDate(FechaDesde)) return;
    QList<CitaEncontrada> citas;
    if (!BuscaCitas(NombreAgenda, base::CDate(FechaDesde).date(), texto, citas)) return;
    for (const CitaEncontrada& c : citas) {
        // The first column is also the value handed back, so its format has to stay the one
        // BarraAgenda parses.
        auto* it = new QTreeWidgetItem(LvwBusqueda,
                                       {c.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), c.asunto, c.mensaje});
        // Event 57 is stored as 57A.
        it->setData(0, Qt::UserRole, QString::number(c.eventId) + QStringLiteral("A"));
    }
    if (LvwBusqueda->topLevelItemCount() > 0) LvwBusqueda->setCurrentItem(LvwBusqueda->topLevelItem(0));
}

// Hiding the dialog also ends exec(). FechaDevuelta is not touched, so it stays empty if the
// caller cleared it.
void FrmBuscarAg::cmdCerrar_Click() { hide(); }

void FrmBuscarAg::LvwBusqueda_DblClick() {
    // An empty list has no row to choose: nothing happens.
    QTreeWidgetItem* it = LvwBusqueda->currentItem();
    if (!it) return;
    FechaDevuelta = it->text(0);
    hide();
}

void FrmBuscarAg::keyPressEvent(QKeyEvent* e) {
    // Enter works in two steps: in the text field it only moves the focus to the search button,
    // and there a second Enter starts the search. Other keys, Escape among them, go to QDialog.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && txtBuscar->hasFocus()) {
        cmdBuscar->setFocus();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && cmdBuscar->hasFocus()) {
        cmdBuscar_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace calendar
