#pragma once
// What a window loaded of a stored record, field by field, as the texts it showed: the one way every
// editor tells what the operator changed. A field is changed when its text now differs from the
// text loaded, so a value typed and typed back is unchanged. A save of a loaded record writes only
// the changed fields (the others are left as stored, whatever another window or workstation put
// there since the load); a notice that the record changed shows the stored values in every field
// the operator left alone and makes them the values compared from then on.
//
//   base::Cargados c;
//   c.Toma(valores());                  // the end of a load
//   ...
//   if (c.Cambiado("DETALLE", valores()["DETALLE"])) ...   // the save
//   ponValores(c.Sigue(valores(), leidos()));            // a notice of what changed
#include <QMap>
#include <QSet>
#include <QString>

namespace base {

class Cargados {
public:
    using Valores = QMap<QString, QString>; // field (any case) -> text

    // These values are what the window loaded (the fields not named keep theirs).
    void Toma(const Valores& v);
    // Nothing is loaded: every field counts as changed (a new record).
    void Suelta() {
        m_valores.clear();
        m_hay = false;
    }
    bool Hay() const { return m_hay; }
    // The text the field was loaded with (empty when it was not).
    QString Valor(const QString& campo) const { return m_valores.value(campo.toUpper()); }
    // The field's text differs from the one loaded; true for any field while nothing is loaded, and
    // for a field the load did not take.
    bool Cambiado(const QString& campo, const QString& actual) const;
    // The fields (in capitals) of `actuales` that are changed.
    QSet<QString> Cambiados(const Valores& actuales) const;
    bool AlgunoCambiado(const Valores& actuales) const { return !Cambiados(actuales).isEmpty(); }
    // The record as stored now (`guardados`, any subset of the fields): answers the values to show,
    // which keep the operator's changes and take the stored value in every field he left as
    // loaded; the stored values become the ones his changes are compared with. Fields of
    // `actuales` that `guardados` does not name come back unchanged.
    Valores Sigue(const Valores& actuales, const Valores& guardados);

private:
    Valores m_valores; // field in capitals -> text loaded
    bool m_hay = false;
};

} // namespace base
