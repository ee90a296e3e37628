/*
 * Builds one SELECT from a table name, a typed text and a condition, then runs it through the
 * shared list window. ArmaConsultaLike lets armaSinOrden check the table name, merge the
 * conditions, fetch the column list and write the statement for that table, and then adds the
 * order. SubConsultaLike connects the list to the data layer first, builds the query, shows its
 * warning, opens the list and copies the chosen key back. When a stage refuses its input, the
 * reason travels in Aviso and Mostrar tells whether the list still opens.
 */
#include "lookups/ModGlobalConsultaLike.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "data/DB_Dll.h"
#include "data/SqlTexto.h"
#include "lookups/ModGlobalConsultas.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/inhouse/ConsultaCodigos.h"

#include <QFile>
#include <QRegularExpression>

namespace ModGlobal {

namespace {
const auto CI = Qt::CaseInsensitive;
// Goes after each LIKE whose value passed through EscapaComodines. Without it the backslash would
// be matched as an ordinary character and an escaped "%" would still act as a wildcard.
const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// Only the left side is trimmed, so the literal on the right must be written without outer blanks.
bool igual(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), CI) == 0; }

// Column lists from the definitions file are outside text too: a list of columns with optional
// aliases and nothing else, read as the engines read it (why not, or an empty text).
QString motivoLista(const QString& s) { return data::sqltexto::MotivoColumnasInvalidas(s); }

// The column of a list's first item without its alias ("IdCajas AS Codigo" is searched on IdCajas):
// its name, bracketed or quoted parts and the dots between them, as they stand.
QString columnaSinAlias(const QString& item) {
    // Traced on "T1.[Mi Col] AS x": the word T1 is read, the dot starts another turn, the brackets
    // are read up to their close, no dot follows, and "T1.[Mi Col]" is returned.
    const qsizetype n = item.size();
    qsizetype i = 0;
    while (i < n && item[i].isSpace()) ++i;
    const qsizetype inicio = i;
    // Each turn reads one part of the name: bracketed or quoted, an asterisk, or a bare word. A
    // dot after it, with or without blanks around it, leads to the next turn.
    for (;;) {
        if (i < n && (item[i] == QLatin1Char('[') || item[i] == QLatin1Char('"'))) {
            const QChar cierre = item[i] == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            for (++i; i < n; ++i) {
                if (item[i] != cierre) continue;
                // A doubled closing mark is a character of the name and not its end: "[a]]b]" is
                // one part.
                if (i + 1 < n && item[i + 1] == cierre) {
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
        } else if (i < n && item[i] == QLatin1Char('*')) {
            ++i;
        } else {
            while (i < n && data::sqltexto::esCaracterPalabra(item[i])) ++i;
        }
        // j looks past the blanks while i stays at the end of the part, so the blanks before an
        // alias do not enter the result.
        qsizetype j = i;
        while (j < n && item[j].isSpace()) ++j;
        if (j >= n || item[j] != QLatin1Char('.')) break;
        for (i = j + 1; i < n && item[i].isSpace();) ++i;
    }
    // When no name could be read, as with an item that opens with a parenthesis, the whole item
    // goes back, so that the later column check judges it as it was written.
    return i == inicio ? item : item.mid(inicio, i - inicio);
}

QString aviso(const QString& nombre) {
    return QStringLiteral("No hay seleccionados campos personalizados para la consulta de ") + nombre;
}

// The definition's condition of the table, or nullopt when the file has no record for it.
std::optional<QString> condicionDefinicion(const QString& tabla) {
    // The first matching record wins. A record without a condition gives an empty text, not
    // nullopt: the caller tries to generate a definition only for nullopt.
    for (const DefinicionConsulta& d : LeeDefinicionesConsulta())
        if (DefinicionConsulta::Limpio(d.Tabla).compare(tabla.trimmed(), CI) == 0)
            return DefinicionConsulta::Limpio(d.Condicion);
    return std::nullopt;
}
ConsultaLike armaSinOrden(const QString& Tabla, const QString& TextoPedido, bool ExcluirSuspendidos,
                          const QString& Condicion, const QStringList& camposAdicionales);
} // namespace

// A look-up takes its first rows (TOP) in the key's order: the same rows on every read and engine,
// instead of whichever ones the server reads first.
ConsultaLike ArmaConsultaLike(const QString& Tabla, const QString& TextoPedido, bool ExcluirSuspendidos,
                              const QString& Condicion, const QStringList& camposAdicionales) {
    // The order is added only to a statement that starts with SELECT TOP, has none yet and whose
    // key is a bare identifier. The recipients' statement has no TOP and keeps its own row order,
    // and a searched column such as "T.[Mi Col]" used as key adds none.
    ConsultaLike q = armaSinOrden(Tabla, TextoPedido, ExcluirSuspendidos, Condicion, camposAdicionales);
    static const QRegularExpression conTop(QStringLiteral("^\\s*SELECT\\s+TOP\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString clave = q.CampoClave.trimmed();
    if (q.Sentencia.isEmpty() || !conTop.match(q.Sentencia).hasMatch() || !nombre.match(clave).hasMatch() ||
        q.Sentencia.contains(QLatin1String(" ORDER BY "), CI))
        return q;
    // With a join the key names the searched table's column.
    const QString tabla = Tabla.trimmed();
    // The price join puts IdArticulo in both tables, so a bare key could be ambiguous. The order
    // then reads "ORDER BY V_MA_ARTICULOS.IDARTICULO".
    const bool calificada = q.Sentencia.contains(QLatin1String(" JOIN "), CI) && EsNombreSQL(tabla);
    q.Sentencia += QStringLiteral(" ORDER BY ") + (calificada ? tabla + QLatin1Char('.') : QString()) + clave;
    return q;
}

namespace {
// The stages depend on their order: C has to be complete before AC or WC puts its keyword in
// front, and definicion has to fill L and K before columnasInvalidas or like reads them. A return
// before Sentencia is set leaves it empty, and ArmaConsultaLike then adds nothing.
ConsultaLike armaSinOrden(const QString& Tabla, const QString& TextoPedido, bool ExcluirSuspendidos,
                          const QString& Condicion, const QStringList& camposAdicionales) {
    ConsultaLike q;
    const auto& cfg = data::configuracion();
    const bool conImagen = igual(Cfg(QStringLiteral("ConsultaArticuloConImagen")), "SI");
    const QString tabla = Tabla.trimmed();
    // rama picks the branch, the title and the file's condition, while tabla stays the name
    // written after FROM. STK_MA_ARTICULOS thus follows the articles branch but is still read from
    // its own table.
    const QString rama = igual(tabla, "STK_MA_ARTICULOS") ? QStringLiteral("V_MA_ARTICULOS") : tabla;
    // The table goes into the statement as a name: anything else is refused before any SQL is built.
    if (!EsNombreSQL(tabla)) {
        q.Aviso = QStringLiteral("El nombre de la tabla de la consulta no es válido: \"%1\"").arg(tabla);
        q.AvisoFlags = base::vb::Critical;
        return q;
    }

    // A text equal to the configured title of customers or suppliers counts as nothing typed, so
    // the statement is built without a LIKE.
    QString Texto = TextoPedido;
    if ((!cfg.gTituloClientes.isEmpty() && Texto.compare(cfg.gTituloClientes, CI) == 0) ||
        (!cfg.gTituloProveedores.isEmpty() && Texto.compare(cfg.gTituloProveedores, CI) == 0))
        Texto.clear();

    // The row limit and the conditions (two passes when the file lacks the table's definition).
    qint64 N = 1000;
    QString C;
    const bool hayArchivo = QFile::exists(RutaArchivoConsultas());
    // The whole record is outside text (its columns as well as its condition): the statement built
    // from it is read as such, with the rewrite always on and, on the embedded engine, its guard.
    q.TextoExterno = hayArchivo;
    // The first pass without a definition asks GeneraConsultaTropa to add one, and the second
    // reads the file again. For a table it does not know, the second pass finds nothing either and
    // the caller's condition is used alone. C restarts from Condicion on each pass, so nothing is
    // joined twice.
    for (int pasada = 1; pasada <= 2; ++pasada) {
        // An empty, zero or negative setting gives 1000 rows. N is an integer by the time it is
        // put into the statement, so no text of the setting reaches the SQL.
        N = qRound64(base::Val(Cfg(QStringLiteral("TopConsArt")).trimmed()));
        if (N <= 0) N = 1000;
        C = Condicion;
        if (!hayArchivo) break;
        const auto D = condicionDefinicion(rama);
        if (D) {
            // The file is outside input: its condition joins the statement only when it is a
            // condition and nothing more.
            const QString motivo = D->isEmpty() ? QString() : data::sqltexto::MotivoCondicionInvalida(*D);
            if (!motivo.isEmpty()) {
                q.Aviso = QStringLiteral("La condición de la consulta de %1 en el archivo de consultas no es válida: %2")
                              .arg(rama, motivo);
                q.AvisoFlags = base::vb::Critical;
                return q;
            }
            // In parentheses: its ANDs and ORs stay its own, and the program's own conditions
            // after it still hold.
            const QString propia = D->trimmed().isEmpty() ? *D : QLatin1Char('(') + *D + QLatin1Char(')');
            // With "a = 1 OR b = 2" in the file and "c = 3" from the caller, C becomes "(a = 1 OR
            // b = 2) and c = 3". Without a caller's condition it is the parenthesis alone, and a
            // definition without a condition leaves the caller's as it was.
            if (C.isEmpty()) C = propia;
            else if (!D->isEmpty()) C = propia + QStringLiteral(" and ") + C;
            break;
        }
        if (pasada == 1) GeneraConsultaTropa(rama);
    }
    // Both lambdas hold C by reference and read it when called, so what a branch adds to C later
    // is included. A blank C comes back without its keyword, which avoids a dangling AND or WHERE.
    auto AC = [&C] { return C.trimmed().isEmpty() ? C : QStringLiteral(" AND ") + C; };
    auto WC = [&C] { return C.trimmed().isEmpty() ? C : QStringLiteral(" WHERE ") + C; };
    // Decided on the untrimmed text: blanks alone still count as a text, with T empty and contiene
    // equal to "%%".
    const bool conTexto = !Texto.isEmpty();
    const QString T = Texto.trimmed();
    // Typing 50% gives the value "%50\%%": the inner sign is matched literally and the outer ones
    // match any run of characters.
    const QString contiene = QLatin1Char('%') + EscapaComodines(T) + QLatin1Char('%');
    const QString top = QStringLiteral("SELECT top %1 ").arg(N);
    QString L, K;
    // L is emptied first because ObtieneCamposConsulta keeps what it receives when no record
    // matches and writes "*" only over a blank. A leftover would hide the "*" that the branches
    // test for. K loses its alias because a WHERE clause does not know the aliases of the column
    // list.
    auto definicion = [&](const QString& de) {
        L.clear();
        ObtieneCamposConsulta(de, L, K, 4);
        K = columnaSinAlias(K);
    };
    // Fills in the refusal itself, so the caller only has to return q at once. It must run before
    // L or K is joined to a statement, since both come from the definitions file.
    auto columnasInvalidas = [&]() {
        QString motivo = motivoLista(L);
        if (motivo.isEmpty()) motivo = motivoLista(K);
        if (motivo.isEmpty()) return false;
        q.Aviso = QStringLiteral("Las columnas de la consulta de %1 en el archivo de consultas no son válidas: %2")
                      .arg(rama, motivo);
        q.AvisoFlags = base::vb::Critical;
        q.Mostrar = false;
        return true;
    };
    // Each call writes one "?" and so needs one value in Parametros, in the same order as the
    // marks.
    auto like = [&K](const QString& col) { return (col.isEmpty() ? K : col) + QStringLiteral(" LIKE ?") + kEscape; };
    q.Titulo = rama;
    q.Mostrar = true;

    if (igual(rama, "VT_CLIENTES") || igual(rama, "VT_CLIENTESvs")) {
        q.Rama = ConsultaLike::Rama::Clientes;
        q.CampoClave = QStringLiteral("CODIGO");
        definicion(QStringLiteral("VT_CLIENTES"));
        if (columnasInvalidas()) return q;
        // Joined to C before AC or WC reads it: "Zona = 1" becomes "Zona = 1 and Dada_De_Baja =
        // 0".
        if (C.trimmed().isEmpty()) C = QStringLiteral("Dada_De_Baja = 0");
        else C += QStringLiteral(" and Dada_De_Baja = 0");
        if (L == QLatin1String("*")) {
            // No column list: the warning, then every column of the customers; the choice is kept.
            q.Aviso = aviso(QStringLiteral("Clientes"));
            q.AvisoFlags = base::vb::Critical;
            q.Sentencia = top + L + QStringLiteral(" FROM VT_CLIENTES  with(nolock) ");
            return q;
        }
        // The parentheses keep the OR between the searched column and NUMERO_DOCUMENTO apart from
        // the conditions joined with AND. Without them a match on the first column would skip
        // those conditions. Two marks take the same value twice.
        if (conTexto) {
            q.Sentencia = top + L + QStringLiteral(" FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE (") + like(K) +
                          QStringLiteral(" OR NUMERO_DOCUMENTO LIKE ?") + kEscape + QStringLiteral(") ") + AC();
            q.Parametros = {contiene, contiene};
        } else {
            q.Sentencia = top + L + QStringLiteral(" FROM ") + tabla + QStringLiteral(" with(nolock)  ") + WC();
        }
        return q;
    }
    if (igual(rama, "VT_PROVEEDORES")) {
        q.Rama = ConsultaLike::Rama::Proveedores;
        q.CampoClave = QStringLiteral("CODIGO");
        definicion(QStringLiteral("VT_PROVEEDORES"));
        if (columnasInvalidas()) return q;
        if (C.trimmed().isEmpty()) C = QStringLiteral("Dada_De_Baja = 0");
        // Without a column list the suppliers' look-up stops here: the warning is shown alone,
        // whereas the customers' list still opens.
        if (L == QLatin1String("*")) {
            q.Aviso = aviso(QStringLiteral("Proveedores"));
            q.AvisoFlags = base::vb::Critical;
            q.Mostrar = false;
            return q;
        }
        if (conTexto) {
            q.Sentencia = top + L + QStringLiteral(" FROM VT_PROVEEDORES  with(nolock) WHERE ") + like(K) + AC();
            q.Parametros = {contiene};
        } else {
            q.Sentencia = top + L + QStringLiteral(" FROM VT_PROVEEDORES  with(nolock) ") + WC();
        }
        return q;
    }
    if (igual(rama, "V_MA_ARTICULOS")) {
        q.Rama = ConsultaLike::Rama::Articulos;
        // Tests the trimmed text, so typing only blanks does not get round the demand for part of
        // the key.
        if (T.isEmpty() && cfg.gExigeClaveConsultaLike) {
            q.Aviso = QStringLiteral(
                "Atención, por la gran cantidad de Artículos existentes al consultar se debe ingresar al menos parte de la clave...");
            q.AvisoFlags = base::vb::Question;
            q.Mostrar = false;
            return q;
        }
        q.CampoClave = QStringLiteral("IDARTICULO");
        q.CamposAdicionales = camposAdicionales;
        QString J;
        // A condition that mentions idlista, in any letter case, brings the price table into the
        // statement. Otherwise J stays empty and a single table is read.
        if (C.contains(QLatin1String("idlista"), CI))
            J = QStringLiteral(" LEFT OUTER JOIN V_MA_Precios ON ") + tabla +
                QStringLiteral(".IdArticulo = V_MA_Precios.IdArticulo ");
        if (conTexto && ExcluirSuspendidos) C = QStringLiteral("SUSPENDIDO = 0");
        // Asked with tabla and not with rama, because ObtieneCamposConsulta puts the name it
        // receives before each column and that name has to be the one after FROM. STK_MA_ARTICULOS
        // also gets its extra stock columns this way.
        definicion(tabla);
        if (columnasInvalidas()) return q;
        // With a text and no definition the description is searched.
        if (K.trimmed().isEmpty()) K = QStringLiteral("DESCRIPCION");
        // Added after the column check, which therefore judges only the file's text. This branch
        // does not stop at "*": without a definition the articles come with all their columns,
        // here as "*,RutaImagen".
        if (conImagen)
            L += L.contains(QLatin1String("STK_MA_ARTICULOS"), CI) ? QStringLiteral(",STK_MA_ARTICULOS.RutaImagen ")
                                                                   : QStringLiteral(",RutaImagen ");
        // With a price list in the condition, the price shown has to come from the joined table:
        // "V_MA_ARTICULOS.PRECIO" becomes "V_MA_PRECIOS.PRECIO". The replacement works on the
        // text, so a longer column name that starts with PRECIO changes its table too.
        if (C.contains(QLatin1String("idlista"), CI)) {
            L = L.replace(QLatin1String("STK_MA_ARTICULOS.PRECIO"), QLatin1String("V_MA_PRECIOS.PRECIO"), CI).trimmed();
            L = L.replace(QLatin1String("V_MA_ARTICULOS.PRECIO"), QLatin1String("V_MA_PRECIOS.PRECIO"), CI).trimmed();
        }
        const bool usaLike = igual(conTexto ? Cfg(QStringLiteral("UsaConsultaLIKE")) : QString(), "SI");
        if (conTexto) {
            QString patron;
            // The text is now taken as an article code, whatever column the definition searches.
            // For "12" the value is "12%", or "%12%" when UsaConsultaLIKE is on.
            if (ExcluirSuspendidos) {
                K = QStringLiteral("IdArticulo");
                patron = usaLike ? contiene : EscapaComodines(T) + QLatin1Char('%');
            } else if (usaLike) {
                // Each blank of the text stands for any run of characters, in order.
                patron = QStringLiteral("%");
                // "tor hex" gives "%tor%hex%", which finds "Tornillo hexagonal" but not a text
                // with the words reversed. Repeated blanks yield no empty words, so they add no
                // further signs.
                for (const QString& palabra : T.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    patron += EscapaComodines(palabra) + QLatin1Char('%');
            } else {
                // Matches only from the start of the column: "tor" gives "tor%".
                patron = EscapaComodines(T) + QLatin1Char('%');
            }
            // Both statements differ only in blanks. The two ways of searching are told apart by
            // patron alone.
            if (usaLike)
                q.Sentencia = top + L + QStringLiteral(" FROM ") + tabla + QStringLiteral(" with(nolock)  ") + J +
                              QStringLiteral(" WHERE ") + like(K) + QStringLiteral(" ") + AC();
            else
                q.Sentencia = top + L + QStringLiteral(" FROM ") + tabla + QStringLiteral("  with(nolock) ") + J +
                              QStringLiteral(" WHERE ") + like(K) + QStringLiteral(" ") + AC();
            q.Parametros = {patron};
        } else {
            q.Sentencia = top + L + QStringLiteral(" FROM ") + tabla + QStringLiteral("  with(nolock) ") + J +
                          (C.trimmed().isEmpty() ? C : QStringLiteral(" where ") + C);
        }
        return q;
    }
    if (igual(rama, "MA_DESTINATARIOS")) {
        q.Rama = ConsultaLike::Rama::Destinatarios;
        q.CampoClave = QStringLiteral("ID");
        q.CamposAdicionales = camposAdicionales;
        // The three parts are glued into Id in this order, and SubConsultaLike cuts them apart
        // again by position, so a change here has to be made there too. The columns are fixed:
        // neither the file's list nor the row limit is used.
        const QString cabeza =
            QStringLiteral("SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios ");
        if (conTexto) {
            q.Sentencia = cabeza + QStringLiteral("WHERE Nombre LIKE ?") + kEscape + QStringLiteral("  ") + AC();
            q.Parametros = {contiene};
        } else {
            q.Sentencia = cabeza + WC();
        }
        return q;
    }

    // The branches that share one statement form.
    QString nombreAviso;
    // The form for a typed text ends in WHERE because like(K) follows it directly. The other stops
    // before it, since WC writes its own WHERE only when there is a condition.
    QString desde = QStringLiteral(" FROM ") + tabla + QStringLiteral(" with(nolock)    WHERE ");
    QString desdeSinTexto = QStringLiteral(" FROM ") + tabla + QStringLiteral(" with(nolock)  ");
    QString extraColumna;
    if (igual(rama, "MA_CONTACTOS")) {
        q.Rama = ConsultaLike::Rama::Contactos;
        q.CampoClave = QStringLiteral("idContacto");
        definicion(QStringLiteral("MA_CONTACTOS"));
        nombreAviso = QStringLiteral("Contactos");
        desde = QStringLiteral(" FROM MA_CONTACTOS  with(nolock) WHERE ");
        desdeSinTexto = QStringLiteral(" FROM MA_CONTACTOS  with(nolock) ");
    } else if (igual(rama, "MA_CUENTAS") || igual(rama, "VT_MAPINFO_CALLES") || igual(rama, "MAPINFO_LOCALIDADES")) {
        desde = QStringLiteral(" FROM ") + tabla + QStringLiteral("  with(nolock)   WHERE ");
        desdeSinTexto = QStringLiteral(" FROM ") + tabla + QStringLiteral("  with(nolock) ");
        definicion(tabla);
        if (igual(rama, "MA_CUENTAS")) {
            q.Rama = ConsultaLike::Rama::Cuentas;
            q.CampoClave = QStringLiteral("CODIGO");
            nombreAviso = QStringLiteral("Cuentas");
        } else if (igual(rama, "VT_MAPINFO_CALLES")) {
            q.Rama = ConsultaLike::Rama::Calles;
            q.CampoClave = QStringLiteral("STREET");
            // The default column replaces a missing definition, so streets never reach the warning
            // about columns not chosen. Localities below and mail events do the same.
            if (L == QLatin1String("*") || L.isEmpty()) L = QStringLiteral(" STREET ");
            if (K.isEmpty()) K = QStringLiteral(" STREET ");
        } else {
            q.Rama = ConsultaLike::Rama::Localidades;
            q.CampoClave = QStringLiteral("LOCALIDAD");
            if (L == QLatin1String("*") || L.isEmpty()) L = QStringLiteral(" LOCALIDAD,PARTIDO,Cod_postal");
            if (K.isEmpty()) K = QStringLiteral(" LOCALIDAD ");
        }
    } else if (igual(rama, "V_MA_EMAIL")) {
        q.Rama = ConsultaLike::Rama::EventosMail;
        q.CampoClave = QStringLiteral("EVENTO");
        definicion(QStringLiteral("V_MA_EMAIL"));
        if (L == QLatin1String("*")) L = QStringLiteral("Evento");
        if (K.isEmpty()) K = QStringLiteral("Evento");
        desde = QStringLiteral(" FROM V_MA_EMAIL  with(nolock) WHERE ");
        desdeSinTexto = QStringLiteral(" FROM V_MA_EMAIL  with(nolock) ");
    } else if (igual(rama, "V_MV_TROPA")) {
        q.Rama = ConsultaLike::Rama::Tropas;
        q.CampoClave = QStringLiteral("DTE");
        q.CamposAdicionales = camposAdicionales;
        // "id" goes last, after the caller's columns, and SubConsultaLike looks for its last
        // position. The statement returns the column because both FROM texts of this branch start
        // with it.
        q.CamposAdicionales << QStringLiteral("DTE") << QStringLiteral("id");
        definicion(QStringLiteral("V_MV_TROPA"));
        // Overrides the definition's first column, which is FechaDte in the generated record:
        // troops are searched by their DTE.
        K = QStringLiteral("DTe");
        nombreAviso = QStringLiteral("Tropas");
        desde = QStringLiteral(", id FROM ") + tabla + QStringLiteral("  with(nolock) WHERE ");
        desdeSinTexto = QStringLiteral(",id FROM ") + tabla + QStringLiteral("  with(nolock) ");
    } else {
        if (igual(rama, "V_TA_TECNICOS")) {
            q.Rama = ConsultaLike::Rama::Tecnicos;
            q.CampoClave = QStringLiteral("IDTECNICO");
            nombreAviso = QStringLiteral("Técnicos");
        } else {
            q.Rama = ConsultaLike::Rama::Otra;
            nombreAviso = tabla;
        }
        definicion(tabla);
        // Another table returns its definition's searched column.
        if (q.Rama == ConsultaLike::Rama::Otra) q.CampoClave = K;
    }
    // Runs after the branches have put in their defaults, so it covers the final L and K of every
    // table that shares this form.
    if (columnasInvalidas()) return q;
    if (L == QLatin1String("*")) {
        q.Aviso = aviso(nombreAviso);
        q.AvisoFlags = base::vb::Critical;
        q.Mostrar = false;
        return q;
    }
    if (conTexto) {
        // Technicians with the default definition give "SELECT top 1000 NOMBRE,IDTECNICO FROM
        // V_TA_TECNICOS", then WHERE with NOMBRE LIKE and one mark for the one value.
        q.Sentencia = top + L + desde + like(K) + AC();
        q.Parametros = {contiene};
    } else {
        q.Sentencia = top + L + desdeSinTexto + WC();
    }
    return q;
}

} // namespace

void SubConsultaLike(const QString& Tabla, const QString& Texto, QString& Codigo, int, qint16 ExcluirSuspendidos,
                     const QString& Condicion, QString* Dato1, QString* Dato2, QString* Dato3,
                     const QStringList& CamposAdicionales) {
    // Declared outside the steps because the second one fills it and the later ones read it.
    ConsultaLike q;
    auto& cc = inhouse::gConsultaCodigos();
    const std::vector<base::Step> pasos = {
        [&] { ConectaConsultaCodigos(); },
        [&] { q = ArmaConsultaLike(Tabla, Texto, ExcluirSuspendidos != 0, Condicion, CamposAdicionales); },
        [&] {
            if (!q.Aviso.isEmpty()) base::MsgBox(q.Aviso, q.AvisoFlags, QStringLiteral("Aviso al Operador"));
        },
        [&] {
            // Leaving before Codigo is assigned keeps the caller's code when no list is shown.
            if (!q.Mostrar) return;
            cc.CampoClave = q.CampoClave;
            cc.CamposAdicionales = q.CamposAdicionales;
            // Has to live until MuestraConsulta returns, because the list runs the statement
            // inside that call. It is created only when a definitions file exists.
            std::optional<data::DB_Dll::TextoExterno> externo;
            if (q.TextoExterno) externo.emplace(data::gBaseDatos());
            cc.MuestraConsulta(inhouse::ConsultaCodigos::Pedido{q.Sentencia, q.Parametros, q.Titulo});
            Codigo = cc.CodigoSeleccionado().trimmed();
            if (q.Rama == ConsultaLike::Rama::Tropas && Dato1) {
                // Without further columns from the caller the list is DTE, id, and the position is
                // 1. The last match is taken because the caller may have asked for an "id" of its
                // own.
                const int i = static_cast<int>(q.CamposAdicionales.lastIndexOf(QStringLiteral("id")));
                *Dato1 = cc.Seleccionados().value(i);
            }
            if (q.Rama == ConsultaLike::Rama::Destinatarios && !Codigo.isEmpty()) {
                // Read again without trimming, because leading blanks count as positions.
                // Characters 1 to 4 are the customer, 5 to 20 the code and 21 to 26 the branch; an
                // Id shorter than 21 has no branch.
                const QString id = cc.CodigoSeleccionado();
                Codigo = base::Mid(id, 5, 16).trimmed();
                if (Dato1) *Dato1 = id.size() >= 21 ? base::Mid(id, 21, 6).trimmed() : QString();
                if (Dato2) Dato2->clear();
                if (Dato3) *Dato3 = id.left(4).trimmed();
            }
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(AvisoError(e, {}, QStringLiteral("SubConsultaLike")));
    });
}

} // namespace ModGlobal
