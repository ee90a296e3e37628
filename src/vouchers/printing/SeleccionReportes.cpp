// The printer settings of a voucher type and letter, and the choice of the report file a report
// name prints with.
#include "vouchers/printing/ImprimirComprobante.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/inhouse/report/ReportDefinition.h"

#include <QDir>
#include <QFileInfo>

namespace impresion {

namespace {

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

bool igual(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString texto(const std::shared_ptr<ado::Recordset>& rs, const char* campo) {
    return util().ValorCampo(rs->Fields()(QString::fromLatin1(campo)).Value());
}

using data::HayFila;

// A whole number as the settings store it: the number its text begins with, halves to even.
int entero(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return 0;
    // Numbers are rounded by CInt, halves to even, so 2.5 gives 2 and 3.5 gives 4. Text goes
    // through Val first, which yields 0 when no number leads it.
    const int tipo = v.typeId();
    if (tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::Float)
        return base::CInt(v.toDouble());
    return base::CInt(base::Val(v.toString().trimmed()));
}

// The SISTEMA of a voucher type ("Compras", "VENTAS"...), "" when the type has no row.
QString sistemaDe(const QString& tipo) {
    auto rs = data::gBaseDatos().AbreRecordset(
        QStringLiteral("SELECT TOP 1 SISTEMA FROM V_TA_CPTE WHERE LTRIM(RTRIM(CODIGO)) = ?"), {tipo.trimmed()});
    return HayFila(rs) ? texto(rs, "SISTEMA").trimmed() : QString();
}

} // namespace

// ---------------------------------------------------------------- printer settings

void SeparaImpresora(const QString& texto, QString& Impresora, QString& Puerto) {
    // The outputs are emptied before texto is read, so the caller must not pass the same string
    // object as input and output.
    Impresora.clear();
    Puerto.clear();
    if (texto.trimmed().isEmpty()) return;
    // Only the first bar splits: "Caja|LPT1|x" gives printer "Caja" and port "LPT1|x".
    const qsizetype barra = texto.indexOf(QLatin1Char('|'));
    if (barra < 0) {
        // A printer written without its port: the whole text names the printer.
        Impresora = texto.trimmed();
        return;
    }
    Impresora = texto.left(barra).trimmed();
    Puerto = texto.mid(barra + 1).trimmed();
}

// Runs as a list of steps that share rs and encontrada. An error in a step goes to the handler at
// the end, where the operator is asked how to go on; later steps therefore test encontrada before
// they read the row.
void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, int& Copias, int& Lineas,
                                 QString& Destino, QString& Estacion) {
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    bool encontrada = false;
    const QString sql = QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE WHERE TC IN (?, ?) AND LETRA = ? AND ");
    const QVariantList tipoYLetra = inhouse::FormasCodigo(TC) + QVariantList{Letra};
    const std::vector<base::Step> pasos = {
        [&] {
            // Has to come first: the query of the next step binds Estacion, and the caller gets
            // the filled-in value back.
            if (Estacion.trimmed().isEmpty()) Estacion = TextoEstacion();
        },
        [&] {
            // If a station has several rows for the type and letter, the one with the lowest ID
            // counts.
            rs = db.AbreRecordset(sql + QStringLiteral("USUARIO = ? ORDER BY ID"), tipoYLetra + QVariantList{Estacion});
            encontrada = HayFila(rs);
        },
        [&] {
            if (encontrada) return;
            rs = db.AbreRecordset(sql + QStringLiteral("USUARIO IS NULL ORDER BY ID"), tipoYLetra);
            encontrada = HayFila(rs);
        },
        [&] {
            if (encontrada) return;
            Impresora.clear();
            Copias = 0;
        },
        [&] {
            if (encontrada) Impresora = texto(rs, "IMPRESORA");
        },
        [&] {
            if (encontrada) Copias = entero(rs->Fields()(QStringLiteral("CANTCOPIAS")).Value());
        },
        [&] {
            if (encontrada) Lineas = entero(rs->Fields()(QStringLiteral("CANTLINEAS")).Value());
        },
        [&] {
            if (encontrada) Destino = texto(rs, "DESTINODEFAULT");
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("ObtieneImpresoraComprobante")));
    });
}

// ---------------------------------------------------------------- report files

QString CarpetaReportes() {
    const QString carpeta = inhouse::impresionReportes().pPathSistema();
    return util().AgregaBarra(carpeta.trimmed().isEmpty() ? base::programDir() : carpeta);
}

bool ExisteFormulario(const QString& ruta) {
    QString p = QString(ruta).remove(QLatin1Char('"')).trimmed();
    if (p.isEmpty()) return false;
    const QString carpeta = CarpetaReportes();
    // Relative as stored: neither rooted nor a Windows drive path.
    const bool relativa =
        QDir::isRelativePath(p) && !(p.size() > 1 && p.at(1) == QLatin1Char(':')) && !p.startsWith(QLatin1Char('\\'));
    // relativa had to be worked out before this line, since p is rewritten from here on. The drive
    // and backslash tests are needed because Qt on a non-Windows system takes a path such as
    // "C:\x" for a relative one.
    p = base::localPath(p, carpeta);
    if (QDir::isRelativePath(p)) p = carpeta + p;
    const QFileInfo fi(p);
    const QString dir = fi.path(), archivo = fi.fileName();
    if (archivo.isEmpty()) return false;
    // For "FC-A.rpt" the list becomes "FC-A.rpt" and "FC-A.rpd"; a path given as ".rpd" is looked
    // for under that name alone.
    QStringList nombres{archivo};
    if (archivo.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive))
        nombres << archivo.left(archivo.size() - 4) + QStringLiteral(".rpd");
    // The folder itself and where the layouts of a program folder live ("reports" beside it, or
    // the installed share folder); never the shipped layouts of some other folder, so that a form
    // missing from a configured folder is reported as missing.
    QStringList carpetas{dir, dir + QStringLiteral("/reports")};
    const QString propios = inhouse::report::reportFolderFor(dir);
    if (!propios.isEmpty()) carpetas << propios;
    // A path relative to the program folder ("reports/FC-A.rpt") names the program's own layouts,
    // which an installed program keeps in its share folder.
    if (relativa) {
        const QString delPrograma = inhouse::report::reportFolderFor(QDir(carpeta).absolutePath());
        if (!delPrograma.isEmpty()) carpetas << delPrograma;
    }
    for (const QString& d : carpetas)
        for (const QString& n : nombres)
            if (QFileInfo(base::findFileNoCase(d, n)).isFile()) return true;
    return false;
}

// Three steps work on archivo in turn: an empty one gets a default, a name without the extension
// becomes a path in the report folder, and a file that is not found gives way to Nombre's default
// path after a message. That last path is not checked again, so the caller can receive a file that
// does not exist.
QString VerificaReporte(const QString& Archivo, const QString& Nombre) {
    const QString carpeta = CarpetaReportes();
    QString archivo = Archivo;
    // Every step passes over its own errors: a step that fails is skipped.
    const auto paso = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    paso([&] {
        if (!archivo.isEmpty()) return;
        archivo = carpeta + Nombre + QStringLiteral(".rpt");
        if (ExisteFormulario(archivo)) return;
        // The form of the voucher type ("FC" for FC-A), or the purchase form.
        QString candidato;
        const qsizetype n = Nombre.size();
        const qsizetype guion = Nombre.indexOf(QLatin1Char('-'));
        // Matches a code of two to four characters, a hyphen and one character: "FC-A" has n = 4
        // and guion = 2. Any other name, such as "LiqOpg" with guion = -1, is looked up whole as a
        // voucher type.
        if ((n == 4 || n == 5 || n == 6) && guion == n - 2) {
            const QString tipo = carpeta + Nombre.left(guion) + QStringLiteral(".RPT");
            if (ExisteFormulario(tipo)) candidato = tipo;
        } else {
            paso([&] {
                if (igual(sistemaDe(Nombre), "Compras")) candidato = carpeta + QStringLiteral("CpteCompras.RPT");
            });
        }
        if (candidato.isEmpty()) {
            // The nested paso keeps a failed lookup from ending the outer step, so the assignment
            // of candidato below still runs. "FC-A" gets here when "FC" has no form, and asks for
            // the SISTEMA of "FC".
            paso([&] {
                const QString tipo = guion >= 0 ? Nombre.left(guion) : Nombre;
                if (igual(sistemaDe(tipo), "Compras")) candidato = carpeta + QStringLiteral("CpteCompras.RPT");
            });
        }
        // With no candidate archivo turns empty; the next step makes it a path without a name,
        // which the last step normally reports and replaces by the default path.
        archivo = candidato;
    });
    paso([&] {
        // A stored "FC-A" becomes "FC-A.rpt" in the report folder, while a text that already ends
        // in .rpt is kept as it is, relative or not.
        if (!archivo.trimmed().endsWith(QLatin1String(".RPT"), Qt::CaseInsensitive))
            archivo = carpeta + archivo + QStringLiteral(".rpt");
    });
    paso([&] {
        if (ExisteFormulario(archivo)) return;
        base::MsgBox(QStringLiteral("No se encuentra el Archivo ") + archivo + QStringLiteral(" (") + Nombre +
                         QStringLiteral(")") + QStringLiteral(" por favor verifique la configuración de Reportes") +
                         QStringLiteral("\r\n") + QStringLiteral(" Se tomara en su lugar el formulario ") + carpeta +
                         Nombre + QStringLiteral(".rpt"),
                     base::vb::Critical, QStringLiteral("Aviso al Operador"));
        archivo = carpeta + Nombre + QStringLiteral(".rpt");
    });
    return archivo;
}

// The order of the steps is the precedence. Up to the default form the first hit wins, through
// elegido; the delivery-note and e-invoice steps after it can overwrite what was chosen, so moving
// them up would let the table rows overrule them.
QString NombreReporte(const QString& Nombre, const QString& Estacion, QStringList* Reportes, const QString& IdComprobante) {
    data::DB_Dll& db = data::gBaseDatos();
    if (Reportes)
        while (Reportes->size() < 4) Reportes->append(QString());
    // The variable base does not hide the namespace base: in front of "::" the language looks only
    // for namespaces, types and templates, so base::CDate below still resolves.
    QString resultado, tipo, base;
    bool electronico = false, primeraBusqueda = false, elegido = false;
    QVariant fechaComprobante;
    std::shared_ptr<ado::Recordset> rs;
    const QString id = IdComprobante.trimmed();
    static const char* columnas[] = {"ARCHIVO", "ARCHIVO2", "ARCHIVO3", "ARCHIVO4"};

    const std::vector<base::Step> pasos = {
        // voucher type of a "type-letter" name
        [&] {
            // A name without a hyphen leaves tipo empty, which switches off the electronic lookup
            // and the delivery-note step.
            const qsizetype guion = Nombre.indexOf(QLatin1Char('-'));
            tipo = guion >= 0 ? Nombre.left(guion) : QString();
        },
        // an electronic voucher
        [&] {
            if (tipo.isEmpty()) return;
            rs = db.AbreRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE_ELECTRONICOS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                                  inhouse::FormasCodigo(tipo) + QVariantList{id});
            electronico = HayFila(rs);
            // The date is copied out because the steps that follow reuse rs.
            if (electronico) fechaComprobante = rs->Fields()(QStringLiteral("FECHA_CPTE")).Value();
        },
        // export names are looked up without their first two characters
        [&] {
            // "EEFC-E" becomes "FC-E" here; tipo was taken before the cut and stays "EEFC".
            base = Nombre;
            for (const char* e : {"EEFC-E", "EENC-E", "EEND-E"})
                if (Nombre.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) base = Nombre.mid(2);
        },
        // this workstation's own row (or the plain name when a station is given)
        [&] {
            // The key looks like "PC1|USR|FC-A". A given Estacion is not itself searched for; it
            // only makes the lookup use the plain name.
            const QString buscado = Estacion.trimmed().isEmpty() ? TextoEstacion() + QLatin1Char('|') + base : base;
            rs = db.AbreRecordset(QStringLiteral("SELECT * FROM TA_REPORTES WHERE NOMBRE = ?"), {buscado.trimmed()});
            if (!HayFila(rs)) return;
            elegido = true;
            resultado = VerificaReporte(texto(rs, "ARCHIVO"), base);
            if (!Reportes) return;
            // Tells the e-invoice step that the copies were filled by this search: if no business
            // unit has the point of sale, they are then kept. In this row an empty copy column
            // leads to the default form, whereas the general row below repeats the preceding copy.
            primeraBusqueda = true;
            for (int i = 0; i < 4; ++i) (*Reportes)[i] = VerificaReporte(texto(rs, columnas[i]), base);
        },
        // the general row: an empty copy column repeats the copy before it
        [&] {
            if (elegido) return;
            rs = db.AbreRecordset(QStringLiteral("SELECT * FROM TA_REPORTES WHERE NOMBRE = ?"), {base.trimmed()});
            if (!HayFila(rs)) return;
            elegido = true;
            resultado = VerificaReporte(texto(rs, "ARCHIVO"), base);
            if (!Reportes) return;
            (*Reportes)[0] = VerificaReporte(texto(rs, "ARCHIVO"), base);
            // With ARCHIVO "a", an empty ARCHIVO2, ARCHIVO3 "b" and an empty ARCHIVO4, the copies
            // get the files of a, a, b, b. A repeated entry was already verified, so it causes no
            // second message.
            for (int i = 1; i < 4; ++i) {
                const QString col = texto(rs, columnas[i]);
                (*Reportes)[i] = col.isEmpty() ? Reportes->at(i - 1) : VerificaReporte(col, base);
            }
        },
        // the settlement of a payment order takes the payment-order rows; else the default form
        [&] {
            if (elegido) return;
            if (base.compare(QLatin1String("LiqOpg"), Qt::CaseInsensitive) == 0) {
                // OPG-X sorts before PG-X and so wins if both rows exist. base stays "LiqOpg",
                // hence an empty column leads to that name's default form, not to the payment
                // order's.
                rs = db.AbreRecordset(
                    QStringLiteral("SELECT * FROM TA_REPORTES WHERE NOMBRE = 'OPG-X' OR NOMBRE = 'PG-X' ORDER BY NOMBRE"));
                if (HayFila(rs)) {
                    elegido = true;
                    resultado = VerificaReporte(texto(rs, "ARCHIVO"), base);
                    if (Reportes)
                        for (int i = 0; i < 4; ++i) (*Reportes)[i] = VerificaReporte(texto(rs, columnas[i]), base);
                    return;
                }
            }
            resultado = VerificaReporte(QString(), base);
            if (Reportes)
                for (int i = 0; i < 4; ++i) (*Reportes)[i] = VerificaReporte(QString(), base);
        },
        // a delivery note prints with its business unit's form
        [&] {
            if (!igual(tipo, "RM") || !id.endsWith(QLatin1Char('R'), Qt::CaseInsensitive)) return;
            auto cpte = db.AbreRecordset(
                QStringLiteral("SELECT TOP 1 UNEGOCIO FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                inhouse::FormasCodigo(QStringLiteral("RM")) + QVariantList{id});
            const QString unidad = HayFila(cpte) ? texto(cpte, "UNEGOCIO").trimmed() : QString();
            if (unidad.isEmpty()) return;
            auto un = db.AbreRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO = ?"),
                                       {util().CodigoFijo(unidad, 4)});
            const QString ruta = HayFila(un) ? texto(un, "RUTA_REPORTE").trimmed() : QString();
            if (!ruta.isEmpty()) {
                const QString archivo = util().AgregaBarra(ruta) + QStringLiteral("RM-R.rpt");
                if (ExisteFormulario(archivo) && Reportes)
                    for (int i = 0; i < 4; ++i) (*Reportes)[i] = archivo;
                return;
            }
            const QString formularios = ModGlobal::Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")).trimmed();
            if (formularios.isEmpty()) return;
            const QString archivo = util().AgregaBarra(formularios) + QStringLiteral("RM-R.rpt");
            // ExisteFormulario is asked directly, not VerificaReporte, so a missing RM-R.rpt
            // brings no message and leaves the earlier choice in place.
            if (!ExisteFormulario(archivo)) return;
            resultado = archivo;
            if (Reportes)
                for (int i = 0; i < 4; ++i) (*Reportes)[i] = archivo;
        },
        // an electronic voucher prints with the e-invoice form of its point of sale's unit
        [&] {
            if (!electronico) return;
            QString inicio = ModGlobal::Cfg(QStringLiteral("FechaInicioeFacQR")).trimmed();
            if (inicio.isEmpty()) inicio = QStringLiteral("01/03/2021");
            const QDate inicioQR = base::CDate(inicio).date();
            const QString configurada = ModGlobal::Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")).trimmed();
            QString carpeta;
            if (id.isEmpty()) {
                carpeta = configurada;
            } else {
                auto un = db.AbreRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV) = ?"),
                                           {id.left(4).trimmed()});
                if (HayFila(un)) {
                    const QVariant usa = un->Fields()(QStringLiteral("USAEFC")).Value();
                    const QString ruta = texto(un, "RUTA_REPORTE").trimmed();
                    // Any non-zero number switches the unit's own folder on, so 1 and -1 both
                    // count; Null does not.
                    const bool efc = !base::IsNullOrEmpty(usa) && base::Val(util().ValorCampo(usa)) != 0;
                    carpeta = efc && !ruta.isEmpty() ? ruta : configurada;
                } else if (!primeraBusqueda) {
                    // A point of sale without a unit uses the configured folder unless the first
                    // search supplied the copies; in that case carpeta stays empty and the step
                    // ends below.
                    carpeta = configurada;
                }
            }
            if (carpeta.isEmpty()) return;
            // For "FC-A" the file is "eFC-A.RPT", or "eFC-A_SINQR.RPT" when the voucher is dated
            // before the start day. A voucher of the start day itself, or one without a date,
            // keeps the first name.
            QString archivo = util().AgregaBarra(carpeta) + QStringLiteral("e") + base + QStringLiteral(".RPT");
            if (!base::IsNullOrEmpty(fechaComprobante) && base::CDate(fechaComprobante).date() < inicioQR)
                archivo.replace(QStringLiteral(".RPT"), QStringLiteral("_SINQR.RPT"), Qt::CaseInsensitive);
            // If the e-invoice form is missing, the operator is told and base's default form
            // replaces it, even where a TA_REPORTES row had named another file. One check serves
            // all copies, so the message appears once.
            resultado = VerificaReporte(archivo, base);
            if (Reportes)
                for (int i = 0; i < 4; ++i) (*Reportes)[i] = resultado;
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("NombreReporte$")));
    });
    return resultado;
}

} // namespace impresion
