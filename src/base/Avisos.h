#pragma once
// One notice of what changed. Every operation that changed stored records says so once it has
// committed, by kind and key; the notices of one operation are delivered together, once, after the
// gate opens (through base::Operacion::AlTerminar), never inside another operation. Every page and
// window that holds a copy of a record listens to the one signal and brings its copy up to date:
// no page is refreshed by hand from another.
//
// The hub knows nothing of what the kinds mean: they are plain names the writers and the listeners
// share (the company database's are in data/Cambios.h), and the keys are values.
//
//   // after t.commit():
//   base::Avisos::Publica(data::cambio::Tarea, id);
//
//   // in a window:
//   connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) {
//       if (c.Toca(data::cambio::Tarea, m_id)) releer();
//   });
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

namespace base {

// What one or more operations changed: for each kind, the keys changed. A kind with the empty key
// stands for "rows of this kind, keys unknown" (a change in bulk): it touches every key of it.
class Cambios {
public:
    void Agrega(const QString& tipo, const QString& clave = QString());
    void Agrega(const Cambios& otros);
    bool Vacio() const { return m_claves.isEmpty(); }
    // Some record of the kind changed.
    bool Toca(const QString& tipo) const;
    // The record of that kind and key changed (or the kind changed in bulk). Keys compare trimmed,
    // without regard to case.
    bool Toca(const QString& tipo, const QString& clave) const;
    // The keys of the kind (the empty key included when it changed in bulk).
    QSet<QString> Claves(const QString& tipo) const;
    QStringList Tipos() const;
    // The count of notices published up to the last one of these (see Avisos::Publicados).
    quint64 Hasta() const { return m_hasta; }
    void setHasta(quint64 n) { m_hasta = n; }

private:
    quint64 m_hasta = 0;
    static QString normal(const QString& s) { return s.trimmed().toUpper(); }
    QMap<QString, QSet<QString>> m_claves; // kind (normalized) -> keys (normalized)
};

class Avisos : public QObject {
    Q_OBJECT
public:
    static Avisos& Hub();
    // Announces a committed change. Call it only after the write's transaction committed (a
    // rolled-back write changed nothing). The notices published before the delivery runs go out
    // together in one signal.
    static void Publica(const QString& tipo, const QString& clave = QString());
    static void Publica(const Cambios& c);
    // Notices published and not yet delivered.
    static bool HayPendientes();
    // How many notices have been published so far. A page that reads its rows takes it first: a
    // batch whose last notice (Cambios::Hasta) is not later was published before that read (after
    // its commit), so the read shows it already and the page need not read again.
    static quint64 Publicados();

signals:
    // Delivered once per batch, after the gate opened.
    void Cambiaron(const base::Cambios& cambios);

private:
    Avisos() = default;
    void programa();
    void entrega();
    Cambios m_pendientes;
    bool m_programado = false;
    quint64 m_publicados = 0;
};

} // namespace base
