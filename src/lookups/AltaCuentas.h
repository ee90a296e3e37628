#pragma once
// Storing a new customer or supplier typed in the quick-entry dialog: one row of the chart of
// accounts MA_CUENTAS and one of its additional data MA_CUENTASADIC, under the next code of the
// customers' or suppliers' title account, unless an account of the kind already has the typed
// document number (its code is then handed back and nothing is stored).
//
// The code is claimed inside the transaction that writes both rows (the embedded engine takes the
// write lock when the transaction starts; SQL Server holds the key range), so two workstations
// never take the same code; the code shown before saving is only a proposal. Both rows are
// written or neither, with every value bound.
#include "data/DB_Dll.h"

#include <QString>

namespace lookups {

// The entry fields of the dialog, by the data field each is bound to.
struct DatosCuenta {
    QString CONTACTO, FANTASIA, CALLE, CPOSTAL, LOCALIDAD, PROVINCIA, DOCUMENTOTIPO, NUMERO_DOCUMENTO, IVA, MAIL, FAX;
};

// The settings a store needs, read once before it (so the store itself only talks to its own
// connection).
struct ParametrosAlta {
    bool esCliente = true;
    QString titulo; // gTituloClientes / gTituloProveedores
    int largoCodigo = 0; // L: the account plan's code length
    bool largoValido = true; // false when the plan's widths give a code shorter than the title
    QString listaPrecios; // customers: "VELBORA_LISTAPR" as read
    QString clasePrecio; // customers: "ClaseDePrecioDefault" as read
    QString motivo; // "MotivoVentasDefault" / "MotivoComprasDefault" (suppliers: "" or "0" -> "1")
    QString condicion; // "CondicionVentaDefault" / "CondicionCompraDefault" (likewise)
};

// Reads the settings of the kind (the title, the account plan's widths, the default keys). The
// plan's code length shorter than the title goes to the operator's error dialog
// ("UltimoClienteProveedor"); with any answer but retry the parameters are marked invalid.
ParametrosAlta LeeParametrosAlta(bool esCliente);

// The code length of the account plan's six level widths and ends.
int LargoCodigoCuenta();

enum class ResultadoAlta {
    Existente, // an account of the kind already has the document: its code is handed back
    Agregada, // both rows stored under the new code
    SinCodigo, // no code could be worked out (plan not configured, numbering exhausted): nothing stored
    Rechazada, // the database refused a row: nothing stored, the message says why
    Invalida, // what was typed cannot be an account (see RevisaDatosCuenta): nothing stored
};

struct Alta {
    ResultadoAlta resultado = ResultadoAlta::SinCodigo;
    QString codigo; // the account stored or found ("" otherwise)
    QString mensaje; // the reason when nothing was stored
    QString campo; // Invalida: the data field to correct
};

// Why the typed data cannot become an account (empty when they can): an account needs a name, and
// a document is checked by its type: a CUIT or CUIL is eleven digits with the check digit right, a
// DNI seven or eight digits (separators aside), any other type (a passport, a foreign document) is
// taken as typed as long as it holds a letter or a digit. A blank number is no number (a customer
// may have none). `campo` receives the data field to correct.
QString RevisaDatosCuenta(const DatosCuenta& d, bool esCliente, QString* campo = nullptr);

// The store. esGenerica: the generic account of the kind ("Consumidor Final" / "Proveedores
// Varios") with its fixed data; otherwise the typed data are checked first (RevisaDatosCuenta) and
// nothing is stored when they fail. Shows the database's refusal in a plain message box.
Alta AgregaCuenta(data::DB_Dll& db, const ParametrosAlta& p, bool esGenerica, const DatosCuenta& d);

// The next code under the title as it stands now: a proposal to show; the store claims its own.
// "" when it cannot be worked out.
QString UltimoClienteProveedor(const QString& TituloCuenta, bool EsProveedor);

// The next free code among the given codes: the title followed by the greatest number of the
// codes of exactly `largo` characters under the title, plus one, zero-filled. "" when the numbers
// of that length are exhausted.
QString SiguienteCodigo(const QString& titulo, int largo, const QStringList& codigosExistentes);

} // namespace lookups
