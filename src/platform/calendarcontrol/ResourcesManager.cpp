/*
 * Keeps a list of connections with their schedules and a list of resources that point into it,
 * saves both as XML, and turns the checked resources into the views a calendar shows. A resource
 * holds a plain pointer to a provider owned by the manager, so the provider list can't change
 * without seeing to the resources. Connection texts, compared without regard to case, identify
 * providers in lookup, copying and applying. Applying reuses the calendar's own data provider
 * where the text matches and otherwise makes one per connection, retiring those of the previous
 * call once the calendar has its new views.
 */
#include "platform/calendarcontrol/ResourcesManager.h"
#include "base/ArchivoSeguro.h"
#include "base/Secretos.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/DataProvider.h"
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace calendarcontrol {

QString ResourceProvider::scheduleName(int index) const {
    return index >= 0 && index < m_schedules.count() ? m_schedules.item(index).name : QString();
}

// Schedule ids have meaning within one provider, so a change of provider empties them unless
// keepSchedules is set; setting the same provider again keeps them. Set the provider first and add
// the ids afterwards.
void CalendarResource::setProvider(ResourceProvider* p, bool keepSchedules) {
    if (p != m_provider && !keepSchedules) m_ids.clear();
    m_provider = p;
}

ResourcesManager::ResourcesManager(QObject* parent) : QObject(parent) {}
// The data providers are children of the calendar and may outlive this manager, while the custom
// objects they call are held here. The QPointers turn null for those the calendar has already
// destroyed.
ResourcesManager::~ResourcesManager() {
    // The provider objects go first: no data provider may call one after that.
    for (const QPointer<DataProvider>& dp : m_dataProviders)
        if (dp) dp->setCustomProvider(nullptr);
}

// Refuses a blank text and one that differs from a listed text merely in case, which keeps
// providerIndex unambiguous. The text is stored as given, with any surrounding spaces.
bool ResourcesManager::addProvider(const QString& connection, int flags) {
    Q_UNUSED(flags);
    if (connection.trimmed().isEmpty() || findProvider(connection)) return false;
    m_providers.push_back(std::make_unique<ResourceProvider>(connection));
    return true;
}

ResourceProvider* ResourcesManager::providerAt(int index) const {
    return index >= 0 && index < int(m_providers.size()) ? m_providers[index].get() : nullptr;
}

void ResourcesManager::removeProviderAt(int index) {
    ResourceProvider* p = providerAt(index);
    if (!p) return;
    // Resources are detached before the erase because they hold raw pointers to the provider.
    // Passing null also empties their schedule ids, so such a resource stays in the list with
    // neither provider nor schedules.
    for (const auto& d : m_resources)
        if (d->resource && d->resource->provider() == p) d->resource->setProvider(nullptr);
    m_providers.erase(m_providers.begin() + index);
}

ResourceProvider* ResourcesManager::findProvider(const QString& connection) const {
    const int i = providerIndex(connection);
    return i >= 0 ? m_providers[i].get() : nullptr;
}

// The position found here is also what the saved setup writes as a resource's provider; -1 means
// no match, and providerAt answers null for it.
int ResourcesManager::providerIndex(const QString& connection) const {
    for (int i = 0; i < int(m_providers.size()); ++i)
        if (m_providers[i]->connection().compare(connection, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ResourcesManager::addResource(const QString& name, bool autoName) {
    auto d = std::make_unique<ResourceDescription>();
    d->autoName = autoName;
    d->resource = std::make_unique<CalendarResource>();
    d->resource->setName(name);
    m_resources.push_back(std::move(d));
}

// The manager keeps ownership: the pointer is good until that resource is removed or assign
// replaces the list.
ResourceDescription* ResourcesManager::resourceAt(int index) const {
    return index >= 0 && index < int(m_resources.size()) ? m_resources[index].get() : nullptr;
}

void ResourcesManager::removeResourceAt(int index) {
    if (!resourceAt(index)) return;
    m_resources.erase(m_resources.begin() + index);
}

void ResourcesManager::assign(const ResourcesManager& other) {
    // Without this test, assigning the manager to itself would clear the very lists it is about to
    // copy.
    if (&other == this) return;
    m_providers.clear();
    for (const auto& p : other.m_providers) {
        auto copy = std::make_unique<ResourceProvider>(p->connection());
        copy->schedules() = p->schedules();
        m_providers.push_back(std::move(copy));
    }
    m_resources.clear();
    for (const auto& d : other.m_resources) {
        auto copy = std::make_unique<ResourceDescription>();
        copy->checked = d->checked;
        copy->autoName = d->autoName;
        if (d->resource) {
            copy->resource = std::make_unique<CalendarResource>();
            copy->resource->setName(d->resource->name());
            // The copy must point at this manager's provider, not at the one in `other`. Both
            // lists have the same order, so the index found in `other` fits here too: a resource
            // on its second provider gets index 1 and so our second.
            if (ResourceProvider* p = d->resource->provider())
                copy->resource->setProvider(providerAt(other.providerIndex(p->connection())));
            // Added after the provider is set, since setProvider would empty them.
            for (int id : d->resource->scheduleIds()) copy->resource->addId(id);
        }
        m_resources.push_back(std::move(copy));
    }
}

QString ResourcesManager::withoutSecrets(const QString& connection) {
    // The saved text keeps the key with an empty value.
    return base::OcultaClaves(connection, QString());
}

// Writes the providers first, then the resources, which refer to them by position from 0. False
// when the file can't be opened, the XML writer reports an error or the final confirmation fails.
bool ResourcesManager::saveSetup(const QString& path) const {
    base::ArchivoSeguro f(path);
    if (!f.abre()) return false;
    QXmlStreamWriter w(f.dispositivo());
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("CalendarResources"));
    for (const auto& p : m_providers) {
        w.writeStartElement(QStringLiteral("DataProvider"));
        w.writeAttribute(QStringLiteral("Connection"), withoutSecrets(p->connection()));
        for (const CalendarSchedule& s : p->schedules().items()) {
            w.writeStartElement(QStringLiteral("Schedule"));
            w.writeAttribute(QStringLiteral("Id"), QString::number(s.id));
            w.writeAttribute(QStringLiteral("Name"), s.name);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const auto& d : m_resources) {
        if (!d->resource) continue;
        w.writeStartElement(QStringLiteral("Resource"));
        w.writeAttribute(QStringLiteral("Name"), d->resource->name());
        w.writeAttribute(QStringLiteral("Checked"), d->checked ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("AutoName"), d->autoName ? QStringLiteral("1") : QStringLiteral("0"));
        // A resource without a provider gets no Provider attribute at all, rather than a -1.
        if (d->resource->provider())
            w.writeAttribute(QStringLiteral("Provider"),
                             QString::number(providerIndex(d->resource->provider()->connection())));
        QStringList ids;
        for (int id : d->resource->scheduleIds()) ids << QString::number(id);
        w.writeAttribute(QStringLiteral("ScheduleIds"), ids.join(QLatin1Char(',')));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // The file is confirmed after the writer has finished without error; a failed write skips the
    // confirmation.
    return !w.hasError() && f.confirma();
}

void ResourcesManager::applySetup(CalendarControl* calendar) {
    if (!calendar) return;
    QList<ResourceView> views;
    // The old providers and custom objects are held in these copies while the new set is built,
    // because the calendar's present views may still use them until setResources below.
    const QList<QPointer<DataProvider>> previous = m_dataProviders;
    const QList<std::shared_ptr<CustomProvider>> previousCustom = m_customProviders;
    m_dataProviders.clear();
    m_customProviders.clear();
    DataProvider* own = calendar->dataProvider();
    for (const auto& d : m_resources) {
        // Unchecked resources, and those without a provider, give no view.
        if (!d->checked || !d->resource) continue;
        ResourceProvider* rp = d->resource->provider();
        if (!rp) continue;
        DataProvider* data = nullptr;
        // A resource on the calendar's own connection shares its data provider instead of opening
        // a second one. Its schedule list is replaced by the one kept here.
        if (rp->connection().compare(own->connectionString(), Qt::CaseInsensitive) == 0) {
            data = own;
            own->schedules() = rp->schedules();
        } else {
            // Resources with the same connection share one data provider: three resources on two
            // foreign connections make two providers.
            for (const QPointer<DataProvider>& dp : m_dataProviders)
                if (dp && dp->connectionString().compare(rp->connection(), Qt::CaseInsensitive) == 0) data = dp;
            if (!data) {
                auto* dp = new DataProvider(calendar);
                dp->setConnectionString(rp->connection());
                // The factory gets the data provider with its connection text already set. The
                // shared pointer is stored in m_customProviders because the data provider receives
                // a bare pointer.
                std::shared_ptr<CustomProvider> custom = m_factory ? m_factory(rp->connection(), dp) : nullptr;
                if (custom) m_customProviders << custom;
                dp->setCustomProvider(custom ? custom.get() : own->customProvider());
                dp->schedules() = rp->schedules();
                // Creation is tried when opening fails; the view is added whichever way that ends.
                if (!dp->open()) dp->create();
                data = dp;
                m_dataProviders << dp;
            }
        }
        views << ResourceView{d->resource->name(), data, d->resource->scheduleIds()};
    }
    // The calendar must have the new views before the old providers are retired below.
    calendar->setResources(views);
    for (const QPointer<DataProvider>& dp : previous)
        if (dp) {
            // deleteLater runs after this function has returned, when the old custom objects may
            // be gone, so the link is cut now.
            dp->setCustomProvider(nullptr);
            dp->deleteLater();
        }
    Q_UNUSED(previousCustom); // released after the providers that used them
}

} // namespace calendarcontrol
