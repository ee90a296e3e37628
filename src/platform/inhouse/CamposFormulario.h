#pragma once
// The form-field helper: finds the element of a control array bound to a data field, filters typed
// keys by a field's tag, moves to the next field and clears a window's fields.
//
// An element of a control array is a widget with the array's objectName and its element number in
// the dynamic property "index"; the data field it is bound to is the property "DataField" and its
// key filter the property "Tag" (see UtilidadesComunes.h).
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace ado {
class Connection;
}

namespace inhouse {

class CamposFormulario {
public:
    // The index of the element whose "DataField" equals the name without regard to case: the
    // element's "index" property, else its position in the array; -1 when none is bound to it.
    template <typename Array>
    int IndiceCampo(const QString& dataField, const Array& controles) const {
        int position = 0;
        for (const auto& c : controles) {
            const QWidget* w = c;
            if (w && Vinculado(w, dataField)) return IndiceDe(w, position);
            ++position;
        }
        return -1;
    }
    int IndiceCampo(const QString& dataField, std::initializer_list<QWidget*> controles) const {
        return IndiceCampo<std::initializer_list<QWidget*>>(dataField, controles);
    }

    // True for the keys that confirm a field: Enter (13, or Qt's Return and Enter keys).
    bool EsTeclaConfirma(int codigoTecla) const;
    // Moves the focus to the next field of the focused window, as Tab would.
    void SiguienteCampo(int codigoTecla) const;
    // Filters a typed character (its code, changed in place; 0 drops it) by the control's "Tag":
    // "FECHA" lets digits and "/" through ("-" and "." become "/"); "FMTHORA" digits and ":"
    // ("." becomes ":"); any other tag, or none, lets every character through. Control characters
    // (backspace and the like) always pass.
    void FiltraTecla(const QWidget* control, int& codigoTecla) const;
    // A time box takes one ":" only: true when the box already holds one outside its selection, so a
    // ":" typed over a completed "08:00" (minutes selected) is not stored as a second one.
    static bool SobraSeparadorHora(const QWidget* control);
    // Empties the entry fields of the window that belong to the named control array (without regard
    // to case); with no name, those of every control array.
    void LimpiaCampos(QWidget* ventana, const QString& nombreMatriz = QString()) const;

    // Prepares the array's entry boxes from the table's columns: a text box bound to a text column
    // keeps at most the column's length. The table is named through the schema, never put into SQL.
    // Errors of the connection reach the caller.
    template <typename Array>
    void PreparaCampos(const Array& controles, const QString& tabla, const QString& cadenaConexion) const {
        PreparaCamposDe(QList<QWidget*>(std::begin(controles), std::end(controles)), tabla, nullptr, cadenaConexion);
    }
    template <typename Array>
    void PreparaCampos(const Array& controles, const QString& tabla,
                       const std::shared_ptr<ado::Connection>& conexion) const {
        PreparaCamposDe(QList<QWidget*>(std::begin(controles), std::end(controles)), tabla, conexion, QString());
    }

    static bool Vinculado(const QWidget* control, const QString& dataField);
    static int IndiceDe(const QWidget* control, int position);

private:
    void PreparaCamposDe(const QList<QWidget*>& controles, const QString& tabla, std::shared_ptr<ado::Connection> conexion,
                         const QString& cadenaConexion) const;
};

// The shared instance, created on first use.
CamposFormulario& gCampos();

} // namespace inhouse
