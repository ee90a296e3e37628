/*
 * Edits calendar resources, their providers and their schedules in the working copy m_copia, which
 * btnOK_Click assigns to the caller's manager. The fill methods rebuild the lists from that copy,
 * the handlers write the user's changes back to it, and ShowSelResource loads the fields for the
 * current resource. Filling widgets can emit the same signals as the user does, so m_guard marks
 * such stretches and handlers return early while it is set. Providers have to be filled before a
 * resource is shown, and schedules before the automatic name is worked out, since that name is
 * read from the list's ticks.
 */
#include "calendar/frmResourcesManager.h"
#include "calendar/PaginaAgenda.h"
#include "calendar/Utils.h"
#include "calendar/frmCalendarDataChooser.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calendar {

using calendarcontrol::CalendarResource;
using calendarcontrol::ResourceDescription;
using calendarcontrol::ResourceProvider;

namespace {

QString textoProveedor(int i, const ResourceProvider* p) {
    return QString::number(i) + QStringLiteral(": ") + p->connection();
}

// The busy pointer while a provider is added, normal again on every path.
struct PunteroOcupado {
    // Qt stacks override cursors, so one set needs exactly one restore, or the wait cursor would
    // stay for the whole application.
    PunteroOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PunteroOcupado() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmResourcesManager::frmResourcesManager(calendarcontrol::ResourcesManager& recursos, int* contadorModales, QWidget* parent)
    : QDialog(parent), m_original(recursos), m_contador(contadorModales) {
    setObjectName(QStringLiteral("frmResourcesManager"));
    setWindowTitle(QStringLiteral("Calendar Resources Manager"));
    m_copia.assign(recursos);
    auto* raiz = new QVBoxLayout(this);
    auto* dp = new QGroupBox(QStringLiteral("Data Providers"), this);
    auto* ldp = new QHBoxLayout(dp);
    lstDataProviders = new QListWidget(dp);
    ldp->addWidget(lstDataProviders, 1);
    auto* bdp = new QVBoxLayout;
    btnDPAdd = new QPushButton(QStringLiteral("Add..."), dp);
    btnDPChange = new QPushButton(QStringLiteral("Change..."), dp);
    btnDPChange->hide();
    btnDPRemove = new QPushButton(QStringLiteral("Remove"), dp);
    bdp->addWidget(btnDPAdd);
    bdp->addWidget(btnDPChange);
    bdp->addWidget(btnDPRemove);
    bdp->addStretch();
    ldp->addLayout(bdp);
    raiz->addWidget(dp);

    auto* abajo = new QHBoxLayout;
    raiz->addLayout(abajo);
    auto* res = new QGroupBox(QStringLiteral("Resources"), this);
    auto* lres = new QVBoxLayout(res);
    lstResources = new QListWidget(res);
    lres->addWidget(lstResources);
    auto* bres = new QHBoxLayout;
    btnResAdd = new QPushButton(QStringLiteral("Add..."), res);
    btnResRemove = new QPushButton(QStringLiteral("Remove"), res);
    bres->addWidget(btnResAdd);
    bres->addWidget(btnResRemove);
    lres->addLayout(bres);
    abajo->addWidget(res);
    auto* derecha = new QVBoxLayout;
    abajo->addLayout(derecha);
    auto* props = new QGroupBox(QStringLiteral("Selected resource properties"), this);
    auto* lp = new QGridLayout(props);
    txtResourceName = new QLineEdit(QStringLiteral("Resource name"), props);
    chkNameAuto = new QCheckBox(QStringLiteral("Auto"), props);
    cmbResDP = new QComboBox(props);
    lp->addWidget(new QLabel(QStringLiteral("Name:"), props), 0, 0);
    lp->addWidget(txtResourceName, 0, 1);
    lp->addWidget(chkNameAuto, 0, 2);
    lp->addWidget(new QLabel(QStringLiteral("Data provider:"), props), 1, 0);
    lp->addWidget(cmbResDP, 1, 1, 1, 2);
    derecha->addWidget(props);
    auto* sch = new QGroupBox(QStringLiteral("Schedules"), this);
    auto* ls = new QGridLayout(sch);
    lstSchedules = new QListWidget(sch);
    chkSchedulesShowAll = new QCheckBox(QStringLiteral("Show All"), sch);
    btnScheduleRemove = new QPushButton(QStringLiteral("Remove"), sch);
    txtScheduleName = new QLineEdit(QStringLiteral("Text1"), sch);
    btnScheduleAdd = new QPushButton(QStringLiteral("Add"), sch);
    btnScheduleChange = new QPushButton(QStringLiteral("Change"), sch);
    ls->addWidget(lstSchedules, 0, 0, 2, 2);
    ls->addWidget(chkSchedulesShowAll, 0, 2);
    ls->addWidget(btnScheduleRemove, 1, 2, Qt::AlignTop);
    ls->addWidget(txtScheduleName, 2, 0);
    ls->addWidget(btnScheduleAdd, 2, 1);
    ls->addWidget(btnScheduleChange, 2, 2);
    derecha->addWidget(sch);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    botones->addWidget(btnOK);
    botones->addWidget(btnCancel);
    raiz->addLayout(botones);

    connect(btnDPAdd, &QPushButton::clicked, this, &frmResourcesManager::btnDPAdd_Click);
    connect(btnDPRemove, &QPushButton::clicked, this, &frmResourcesManager::btnDPRemove_Click);
    connect(btnResAdd, &QPushButton::clicked, this, &frmResourcesManager::btnResAdd_Click);
    connect(btnResRemove, &QPushButton::clicked, this, &frmResourcesManager::btnResRemove_Click);
    // Two signals share this slot: currentRowChanged for a new selection and itemChanged for a
    // tick or a changed text. The second also fires when code sets an item's text, which is why
    // those calls are wrapped in m_guard.
    connect(lstResources, &QListWidget::currentRowChanged, this, &frmResourcesManager::lstResources_Click);
    connect(lstResources, &QListWidget::itemChanged, this, &frmResourcesManager::lstResources_Click);
    connect(txtResourceName, &QLineEdit::textChanged, this, &frmResourcesManager::txtResourceName_Change);
    // clicked is not emitted by setChecked, so code can tick or clear this box without running the
    // handler.
    connect(chkNameAuto, &QCheckBox::clicked, this, &frmResourcesManager::chkNameAuto_Click);
    connect(cmbResDP, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmResourcesManager::cmbResDP_Click);
    connect(chkSchedulesShowAll, &QCheckBox::clicked, this, &frmResourcesManager::chkSchedulesShowAll_Click);
    connect(lstSchedules, &QListWidget::currentRowChanged, this, &frmResourcesManager::lstSchedules_Click);
    connect(lstSchedules, &QListWidget::itemChanged, this, &frmResourcesManager::lstSchedules_Click);
    connect(btnScheduleAdd, &QPushButton::clicked, this, &frmResourcesManager::btnScheduleAdd_Click);
    connect(btnScheduleChange, &QPushButton::clicked, this, &frmResourcesManager::btnScheduleChange_Click);
    connect(btnScheduleRemove, &QPushButton::clicked, this, &frmResourcesManager::btnScheduleRemove_Click);
    connect(btnOK, &QPushButton::clicked, this, &frmResourcesManager::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmResourcesManager::btnCancel_Click);

    ElegirProveedor = [this](QString& conexion) {
        frmCalendarDataChooser f(ProveedorSQLServer, m_contador, this);
        f.exec();
        if (f.Cancelled) return false;
        conexion = f.ConnectionString();
        return true;
    };

    // Form_Load
    m_guard = false;
    // -1 means that no Auto tick is being remembered; UpdateAutoName stores 1 or 0 while no
    // automatic name is possible.
    m_autoRecordado = -1;
    // Providers go first because this also fills the combo in which ShowSelResource selects the
    // resource's provider.
    FillDataProviders();
    FillResources();
    ShowSelResource();
}

bool frmResourcesManager::valido(const QListWidget* l) { return l->currentRow() >= 0 && l->currentRow() < l->count(); }

// The row's UserRole data is the index into m_copia, written by FillResources. Indexes can shift
// when a resource is removed, so the list must be refilled before this is called again. Returns
// null with no row selected.
ResourceDescription* frmResourcesManager::GetSelRCDesc() const {
    if (!valido(lstResources)) return nullptr;
    return m_copia.resourceAt(lstResources->currentItem()->data(Qt::UserRole).toInt());
}

CalendarResource* frmResourcesManager::recursoSel() const {
    ResourceDescription* d = GetSelRCDesc();
    return d ? d->resource.get() : nullptr;
}

// Rebuilds the provider list in index order, then the combo, so both match m_copia. The selected
// row is kept by number and dropped if it is gone: with three providers and row 2 selected, a
// removal leaves rows 0 and 1 and nothing selected.
void frmResourcesManager::FillDataProviders() {
    const int actual = lstDataProviders->currentRow();
    lstDataProviders->clear();
    for (int i = 0; i < m_copia.providerCount(); ++i) lstDataProviders->addItem(textoProveedor(i, m_copia.providerAt(i)));
    Utils::mListBoxAdjustHScroll(lstDataProviders);
    if (actual >= 0 && actual < lstDataProviders->count()) lstDataProviders->setCurrentRow(actual);
    FillResDPCombo();
}

void frmResourcesManager::FillResDPCombo() {
    const bool g = m_guard;
    m_guard = true; // emptying the list is no choice of the user
    cmbResDP->clear();
    for (int i = 0; i < m_copia.providerCount(); ++i) cmbResDP->addItem(textoProveedor(i, m_copia.providerAt(i)), i);
    // Adding the first item to an empty combo makes it current, so that choice is cleared here;
    // ShowSelResource picks the entry that belongs to the resource.
    cmbResDP->setCurrentIndex(-1);
    m_guard = g;
    FillSchedules();
}

// Ticks are read from the resource and not from the old list, so a change must pass through
// StoreScheduleIds before a refill. Without a resource or provider the list stays empty and its
// controls are disabled.
void frmResourcesManager::FillSchedules() {
    const int actual = lstSchedules->currentRow();
    const bool g = m_guard;
    // Clearing moves the current row, which would run lstSchedules_Click; StoreScheduleIds would
    // then drop the resource's ids and read ticks from a list being emptied.
    m_guard = true;
    lstSchedules->clear();
    m_guard = g;
    txtScheduleName->clear();
    CalendarResource* r = recursoSel();
    if (!r || !r->provider()) {
        EnableSchedules(false);
        return;
    }
    EnableSchedules(true);
    m_guard = true;
    const calendarcontrol::ScheduleList& lista = r->provider()->schedules();
    for (int i = 0; i < lista.count(); ++i) {
        auto* it = new QListWidgetItem(lista.item(i).name);
        it->setData(Qt::UserRole, lista.item(i).id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(r->hasSchedule(lista.item(i).id, false) ? Qt::Checked : Qt::Unchecked);
        lstSchedules->addItem(it);
    }
    if (actual >= 0 && actual < lstSchedules->count()) lstSchedules->setCurrentRow(actual);
    chkSchedulesShowAll->setChecked(r->allSchedules());
    m_guard = false;
}

void frmResourcesManager::FillResources() {
    const int actual = lstResources->currentRow();
    lstResources->clear();
    for (int i = 0; i < m_copia.resourceCount(); ++i) {
        ResourceDescription* d = m_copia.resourceAt(i);
        if (!d || !d->resource) return;
        auto* it = new QListWidgetItem(d->resource->name());
        it->setData(Qt::UserRole, i);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Tick and data are set before addItem: an item outside a list emits no itemChanged, so
        // lstResources_Click does not run for it.
        it->setCheckState(d->checked ? Qt::Checked : Qt::Unchecked);
        lstResources->addItem(it);
    }
    if (actual >= 0 && actual < lstResources->count()) lstResources->setCurrentRow(actual);
}

void frmResourcesManager::ShowSelResource() {
    ResourceDescription* d = GetSelRCDesc();
    if (!d || !d->resource) {
        EnableResProps(false);
        return;
    }
    EnableResProps(true);
    // setText and setCurrentIndex below emit change signals; unguarded, their handlers would write
    // the values being loaded back into the resource.
    m_guard = true;
    txtResourceName->setText(d->resource->name());
    chkNameAuto->setChecked(d->autoName);
    if (ResourceProvider* p = d->resource->provider()) {
        // The index serves as combo row because FillResDPCombo adds one entry per provider in the
        // same order.
        const int i = m_copia.providerIndex(p->connection());
        if (i >= 0 && i < cmbResDP->count()) cmbResDP->setCurrentIndex(i);
    }
    // FillSchedules sets this box only when there is a provider, so a tick left by the resource
    // shown before must be cleared first.
    chkSchedulesShowAll->setChecked(false);
    FillSchedules();
    UpdateAutoName();
    m_guard = false;
    txtScheduleName->setEnabled(!d->autoName);
}

// Gives a name only when exactly one schedule is ticked and Show All is off. With "A" alone
// ticked, marcados is 1 and the result is "A"; with "A" and "B" ticked, ultimo is "B" but marcados
// is 2, so the result is empty, meaning no automatic name.
QString frmResourcesManager::CalcAutoRCName() const {
    if (chkSchedulesShowAll->isChecked()) return QString();
    QString ultimo;
    int marcados = 0;
    for (int i = 0; i < lstSchedules->count(); ++i)
        if (lstSchedules->item(i)->checkState() == Qt::Checked) {
            ultimo = lstSchedules->item(i)->text();
            ++marcados;
        }
    return marcados == 1 ? ultimo : QString();
}

// Keeps the Auto box, the description and the name in step with the ticked schedules. Example:
// Auto is on and only "A" is ticked. Ticking "B" as well gives an empty name, so m_autoRecordado
// becomes 1 and Auto goes off. Clearing "B" gives "A" again, and the remembered 1 turns Auto back
// on.
void frmResourcesManager::UpdateAutoName() {
    CalendarResource* r = recursoSel();
    if (!r) return;
    const bool posible = r->provider() != nullptr;
    if (!posible) {
        chkNameAuto->setChecked(false);
        ApplyNameAuto();
        chkNameAuto->setEnabled(false);
    }
    const QString n = CalcAutoRCName();
    chkNameAuto->setEnabled(posible && !n.isEmpty());
    if (!posible || n.isEmpty()) {
        // Stored only on the first pass without a name. Later passes find the box already cleared
        // and would replace a remembered 1 with 0.
        if (m_autoRecordado == -1) m_autoRecordado = chkNameAuto->isChecked() ? 1 : 0;
        chkNameAuto->setChecked(false);
        ApplyNameAuto();
        return;
    }
    if (!chkNameAuto->isChecked() && m_autoRecordado != 1) return;
    m_autoRecordado = -1;
    if (!chkNameAuto->isChecked()) {
        chkNameAuto->setChecked(true);
        ApplyNameAuto();
    }
    if (txtResourceName->text() != n) txtResourceName->setText(n);
    // The name shown is the resource's name, also while the guard holds back the box's handler.
    if (r->name() != n) {
        r->setName(n);
        const bool g = m_guard;
        // Changing the item's text emits itemChanged; with the guard off, ShowSelResource would
        // run and call this method from within itself.
        m_guard = true;
        if (lstResources->currentItem()) lstResources->currentItem()->setText(n);
        m_guard = g;
    }
}

void frmResourcesManager::ApplyNameAuto() {
    ResourceDescription* d = GetSelRCDesc();
    if (!d) return;
    txtResourceName->setEnabled(!chkNameAuto->isChecked());
    d->autoName = chkNameAuto->isChecked();
}

void frmResourcesManager::EnableResProps(bool enabled) {
    txtResourceName->setEnabled(enabled);
    chkNameAuto->setEnabled(enabled);
    cmbResDP->setEnabled(enabled);
    EnableSchedules(enabled);
}

void frmResourcesManager::EnableSchedules(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(chkSchedulesShowAll), static_cast<QWidget*>(lstSchedules),
                       static_cast<QWidget*>(btnScheduleRemove), static_cast<QWidget*>(btnScheduleAdd),
                       static_cast<QWidget*>(btnScheduleChange)})
        w->setEnabled(enabled);
}

void frmResourcesManager::RefreshSchedules() {
    const int actual = lstSchedules->currentRow();
    const bool todos = chkSchedulesShowAll->isEnabled();
    FillSchedules();
    chkSchedulesShowAll->setEnabled(todos);
    if (actual >= 0 && actual < lstSchedules->count()) {
        lstSchedules->setCurrentRow(actual);
        txtScheduleName->setText(lstSchedules->item(actual)->text());
    }
}

// Replaces the resource's ids with the ticked ones, starting from none so that cleared ticks
// vanish too. Show All returns before the loop and leaves the id list empty, as does a list
// without ticks. With ids 3 and 7 ticked, just 3 and 7 are added.
void frmResourcesManager::StoreScheduleIds() {
    CalendarResource* r = recursoSel();
    if (!r) return;
    r->removeAllIds();
    if (chkSchedulesShowAll->isChecked()) return;
    for (int i = 0; i < lstSchedules->count(); ++i)
        if (lstSchedules->item(i)->checkState() == Qt::Checked) r->addId(lstSchedules->item(i)->data(Qt::UserRole).toInt());
}

// ---------------------------------------------------------------- handlers

void frmResourcesManager::btnDPAdd_Click() {
    QString conexion;
    // An empty std::function would throw when called, so it is tested first. The chooser runs
    // before PunteroOcupado exists, so the wait cursor is not set while the user chooses.
    if (!ElegirProveedor || !ElegirProveedor(conexion)) return;
    PunteroOcupado ocupado;
    if (m_copia.findProvider(conexion)) return;
    if (m_copia.addProvider(conexion, 49)) FillDataProviders();
}

void frmResourcesManager::btnDPRemove_Click() {
    if (!valido(lstDataProviders)) return;
    // The row serves as index because FillDataProviders adds one row per provider in order; the
    // refill that follows keeps that true.
    m_copia.removeProviderAt(lstDataProviders->currentRow());
    FillDataProviders();
}

void frmResourcesManager::btnResAdd_Click() {
    m_copia.addResource(QStringLiteral("new resource"), true);
    FillResources();
    lstResources->setCurrentRow(lstResources->count() - 1);
    ShowSelResource();
}

void frmResourcesManager::btnResRemove_Click() {
    if (valido(lstResources)) {
        m_copia.removeResourceAt(lstResources->currentItem()->data(Qt::UserRole).toInt());
        FillResources();
    }
    ShowSelResource();
}

void frmResourcesManager::lstResources_Click() {
    if (m_guard) return;
    ShowSelResource();
}

void frmResourcesManager::txtResourceName_Change() {
    if (m_guard) return;
    CalendarResource* r = recursoSel();
    if (!r) return;
    r->setName(txtResourceName->text());
    const bool g = m_guard;
    // Without the guard, itemChanged would call ShowSelResource and reload the fields while the
    // user types. currentItem is not null here, because recursoSel found the resource through it.
    m_guard = true;
    lstResources->currentItem()->setText(txtResourceName->text());
    m_guard = g;
}

// The user's choice is stored first, since UpdateAutoName may take it back when there is no single
// schedule to name the resource after.
void frmResourcesManager::chkNameAuto_Click() {
    if (m_guard) return;
    ApplyNameAuto();
    UpdateAutoName();
}

void frmResourcesManager::cmbResDP_Click() {
    if (m_guard) return;
    CalendarResource* r = recursoSel();
    if (!r) {
        ShowSelResource();
        return;
    }
    const int i = cmbResDP->currentIndex();
    if (i >= 0 && i < cmbResDP->count()) {
        r->setProvider(m_copia.providerAt(cmbResDP->itemData(i).toInt()), false);
        FillSchedules();
    }
}

void frmResourcesManager::chkSchedulesShowAll_Click() {
    if (m_guard) return;
    StoreScheduleIds();
    UpdateAutoName();
}

// Serves row changes and ticks alike. The guard is held because UpdateAutoName may set the name
// box; the name then reaches the resource inside UpdateAutoName and not through
// txtResourceName_Change.
void frmResourcesManager::lstSchedules_Click() {
    if (m_guard) return;
    m_guard = true;
    StoreScheduleIds();
    UpdateAutoName();
    if (valido(lstSchedules)) txtScheduleName->setText(lstSchedules->currentItem()->text());
    m_guard = false;
}

void frmResourcesManager::btnScheduleAdd_Click() {
    CalendarResource* r = recursoSel();
    if (txtScheduleName->text().isEmpty() || !r || !r->provider()) return;
    ResourceProvider* p = r->provider();
    p->addSchedule(txtScheduleName->text());
    RefreshSchedules();
    if (lstSchedules->count() > 0) {
        const bool g = m_guard;
        m_guard = true;
        lstSchedules->setCurrentRow(lstSchedules->count() - 1);
        m_guard = g;
        txtScheduleName->setText(p->scheduleName(lstSchedules->count() - 1));
    }
    UpdateAutoName();
}

void frmResourcesManager::btnScheduleChange_Click() {
    if (m_guard) return;
    CalendarResource* r = recursoSel();
    if (!valido(lstSchedules) || !r || !r->provider()) return;
    // UpdateAutoName has to follow the rename, because the ticked schedule may have given the
    // resource its name: if only "A" is ticked and becomes "B", an automatic name changes to "B"
    // too.
    r->provider()->renameSchedule(lstSchedules->currentItem()->data(Qt::UserRole).toInt(), txtScheduleName->text());
    RefreshSchedules();
    UpdateAutoName();
}

void frmResourcesManager::btnScheduleRemove_Click() {
    CalendarResource* r = recursoSel();
    if (!valido(lstSchedules) || !r || !r->provider()) return;
    r->provider()->removeSchedule(lstSchedules->currentItem()->data(Qt::UserRole).toInt());
    RefreshSchedules();
    UpdateAutoName();
}

// Resource ticks are collected here, as lstResources_Click does not store them. They must be in
// m_copia before assign hands it over; the UserRole index leads from each row to its description.
void frmResourcesManager::btnOK_Click() {
    for (int i = 0; i < lstResources->count(); ++i)
        if (ResourceDescription* d = m_copia.resourceAt(lstResources->item(i)->data(Qt::UserRole).toInt()))
            d->checked = lstResources->item(i)->checkState() == Qt::Checked;
    m_original.assign(m_copia);
    Cancelled = false;
    accept();
}

void frmResourcesManager::btnCancel_Click() { reject(); }

void frmResourcesManager::reject() {
    // Cancel, Esc and the close box alike: the page's manager keeps what it had.
    Cancelled = true;
    QDialog::reject();
}

} // namespace calendar
