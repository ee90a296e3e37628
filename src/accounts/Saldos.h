#pragma once
// The balances of customer or supplier accounts: the filters of the "Saldos" page turned into one
// statement with bound values, the grid's model over the rows it returns (marks, order, money
// texts, pictures), and the totals beside the grid. Nothing here needs a window, so the page's
// behaviour is reached directly by the tests and the benchmark.
//
//   accounts::FiltroSaldos f;            // customers, every business unit, no other filter
//   f.Cuenta = "1120100001";
//   auto s = accounts::ArmaSentenciaSaldos(f);
//   std::shared_ptr<ado::Recordset> rs;
//   data::gBaseDatos().AbrirRecordset(s.sql, s.valores, rs);
//   accounts::ModeloSaldos m;
//   m.Carga(rs, accounts::VistaSaldos::Lista);
//   accounts::TotalesSaldos t = accounts::Totalizar(m);
#include "platform/ado/Ado.h"

#include "ui/ModeloTabla.h"
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace accounts {

// What the page's filter row holds.
struct FiltroSaldos {
    bool Proveedores = false; // false: customers ("CL"), true: suppliers ("PR")
    QString Cuenta; // exact account code (trimmed before use)
    QString Nombre; // a part of the name, found anywhere in it
    QString Minimo; // minimum absolute balance, read as Val reads it
    QString Unidad; // the business unit's code; empty for "Todas"
};

struct SentenciaSaldos {
    QString sql;
    QVariantList valores; // for the "?" of the text, in order
};

// The unit's code held in the last ten characters of a business-unit item; "" for "Todas".
QString UnidadDeItem(const QString& item);
// The minimum's whole part as the condition uses it: the leading number of the text with "." as the
// decimal point ("1500,50" -> 1500, "0.5" -> 0, letters -> 0), cut toward zero. `hayCondicion` is
// false when the number read is 0, which adds no condition ("0.5" does add one, with 0).
qint64 MinimoSaldo(const QString& texto, bool* hayCondicion = nullptr);
// The statement of the balances for the filter. The typed values travel as bound values: the code
// compared exactly, the name as a LIKE pattern whose own wildcards are taken literally, the
// minimum as a number, the unit in its stored four-character form.
SentenciaSaldos ArmaSentenciaSaldos(const FiltroSaldos& f);

enum class VistaSaldos { Lista, Iconos };

// The balances grid: column 0 the account's mark (and its picture in the picture view), then
// "CODIGO", "RAZON_SOCIAL", "DEBE", "HABER", "SALDO", "TELEFONO", "CELULAR", "CONTACTO", "MAIL".
// The model keeps the result as the statement returned it and shows its rows through an order of
// its own; a mark belongs to its account and moves with it when the rows are sorted. The mark's
// text is "q" (empty box) or "þ" (ticked), the display text of column 0 (the export writes it);
// the view draws it as a check box from the check-state role.
class ModeloSaldos : public ui::ModeloTabla {
    Q_OBJECT
public:
    enum Columna { Marca = 0, Codigo, RazonSocial, Debe, Haber, Saldo, Telefono, Celular, Contacto, Mail, Columnas };
    static constexpr int RolImporte = Qt::UserRole + 1; // the amount of columns 3 to 5 as a number

    explicit ModeloSaldos(QObject* parent = nullptr);

    // Shows the rows of the result (nine columns in the statement's order; none is copied). In the
    // picture view the pictures are looked up in `carpetaImagenes` (absolute, with its trailing
    // separator) under `tipo` ("Clientes" or "Proveedores"). Every mark starts empty.
    void Carga(const std::shared_ptr<ado::Recordset>& rs, VistaSaldos vista, const QString& tipo = QString(),
               const QString& carpetaImagenes = QString());
    // Empties the grid (the view and the picture folder stay).
    void Limpia();
    VistaSaldos Vista() const { return m_vista; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows (money columns in the regional money form with two decimals).
    QString Texto(int fila, int columna) const;
    // The balance of the row rounded to cents, as its text reads.
    double SaldoFila(int fila) const;

    QString MarcaFila(int fila) const;
    // "q" becomes "þ"; any other mark becomes "q".
    void AlternaMarca(int fila);
    // Every mark to "þ" or to "q" (compared without regard to case); any other text changes nothing.
    void MarcarDesmarcar(const QString& marca);
    int Marcadas() const;

    // Sorts the rows by the texts of a column: texts that read as numbers compare as numbers (and
    // come before the others), the rest as texts without regard to case; equal rows keep their order.
    void Ordena(int columna, bool descendente);

    // The picture of a row's account: its thumbnail, else the kind's picture, else none.
    QString RutaImagen(int fila) const;

private:
    int fuente(int fila) const { return m_orden[size_t(fila)]; }
    QVariant valor(int fuenteFila, int columna) const;
    QString textoFuente(int fuenteFila, int columna) const;
    QPixmap imagen(int fila) const;

    std::shared_ptr<ado::Recordset> m_rs;
    std::vector<int> m_orden; // shown row -> result row
    std::vector<char> m_marcas; // per result row: 1 ticked
    VistaSaldos m_vista = VistaSaldos::Lista;
    QString m_tipo;
    QString m_carpeta;
    mutable QHash<int, QPixmap> m_imagenes; // per result row, once looked up
    mutable QPixmap m_imagenTipo;
    mutable bool m_imagenTipoLeida = false;
    mutable QString m_rutaTipo;
    mutable bool m_rutaTipoBuscada = false;
};

// The picture folder of the accounts: "RutaImagenes" (written with its default in "DATOS" when
// missing) with the database name, created when missing. Answers it as configured (relative to the
// program's folders); raises 75 when it cannot be created.
QString PreparaCarpetaImagenes();

// What the totals beside the grid show.
struct TotalesSaldos {
    int CasosPositivos = 0; // balances of 0 or more
    int CasosNegativos = 0;
    double TotalPositivos = 0;
    double TotalNegativos = 0; // without sign
    double Total = 0; // with sign
    int TotalCasos() const { return CasosPositivos + CasosNegativos; }
};
TotalesSaldos Totalizar(const ModeloSaldos& m);
// "###,###,##0.00" in the regional marks ("1.234,56").
QString FormatoTotal(double v);

} // namespace accounts
