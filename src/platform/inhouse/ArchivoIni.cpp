#include "platform/inhouse/ArchivoIni.h"

#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include "base/Runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace inhouse {

namespace {

struct IniText {
    QStringList lines;
    bool utf8 = false;
    bool bom = false;
    QByteArray bytes; // the file as read
};

// Bytes with letters beyond ASCII that decode as UTF-8 without error: what readIni takes for UTF-8.
bool pareceUtf8(const QByteArray& bytes) {
    bool high = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    if (!high) return false;
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString texto = dec.decode(bytes); // decoding happens on the conversion to QString
    return !dec.hasError();
}

IniText readIni(const QString& path) {
    IniText t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return t;
    QByteArray bytes = f.readAll();
    t.bytes = bytes;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.utf8 = t.bom = true;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (pareceUtf8(bytes)) {
        t.utf8 = true;
        text = QString::fromUtf8(bytes);
    } else {
        text = base::FromWindows1252(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.lines = text.split(QLatin1Char('\n'));
    if (!t.lines.isEmpty() && t.lines.back().isEmpty()) t.lines.removeLast();
    return t;
}

// A section header's name; false when the line is no header.
bool sectionOf(const QString& line, QString& name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int close = int(t.indexOf(QLatin1Char(']')));
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// A key line's key and value; false for blanks, comments, headers and lines without "=".
bool keyOf(const QString& line, QString& key, QString& value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('['))) return false;
    const int eq = int(t.indexOf(QLatin1Char('=')));
    if (eq < 0) return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isBareName(const QString& f) { return !f.contains(QLatin1Char('/')) && !f.contains(QLatin1Char('\\')); }

} // namespace

ArchivoIni& gIni() {
    static ArchivoIni instance;
    return instance;
}

QString ArchivoIni::RutaLectura(const QString& archivo) {
    const QString f = archivo.trimmed();
    if (isBareName(f)) return base::dataFile(f);
    return base::localPath(f, base::dataDir());
}

QString ArchivoIni::RutaEscritura(const QString& archivo) {
    const QString f = archivo.trimmed();
    if (isBareName(f)) return base::findFileNoCase(base::dataDir(), f);
    return base::localPath(f, base::dataDir());
}

QString ArchivoIni::LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                           const QString& porDefecto) const {
    if (archivo.trimmed().isEmpty()) return porDefecto;
    const IniText ini = readIni(RutaLectura(archivo));
    const QString wantSection = seccion.trimmed(), wantKey = clave.trimmed();
    bool inSection = false, found = false;
    QString result;
    for (const QString& line : ini.lines) {
        QString s;
        if (sectionOf(line, s)) {
            inSection = same(s, wantSection);
            continue;
        }
        if (!inSection) continue;
        QString k, v;
        if (keyOf(line, k, v) && same(k, wantKey)) {
            result = v;
            found = true;
        }
    }
    return found ? result : porDefecto;
}

bool ArchivoIni::GrabaIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor) const {
    m_ultimoError.clear();
    const QString sec = seccion.trimmed(), key = clave.trimmed();
    auto hasBreak = [](const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    if (archivo.trimmed().isEmpty() || sec.isEmpty() || key.isEmpty()) return false;
    if (sec.contains(QLatin1Char(']')) || hasBreak(sec)) return false;
    if (key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
        hasBreak(key))
        return false;
    QString value = valor;
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const QString target = RutaEscritura(archivo);
    // A file not yet in the data folder starts from the shipped default, if there is one.
    const bool propio = QFileInfo::exists(target);
    IniText ini = readIni(propio ? target : RutaLectura(archivo));

    int lastKeyLine = -1, lastSectionEnd = -1;
    bool inSection = false;
    for (int i = 0; i < ini.lines.size(); ++i) {
        QString s;
        if (sectionOf(ini.lines[i], s)) {
            inSection = same(s, sec);
            if (inSection) lastSectionEnd = i;
            continue;
        }
        if (!inSection) continue;
        if (!ini.lines[i].trimmed().isEmpty()) lastSectionEnd = i;
        QString k, v;
        if (keyOf(ini.lines[i], k, v) && same(k, key)) lastKeyLine = i;
    }
    if (lastKeyLine >= 0) {
        const QString line = ini.lines[lastKeyLine];
        const QString written = line.left(line.indexOf(QLatin1Char('='))).trimmed();
        ini.lines[lastKeyLine] = written + QLatin1Char('=') + value;
    } else if (lastSectionEnd >= 0) {
        ini.lines.insert(lastSectionEnd + 1, key + QLatin1Char('=') + value);
    } else {
        ini.lines << QLatin1Char('[') + sec + QLatin1Char(']') << key + QLatin1Char('=') + value;
    }

    // A Windows-1252 file cannot hold every character: a section, key or value that would come
    // back changed (as "?") is refused rather than written wrong.
    if (!ini.utf8)
        for (const QString& parte : {sec, key, value})
            if (base::FromWindows1252(base::ToWindows1252(parte)) != parte) return false;
    const QString text = ini.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes = ini.utf8 ? text.toUtf8() : base::ToWindows1252(text);
    // The reader tells the two encodings apart by whether the bytes are valid UTF-8; a
    // Windows-1252 text whose letters happen to form valid UTF-8 sequences ("Ã±") would read back
    // as other letters, so that write is refused too.
    if (!ini.utf8 && pareceUtf8(bytes)) return false;
    if (ini.bom) bytes.prepend("\xEF\xBB\xBF");
    // The file holds that already: nothing is written (a window's settings saved on every load
    // would otherwise replace the file, and wait for the disk, once a key).
    if (propio && bytes == ini.bytes) return true;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return base::GrabaArchivo(target, bytes, &m_ultimoError);
}

} // namespace inhouse
