/*
 * Helpers for files and their contents: checking, copying, resolving and opening paths, writing
 * the HTML footer page, loading files into database fields and exporting tasks as .ics files. Most
 * report failure through a bool, and those that touch fields or tasks also log the exceptions they
 * catch. GeneraArchivoPie instead runs as protocol steps whose errors go to AvisoError. Two small
 * text helpers decode RTF accents and look for apostrophes.
 */
#include "data/ModArchivos.h"
#include "base/ArchivoSeguro.h"
#include "data/Registro.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Desktop.h"
#include "platform/office/TaskExport.h"
#include <QDir>
#include <QFile>
#include <QUuid>

namespace ModGlobal {

namespace {

// Recognises a leading slash, a leading double backslash or a colon as second character, on any
// platform. A single leading backslash does not count, so such a path is taken as relative.
bool esAbsoluta(const QString& r) {
    return r.startsWith(QLatin1Char('/')) || r.startsWith(QLatin1String("\\\\")) ||
           (r.size() >= 2 && r.at(1) == QLatin1Char(':'));
}

QString carpetaPrograma() { return inhouse::gUtil().AgregaBarra(base::programDir()); }

// A false result may leave part of the file in datos, so callers must discard it. Comparing the
// sizes catches a read that ended short without reporting an error.
bool leeArchivo(const QString& ruta, QByteArray& datos) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    datos = f.readAll();
    const bool ok = f.error() == QFileDevice::NoError && datos.size() == f.size();
    f.close();
    return ok;
}

} // namespace

// Opening the file is the test, so one that exists but cannot be read also gives false.
bool ArchivoLegible(const QString& Ruta) {
    if (Ruta.isEmpty()) return false;
    QFile f(Ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    f.close();
    return true;
}

// Quotes are removed wherever they appear, not just at the ends, before the path is tried.
bool ExisteArchivo(const QString& Ruta) {
    QString r = Ruta;
    r.remove(QLatin1Char('"'));
    return ArchivoLegible(r);
}

bool CopiarArchivo(const QString& Origen, const QString& Destino) {
    if (!ExisteArchivo(Origen)) return false;
    QFile origen(Origen);
    if (!origen.open(QIODevice::ReadOnly)) return false;
    // The copy succeeds only if confirma does; a failed read or write returns before reaching it.
    base::ArchivoSeguro destino(Destino);
    if (!destino.abre()) return false;
    for (;;) {
        const QByteArray bloque = origen.read(64 * 1024);
        // An empty block means either end of file or a read error, and only error() tells them
        // apart. A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then an empty
        // block.
        if (bloque.isEmpty()) {
            if (origen.error() != QFileDevice::NoError) return false;
            break;
        }
        if (!destino.escribe(bloque)) return false;
    }
    return destino.confirma();
}

QString RutaAbsoluta(const QString& Ruta) {
    if (Ruta.size() < 3) return QString();
    // A dot after the first character marks the path as a file; without one it is a folder and
    // gets a closing bar. So "docs\nota.txt" becomes the program folder plus "docs/nota.txt",
    // while an absolute file path returns unchanged, backslashes included.
    const qsizetype punto = Ruta.indexOf(QLatin1Char('.'));
    QString relativa = Ruta;
    relativa.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (punto > 0) {
        if (esAbsoluta(Ruta)) return Ruta;
        return carpetaPrograma() + relativa;
    }
    if (esAbsoluta(Ruta)) return inhouse::gUtil().AgregaBarra(Ruta);
    return carpetaPrograma() + inhouse::gUtil().AgregaBarra(relativa);
}

bool AbrirArchivo(const QString& Ruta, bool ConVentana) {
    // No shell is involved, so a path with blanks needs no quotes: quotes around it are dropped.
    QString r = Ruta.trimmed();
    if (r.size() >= 2 && r.startsWith(QLatin1Char('"')) && r.endsWith(QLatin1Char('"'))) r = r.mid(1, r.size() - 2);
    return inhouse::gEstacion().EjecutaArchivo(0, QString(), r, QString(), QString(), ConVentana ? 6 : 0);
}

QByteArray TextoArchivoPie(const QString& Nombre) {
    const QString crlf = QStringLiteral("\r\n");
    const QString texto = QStringLiteral("<HTML>") + crlf + QStringLiteral("<HEAD>") + crlf + QStringLiteral("</HEAD>") +
                          crlf + QStringLiteral("<BODY>") + crlf + QStringLiteral("<BR>") + crlf + QStringLiteral("<B>") +
                          Nombre + QStringLiteral("</B><BR>") + crlf + QStringLiteral("<BR>") + crlf +
                          QStringLiteral("<BR>") + crlf + QStringLiteral("</BODY>") + crlf + QStringLiteral("</HTML>") +
                          crlf;
    // Returned as bytes already encoded, so the caller must write them as they are.
    return base::ToWindows1252(texto);
}

void GeneraArchivoPie(QString& Ruta) {
    QString ruta;
    // The steps share the local ruta: the first sets it, the second writes to it, and the caller's
    // Ruta changes only in the last. Their order therefore matters. The handler turns AvisoError's
    // answer into what RunSteps does next.
    const std::vector<base::Step> pasos = {
        [&] {
            const QString carpeta = base::dataDir();
            if (!QDir().mkpath(carpeta))
                throw base::VbError(base::err::PathNotFound, QStringLiteral("No se encontró la ruta de acceso: ") + carpeta);
            ruta = base::findFileNoCase(carpeta, QStringLiteral("PiePag.htm"));
        },
        [&] {
            if (!base::GrabaArchivo(ruta, TextoArchivoPie(Cfg(QStringLiteral("NOMBRE")))))
                throw base::VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
        },
        [&] { Ruta = ruta; },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(AvisoError(e, {}, QStringLiteral("GeneraArchivoPie")));
    });
}

bool GrabaArchivoEnCampo(ado::Field& Campo, const QString& Ruta) {
    QByteArray datos;
    const bool leido = leeArchivo(Ruta, datos);
    // An unreadable file still overwrites the field, with no bytes, and the result is false.
    if (!leido) datos.clear();
    try {
        Campo.setValue(datos);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "archivo no grabado en el campo:" << e.what();
        return false;
    }
    return leido;
}

bool GrabaArchivoEnCampoPorBloques(ado::Field& Campo, const QString& Ruta) {
    QByteArray datos;
    if (!leeArchivo(Ruta, datos)) return false;
    try {
        constexpr qsizetype kBloque = 1024;
        // The odd-sized piece goes first so that the rest are full blocks: 2500 bytes are appended
        // as 452, 1024 and 1024. An empty file appends nothing and still gives true. Unlike
        // GrabaArchivoEnCampo, a failed read leaves the field untouched.
        const qsizetype inicial = datos.size() % kBloque;
        if (inicial != 0) Campo.AppendChunk(datos.left(inicial));
        for (qsizetype p = inicial; p < datos.size(); p += kBloque) Campo.AppendChunk(datos.mid(p, kBloque));
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "archivo no grabado en el campo por bloques:" << e.what();
        return false;
    }
    return true;
}

bool CrearTareaOutlook(const QString& Asunto, const QString& Cuerpo, const QDateTime& Inicio, const QDateTime& Vencimiento,
                       QString* ArchivoIcs) {
    try {
        office::TaskItem tarea;
        tarea.summary = Asunto;
        tarea.description = Cuerpo;
        tarea.start = Inicio;
        tarea.due = Vencimiento; // 01/01/1980 00:00 is the program's "no date": written as none
        // A fresh UUID in the name keeps one exported task from overwriting another.
        const QString ruta = base::tempDir() + QStringLiteral("/tarea-") +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ics");
        if (!office::WriteTasksFile(ruta, {tarea})) return false;
        // Handed out before the desktop is asked to open the file, so the caller has the path even
        // if opening fails. The pointer may be null.
        if (ArchivoIcs) *ArchivoIcs = ruta;
        return office::OpenWithDesktop(ruta);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "tarea no exportada:" << e.what();
        return false;
    }
}

// Changes the caller's text in place and also returns it: "Mar\'eda" becomes "María". Ignoring
// case accepts the hex digits in either form, as in \'E1. Escapes outside the table, such as \'f1,
// stay as they are.
QString DecodificaAcentosRtf(QString& Texto) {
    static const struct {
        const char* escape;
        char16_t letra;
    } tabla[] = {{"\\'e1", u'á'}, {"\\'e9", u'é'}, {"\\'ed", u'í'}, {"\\'f3", u'ó'}, {"\\'fa", u'ú'},
                 {"\\'c1", u'Á'}, {"\\'c9", u'É'}, {"\\'cd", u'Í'}, {"\\'d3", u'Ó'}, {"\\'da", u'Ú'}};
    for (const auto& e : tabla) Texto.replace(QLatin1String(e.escape), QString(QChar(e.letra)), Qt::CaseInsensitive);
    return Texto;
}

// Matches only the straight apostrophe, not the typographic one.
bool ContieneApostrofo(const QString& Texto) { return Texto.contains(QLatin1Char('\'')); }

} // namespace ModGlobal
