/*
 * Decides from a document type's description whether a number has to pass the CUIT check, and also
 * keeps the voucher totals list and cleans field texts. The type tests read the description from
 * the database on each call and compare it with fixed upper-case spellings. The totals list is one
 * shared object, which must be sized with Reinicia or by setting Dimensionada before it is
 * searched.
 */
#include "lookups/ModGlobalCuit.h"
#include "base/Unica.h"

#include "base/Cuit.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ModGlobal {

namespace {
bool esFormaCuit(const QString& d) {
    return d == QLatin1String("CUIT.") || d == QLatin1String("CUIT") || d == QLatin1String("C.U.I.T.") ||
           d == QLatin1String("C.U.I.T");
}
bool esFormaCuil(const QString& d) {
    return d == QLatin1String("CUIL.") || d == QLatin1String("CUIL") || d == QLatin1String("C.U.I.L.") ||
           d == QLatin1String("C.U.I.L");
}
// "20-12345678-6" becomes "20123456786", whose weighted sum is 10+0+3+4+21+24+25+24+21+16+6 = 154,
// or 14 times 11, so it passes.
QString sinSeparadores(const QString& cuit) {
    const auto& u = inhouse::gUtil();
    return u.QuitaTextos(u.QuitaTextos(cuit, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(".")),
                         QStringLiteral(" "));
}
} // namespace

namespace {
QString descripcionTipo(const QString& TipoDocumento) {
    return base::UCase(inhouse::gUtil()
                           .ValorCampo(data::gBaseDatos().DatosTabla(QStringLiteral("TA_TIPODOCUMENTO"), TipoDocumento,
                                                                     QStringLiteral("Descripcion"), QStringLiteral("Codigo"),
                                                                     8, QString(), true))
                           .trimmed());
}
} // namespace

bool EsTipoDocumentoCuit(const QString& TipoDocumento) {
    const QString d = descripcionTipo(TipoDocumento);
    return esFormaCuit(d) || esFormaCuil(d);
}

bool EsTipoDocumentoDni(const QString& TipoDocumento) {
    const QString d = descripcionTipo(TipoDocumento);
    return d == QLatin1String("D.N.I.") || d == QLatin1String("D.N.I") || d == QLatin1String("DNI") ||
           d == QLatin1String("DNI.");
}

bool DigitoVerificadorCuitValido(const QString& Cuit) { return base::CuitValido(sinSeparadores(Cuit)); }

bool ValidaCuit(const QString& Cuit, const QString& TipoDocumento) {
    // The type is tested first: a number of another type is accepted unseen, even when empty.
    if (!EsTipoDocumentoCuit(TipoDocumento)) return true;
    return DigitoVerificadorCuitValido(Cuit);
}

QString ObtieneTipoDocumentoCuit() {
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    QString codigo;
    // The query has no ORDER BY, so with several CUIT types the one the server returns first wins.
    // If the open answers false, the code stays empty.
    if (db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_TIPODOCUMENTO"), rs)) {
        while (!rs->Eof()) {
            if (esFormaCuit(base::UCase(inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Descripcion"))).trimmed()))) {
                codigo = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Codigo"))).trimmed();
                break;
            }
            rs->MoveNext();
        }
    }
    db.CierraRecordset(rs);
    return codigo;
}

ListaTotales& gListaTotales() { return base::Unica<ListaTotales>::Obtener(); }

qint32 IndiceEnListaTotales(const QString& Nombre) {
    const ListaTotales& l = gListaTotales();
    // Tells a list nobody has sized from one that lacks the name, which answers -1. After Reinicia
    // the list holds one blank entry, so searching "" gives 0.
    if (!l.Dimensionada)
        throw base::VbError(base::err::SubscriptOutOfRange, QStringLiteral("El subíndice está fuera del intervalo"));
    const QString buscado = Nombre.trimmed();
    for (qint32 i = 0; i < l.Entradas.size(); ++i) {
        // The fill is removed before trimming, so blanks in front of it go too. The searched name
        // is only trimmed and must come without fill characters.
        const QString n =
            inhouse::gUtil().QuitaTextos(l.Entradas[i].Nombre, QString(QChar(255)), QString(QChar(0))).trimmed();
        if (n.compare(buscado, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString LimpiaTexto(const QVariant& Valor) {
    const QString texto = base::IsNullOrEmpty(Valor) ? QString() : Valor.toString();
    // Line feeds are dropped, not replaced by a blank: "A", line feed, "B" gives "AB".
    return base::Trim(inhouse::gUtil().QuitaTextos(texto, QString(QChar(0)), QString(QChar(255)), QStringLiteral("\n")));
}

} // namespace ModGlobal
