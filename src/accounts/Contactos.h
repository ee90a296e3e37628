#pragma once
// The directory of the "Contactos" page: customers, suppliers, technicians and contacts in one
// list by name, narrowed by a search text, shown as a list or with a picture per entry, and the
// master program of the suite that opens an entry.
//
//   accounts::OpcionesContactos o;           // every kind, no search text
//   o.Buscar = "ana";
//   auto s = accounts::ArmaSentenciaContactos(o);
//   accounts::ModeloContactos m;
//   m.Carga(data::gBaseDatos().AbreRecordset(s.sql, s.valores), accounts::VistaContactos::Lista);
#include "platform/ado/Ado.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>

namespace accounts {

struct OpcionesContactos {
    std::array<bool, 4> Tipos{true, true, true, true}; // customers, suppliers, technicians, contacts
    QString Buscar; // found anywhere in the name; "%" and "_" in it act as wildcards
};

struct SentenciaContactos {
    QString sql; // empty when no kind is listed
    QVariantList valores;
};

// The union of the kinds chosen, ordered by name. The search text travels as a bound value.
SentenciaContactos ArmaSentenciaContactos(const OpcionesContactos& o);

enum class VistaContactos { Lista, Iconos };

// The directory grid: the result's eight columns (Cuenta, NOMBRE, DOMICILIO, LOCALIDAD, CELULAR,
// TELEFONO, CATEGORIA, CONTACTO); in the picture view column 0 is the picture and the result
// follows from column 1, its rows alternately silver and white.
class ModeloContactos : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // `carpetaImagenes`: the absolute picture folder of the database with its trailing separator.
    void Carga(const std::shared_ptr<ado::Recordset>& rs, VistaContactos vista, const QString& carpetaImagenes = QString());
    // The grid with nothing queried: empty cells in `columnas` columns.
    void Limpia(int columnas);
    VistaContactos Vista() const { return m_vista; }
    // The grid column of a result column.
    int Columna(int campo) const { return campo + (m_vista == VistaContactos::Iconos ? 1 : 0); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a result column of a row (Null as empty text).
    QString Texto(int fila, int campo) const;
    // The picture file of a row: its thumbnail, else its kind's icon, else "".
    QString RutaImagen(int fila) const;

private:
    std::shared_ptr<ado::Recordset> m_rs;
    VistaContactos m_vista = VistaContactos::Lista;
    QString m_carpeta;
    int m_vacias = 0; // columns of the empty grid
    mutable QHash<int, QPixmap> m_imagenes;
    mutable QHash<QString, QPixmap> m_iconos; // per kind icon path
};

// The column fit: each column's share of the total, a whole percentage, applied to the target
// (both roundings to the nearest, halves to even).
QList<int> AnchosAjustados(const QList<int>& anchos, int objetivo);

// Fixed widths, in twips.
QList<int> AnchosListaContactos();
QList<int> AnchosIconosCarga();
QList<int> AnchosIconosAjuste();

// The master program that opens an entry of a kind and its arguments; empty program for a text
// that is none of the four kinds.
struct EdicionContacto {
    QString Programa; // "shell:" and the program's file name
    QStringList Argumentos; // the parameter text, one argument
};
EdicionContacto EdicionDe(const QString& categoria, const QString& clave);

} // namespace accounts
