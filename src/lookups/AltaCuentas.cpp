#include "lookups/AltaCuentas.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "lookups/ModGlobalConsultaLike.h"
#include "lookups/ModGlobalCuit.h"
#include "lookups/PlanCuentas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace lookups {

namespace {
const auto& u() { return inhouse::gUtil(); }

bool blanco(const QString& s) { return s.trimmed().isEmpty(); }
QString oBlanco(const QString& s, const QString& reemplazo) { return blanco(s) ? reemplazo : s; }
QString oVacio(const QString& s, const QString& reemplazo) { return s.isEmpty() ? reemplazo : s; }

// The document in its other written form: a 13-character CUIT without its separators; anything
// else with dashes after the second character and before the last one.
QString otraForma(const QString& doc) {
    if (doc.size() == 13) return u().QuitaTextos(doc, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("."));
    return doc.left(2) + QLatin1Char('-') + base::Mid(doc, 3, 8) + QLatin1Char('-') + doc.right(1);
}

// The account of the kind that has the document, or "". Run inside the store's transaction: on SQL
// Server the read takes an update lock that it keeps to the end of the transaction, so a second
// workstation storing the same document waits here and then finds the first one's account (the
// embedded engine already holds the write lock from the transaction's start).
QString buscaPorDocumento(data::DB_Dll& db, const std::shared_ptr<ado::Connection>& cn, bool esCliente, const QString& doc) {
    const QString vista = esCliente ? QStringLiteral("VT_CLIENTES") : QStringLiteral("VT_PROVEEDORES");
    const QString sql =
        db.SS_TSinonimos(QStringLiteral("SELECT TOP 1 Codigo FROM ") + vista +
                         QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) WHERE LTRIM(RTRIM(NUMERO_DOCUMENTO)) = ?"));
    auto rs = cn->Execute(sql, QVariantList{doc.trimmed()});
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) return QString();
    return u().ValorCampo(rs->Fields().Item(0).Value()).trimmed();
}

QStringList codigosBajoTitulo(const std::shared_ptr<ado::Connection>& cn, const QString& titulo, int largo) {
    // Every account under the title counts, of any kind and whatever the user may see. Inside the
    // store's transaction the read holds the title's key range on SQL Server (the embedded engine
    // already holds the write lock), so no other workstation claims the same number meanwhile.
    auto rs = cn->Execute(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WITH (UPDLOCK, HOLDLOCK) "
                                         "WHERE CODIGO LIKE ? ESCAPE '\\' AND LEN(CODIGO) = ?"),
                          QVariantList{ModGlobal::EscapaComodines(titulo) + QLatin1Char('%'), largo});
    QStringList codigos;
    if (rs && rs->State() == ado::adStateOpen) {
        const long n = rs->data().rowCount();
        for (long r = 0; r < n; ++r) codigos << u().ValorCampo(rs->value(r, 0)).trimmed();
    }
    return codigos;
}

// A document with neither a letter nor a digit (nothing but separators) names nobody: never
// looked up, never stored. Empty when it has one, or is blank (a customer may have no document).
QString documentoSinContenido(const QString& doc) {
    if (doc.trimmed().isEmpty()) return QString();
    for (const QChar c : doc)
        if (c.isLetterOrNumber()) return QString();
    return QStringLiteral("El número de documento \"%1\" no tiene letras ni números").arg(doc.trimmed());
}

// A DNI: 7 or 8 digits, the dots (or dashes, slashes, blanks) of its written form aside.
bool dniValido(const QString& doc) {
    int digitos = 0;
    for (const QChar c : doc) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digitos;
        else if (!QStringLiteral("-./ ").contains(c)) return false;
    }
    return digitos == 7 || digitos == 8;
}
} // namespace

QString RevisaDatosCuenta(const DatosCuenta& d, bool esCliente, QString* campo) {
    auto rechaza = [&](const char* df, const QString& mensaje) {
        if (campo) *campo = QString::fromLatin1(df);
        return mensaje;
    };
    if (blanco(d.CONTACTO))
        return rechaza("CONTACTO", esCliente ? QStringLiteral("Debe ingresar el nombre del cliente")
                                             : QStringLiteral("Debe ingresar el nombre del proveedor"));
    const QString doc = d.NUMERO_DOCUMENTO.trimmed();
    if (doc.isEmpty()) return QString();
    if (const QString m = documentoSinContenido(doc); !m.isEmpty()) return rechaza("NUMERO_DOCUMENTO", m);
    // The number is checked by its type: a CUIT or CUIL is eleven digits with its check digit, a DNI
    // seven or eight digits; any other type (a passport, a foreign document) is stored as typed.
    const QString tipo = oBlanco(d.DOCUMENTOTIPO, QStringLiteral("   1"));
    if (ModGlobal::EsTipoDocumentoCuit(tipo)) {
        if (!ModGlobal::DigitoVerificadorCuitValido(doc))
            return rechaza("NUMERO_DOCUMENTO", QStringLiteral("El CUIT / CUIL %1 no es válido: revise sus once números y "
                                                              "el dígito verificador")
                                                   .arg(doc));
    } else if (ModGlobal::EsTipoDocumentoDni(tipo) && !dniValido(doc)) {
        return rechaza("NUMERO_DOCUMENTO", QStringLiteral("El DNI %1 no es válido: debe tener 7 u 8 números").arg(doc));
    }
    return QString();
}

int LargoCodigoCuenta() {
    const DigitosPlan w = CargaDigitosPlanCuentas();
    const DigitosPlan e = CargaDigitosAcumPlanCuentas();
    const auto& W = w.ancho;
    const auto& E = e.fin;
    if (W[0] == 0 || W[1] == 0) return 0;
    if (W[2] == 0) return E[1];
    if (W[3] == 0) return E[2];
    if (W[4] == 0) return E[3];
    if (W[5] == 0) return E[4];
    return E[5];
}

QString SiguienteCodigo(const QString& titulo, int largo, const QStringList& codigosExistentes) {
    const int P = static_cast<int>(titulo.trimmed().size());
    const int digitos = largo - P;
    qint64 maximo = 0;
    for (const QString& c : codigosExistentes) {
        if (c.size() != largo || !c.startsWith(titulo.trimmed(), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const qint64 n = c.mid(P).toLongLong(&ok);
        if (ok && n > maximo) maximo = n;
    }
    const QString numero = QString::number(maximo + 1);
    if (digitos > 0 && numero.size() > digitos) return QString();
    return titulo.trimmed() + numero.rightJustified(qMax(0, digitos), QLatin1Char('0'));
}

ParametrosAlta LeeParametrosAlta(bool esCliente) {
    ParametrosAlta p;
    p.esCliente = esCliente;
    const auto& cfg = data::configuracion();
    p.titulo = (esCliente ? cfg.gTituloClientes : cfg.gTituloProveedores).trimmed();
    const std::vector<base::Step> pasos = {[&] {
        p.largoCodigo = LargoCodigoCuenta();
        if (p.largoCodigo < p.titulo.size())
            throw base::VbError(
                base::err::InvalidProcedureCall,
                QStringLiteral("El largo de los códigos del plan de cuentas (%1) es menor que el del título \"%2\"")
                    .arg(p.largoCodigo)
                    .arg(p.titulo));
    }};
    p.largoValido = base::RunSteps(pasos, [](const base::VbError& e, int) {
        const base::OnError r = base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("UltimoClienteProveedor")));
        return r == base::OnError::Retry ? r : base::OnError::Leave;
    });
    if (esCliente) {
        p.listaPrecios = ModGlobal::Cfg(QStringLiteral("VELBORA_LISTAPR"));
        p.clasePrecio = ModGlobal::Cfg(QStringLiteral("ClaseDePrecioDefault"));
        p.motivo = ModGlobal::Cfg(QStringLiteral("MotivoVentasDefault"));
        p.condicion = ModGlobal::Cfg(QStringLiteral("CondicionVentaDefault"));
    } else {
        auto unoSiVacio = [](const QString& v) {
            const QString t = v.trimmed();
            return t.isEmpty() || t == QLatin1String("0") ? QStringLiteral("1") : t;
        };
        p.motivo = unoSiVacio(ModGlobal::Cfg(QStringLiteral("MotivoComprasDefault")));
        p.condicion = unoSiVacio(ModGlobal::Cfg(QStringLiteral("CondicionCompraDefault")));
    }
    return p;
}

QString UltimoClienteProveedor(const QString& TituloCuenta, bool EsProveedor) {
    const int largo = LargoCodigoCuenta();
    if (largo < TituloCuenta.trimmed().size()) return QString();
    try {
        return SiguienteCodigo(TituloCuenta, largo,
                               codigosBajoTitulo(data::gBaseDatos().Conexion(), TituloCuenta.trimmed(), largo));
    } catch (const base::VbError&) {
        return QString();
    }
}

Alta AgregaCuenta(data::DB_Dll& db, const ParametrosAlta& p, bool esGenerica, const DatosCuenta& d) {
    Alta alta;
    const bool cliente = p.esCliente;
    // A document with nothing in it is neither looked up nor stored; the rest of the typed data is
    // checked once no account of the kind has the document (one that has it is handed back).
    auto invalida = [&](const QString& mensaje, const QString& campo) {
        alta.resultado = ResultadoAlta::Invalida;
        alta.mensaje = mensaje;
        alta.campo = campo;
        return alta;
    };
    QString campoMal, mal;
    if (!esGenerica) {
        if (const QString m = documentoSinContenido(d.NUMERO_DOCUMENTO); !m.isEmpty())
            return invalida(m, QStringLiteral("NUMERO_DOCUMENTO"));
        mal = RevisaDatosCuenta(d, cliente, &campoMal);
    }

    const QString doc = d.NUMERO_DOCUMENTO.trimmed();

    // The rows.
    const QString descripcion =
        esGenerica ? (cliente ? QStringLiteral("Consumidor Final") : QStringLiteral("Proveedores Varios")) : d.CONTACTO;
    const QString provincia = oBlanco(u().CodigoFijo(d.PROVINCIA, 4), QStringLiteral("   1"));
    QString sqlAdic;
    QVariantList adic; // without the code, which goes first
    if (cliente) {
        sqlAdic = QStringLiteral(
            "INSERT INTO MA_CUENTASADIC (CODIGO,CONTACTO,IDCOND_CPRA_VTA,IdLISTA,CLASE,IDMOTIVOVTA,CALLE,CPOSTAL,"
            "LOCALIDAD,PROVINCIA,PAIS,DOCUMENTO_TIPO,NUMERO_DOCUMENTO,IVA, MAIL,FAX) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        adic << (esGenerica ? QString() : d.FANTASIA) << u().CodigoFijo(p.condicion, 4) << p.listaPrecios << p.clasePrecio
             << u().CodigoFijo(p.motivo, 4)
             << (esGenerica ? QStringLiteral(".") : oBlanco(d.CALLE, QStringLiteral(".")).left(50))
             << (esGenerica ? QStringLiteral("1") : oBlanco(d.CPOSTAL, QStringLiteral("1")))
             << (esGenerica ? QStringLiteral(".") : oBlanco(d.LOCALIDAD, QStringLiteral("."))) << provincia
             << QStringLiteral("   1")
             << (esGenerica ? QStringLiteral("3") : oBlanco(d.DOCUMENTOTIPO, QStringLiteral("   1")))
             << (esGenerica ? QStringLiteral("99999999995") : d.NUMERO_DOCUMENTO)
             << (esGenerica ? QStringLiteral("3") : oBlanco(d.IVA, QStringLiteral("   1")))
             << (esGenerica ? QString() : d.MAIL) << (esGenerica ? QString() : d.FAX.trimmed());
    } else {
        sqlAdic = QStringLiteral(
            "INSERT INTO MA_CUENTASADIC (CODIGO,CONTACTO,IDCOND_CPRA_VTA,IdLISTA,CLASE,IdMotivoCpra,CALLE,CPOSTAL,"
            "LOCALIDAD,PROVINCIA,PAIS,DOCUMENTO_TIPO,NUMERO_DOCUMENTO,IVA,FCC_Sin_OC,FAX) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?)");
        adic << (esGenerica ? QStringLiteral(".") : oVacio(d.FANTASIA, QStringLiteral(".")))
             << u().CodigoFijo(p.condicion, 4) << QString() << QString() << u().CodigoFijo(p.motivo, 4)
             << (esGenerica ? QStringLiteral(".") : oVacio(d.CALLE, QStringLiteral(".")).left(50))
             << (esGenerica ? QStringLiteral("1") : oVacio(d.CPOSTAL, QStringLiteral("1")))
             << (esGenerica ? QStringLiteral(".") : oVacio(d.LOCALIDAD, QStringLiteral(".")))
             << (esGenerica ? QStringLiteral("   1") : provincia) << QStringLiteral("   1")
             << (esGenerica ? QStringLiteral("   1") : oBlanco(d.DOCUMENTOTIPO, QStringLiteral("   1")))
             << (esGenerica ? QStringLiteral("11111") : oVacio(d.NUMERO_DOCUMENTO, QStringLiteral("111")))
             << (esGenerica ? QStringLiteral("   1") : oBlanco(d.IVA, QStringLiteral("   1")))
             << (esGenerica ? QString() : d.FAX.trimmed());
    }

    auto cn = db.Conexion();
    if (!cn || cn->State() != ado::adStateOpen) {
        alta.resultado = ResultadoAlta::Rechazada;
        alta.mensaje = QStringLiteral("No hay conexión con la base de datos");
        base::MsgBox(alta.mensaje, base::vb::OKOnly);
        return alta;
    }
    // The look-up by document, the claim of the code and both rows are one transaction, so two
    // workstations storing the same document store it once: the second one finds the first one's
    // account and hands its code back. Messages are shown after the transaction has ended.
    QString codigo;
    bool avisar = false;
    try {
        ado::Transaction tx(cn);
        // An account of the kind with the document typed (in either written form) is handed back.
        // A blank document is not looked up: it would match any account stored without one.
        if (!doc.isEmpty()) {
            QString existente = buscaPorDocumento(db, cn, cliente, doc);
            if (existente.isEmpty()) existente = buscaPorDocumento(db, cn, cliente, otraForma(doc));
            if (!existente.isEmpty()) {
                alta.resultado = ResultadoAlta::Existente;
                alta.codigo = existente;
                return alta;
            }
        }
        if (!mal.isEmpty()) return invalida(mal, campoMal);
        if (!p.largoValido) {
            alta.mensaje =
                QStringLiteral("No se pudo obtener el código de la nueva cuenta: revise los dígitos del plan de cuentas");
            return alta;
        }
        codigo = SiguienteCodigo(p.titulo, p.largoCodigo, codigosBajoTitulo(cn, p.titulo, p.largoCodigo));
        if (codigo.isEmpty()) {
            alta.mensaje = QStringLiteral("No quedan códigos libres bajo el título de cuentas \"%1\"").arg(p.titulo);
            avisar = true;
        } else {
            cn->Execute(QStringLiteral(
                            "INSERT INTO MA_CUENTAS(CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO,LIBRO_IVA_COMPRAS,"
                            "LIBRO_IVA_VENTAS,BIENES,DADA_DE_BAJA,TIPOVISTA,CAJAYBANCO) VALUES (?,0,?,0,0,0,0,0,1,0,0,?,0)"),
                        QVariantList{codigo, descripcion, cliente ? QStringLiteral("CL") : QStringLiteral("PR")});
            auto ya =
                cn->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC WHERE CODIGO = ?"), QVariantList{codigo});
            if (!ya || ya->State() != ado::adStateOpen || ya->value(0).toLongLong() == 0)
                cn->Execute(sqlAdic, QVariantList{codigo} + adic);
            tx.commit();
        }
    } catch (const base::VbError& e) {
        // Raised inside the scope: the transaction is already rolled back, nothing is stored.
        alta.resultado = ResultadoAlta::Rechazada;
        alta.mensaje = cn->Errors().Count() > 0 ? cn->Errors().Item(0).Description : e.Description();
        base::MsgBox(alta.mensaje, base::vb::OKOnly);
        return alta;
    }
    if (avisar) {
        base::MsgBox(alta.mensaje, base::vb::OKOnly);
        return alta;
    }
    alta.resultado = ResultadoAlta::Agregada;
    alta.codigo = codigo;
    return alta;
}

} // namespace lookups
