#pragma once
// Several agendas side by side: the data providers (each a connection text with its schedules)
// and the resources the calendar shows (each a name, a provider and the schedules it shows).
// Applied to a calendar, every checked resource becomes a group of columns in the day views.
// The setup is saved as XML; connection texts are saved without their passwords.
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Labels.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace calendarcontrol {

class CalendarControl;

class ResourceProvider {
public:
    explicit ResourceProvider(const QString& connection) : m_connection(connection) {}
    QString connection() const { return m_connection; }
    ScheduleList& schedules() { return m_schedules; }
    const ScheduleList& schedules() const { return m_schedules; }
    int addSchedule(const QString& name) { return m_schedules.add(name); }
    bool removeSchedule(int id) { return m_schedules.remove(id); }
    QString scheduleName(int index) const; // by position, from 0
    bool renameSchedule(int id, const QString& name) { return m_schedules.rename(id, name); }

private:
    QString m_connection;
    ScheduleList m_schedules;
};

class CalendarResource {
public:
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    ResourceProvider* provider() const { return m_provider; }
    void setProvider(ResourceProvider* p, bool keepSchedules = false);
    QList<int>& scheduleIds() { return m_ids; }
    const QList<int>& scheduleIds() const { return m_ids; }
    void addId(int id) {
        if (!m_ids.contains(id)) m_ids << id;
    }
    void removeAllIds() { m_ids.clear(); }
    // With allWhenEmpty, a resource that names no schedule shows them all.
    bool hasSchedule(int id, bool allWhenEmpty = false) const {
        return m_ids.contains(id) || (allWhenEmpty && m_ids.isEmpty());
    }
    bool allSchedules() const { return m_ids.isEmpty(); }

private:
    QString m_name;
    ResourceProvider* m_provider = nullptr;
    QList<int> m_ids;
};

struct ResourceDescription {
    bool checked = true;
    bool autoName = false;
    std::unique_ptr<CalendarResource> resource;
};

class ResourcesManager : public QObject {
    Q_OBJECT
public:
    explicit ResourcesManager(QObject* parent = nullptr);
    ~ResourcesManager() override;

    // Adds a provider for the connection text unless one is there; answers whether it added one.
    bool addProvider(const QString& connection, int flags = 49);
    int providerCount() const { return m_providers.size(); }
    ResourceProvider* providerAt(int index) const;
    void removeProviderAt(int index);
    ResourceProvider* findProvider(const QString& connection) const;
    int providerIndex(const QString& connection) const;

    void addResource(const QString& name, bool autoName);
    int resourceCount() const { return m_resources.size(); }
    ResourceDescription* resourceAt(int index) const;
    void removeResourceAt(int index);

    // Replaces the providers and resources with copies of those of `other` (a dialog edits a copy
    // and hands it back on OK); the providers made for a calendar stay.
    void assign(const ResourcesManager& other);

    bool saveSetup(const QString& path) const;
    void applySetup(CalendarControl* calendar);

    // The program's provider object for a "Provider=Custom;" connection text other than the
    // calendar's own, made for the data provider that will call it; none (or no factory) routes it
    // to the calendar's own provider object.
    using CustomProviderFactory =
        std::function<std::shared_ptr<CustomProvider>(const QString& connection, DataProvider* provider)>;
    void setCustomProviderFactory(CustomProviderFactory f) { m_factory = std::move(f); }

    // A connection text with its password values blanked out.
    static QString withoutSecrets(const QString& connection);

private:
    std::vector<std::unique_ptr<ResourceProvider>> m_providers;
    std::vector<std::unique_ptr<ResourceDescription>> m_resources;
    // Providers made for other connection texts; the calendar they serve owns them.
    QList<QPointer<DataProvider>> m_dataProviders;
    QList<std::shared_ptr<CustomProvider>> m_customProviders;
    CustomProviderFactory m_factory;
};

} // namespace calendarcontrol
