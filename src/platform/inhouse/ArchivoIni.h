#pragma once
// The INI-file reader and writer, with the Windows INI rules the suite's files follow: sections
// and keys compared without regard to case, keys may hold blanks, values are the text after the
// first "=" (blanks around it trimmed, one pair of enclosing quotes removed, no escaping), lines
// starting with ";" are comments, and when a key appears more than once the last value wins.
//
// Files: a bare file name ("KV000lm.INI") is read from the data folder, else from the shipped
// default in the program folder, and always written to the data folder (a shipped default is
// copied over with the change). Names match without regard to case. A path is used as given when
// absolute, else under the data folder ("\" separators accepted).
//
// Writing keeps every other line as it was, writes CRLF line ends, and keeps the file's encoding:
// UTF-8 when the file was UTF-8, else Windows-1252 (the suite's form, and that of new files). The
// file is replaced atomically, so a failed write leaves the old file whole.
#include <QString>

namespace inhouse {

class ArchivoIni {
public:
    // The stored text of the key, or `porDefecto` when the file, the section or the key is missing.
    QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                   const QString& porDefecto = QString()) const;
    // Writes the key's text. Answers false (and changes nothing) when the file cannot be written or
    // when the section or key could not be read back (a section with "]", a key with "=", a key
    // starting with "[" or ";", empty names, line breaks), and when a Windows-1252 file cannot hold
    // a character of the section, key or value (it would read back as "?"). Line breaks in the
    // value become blanks.
    bool GrabaIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor) const;
    // Why the last write of the file itself failed (a full disk, no permission), in Spanish; empty
    // when it was written.
    QString UltimoError() const { return m_ultimoError; }

    // Where a file name is read from and written to.
    static QString RutaLectura(const QString& archivo);
    static QString RutaEscritura(const QString& archivo);

private:
    mutable QString m_ultimoError;
};

// The global instance, created on first use.
ArchivoIni& gIni();

// Several keys saved as one action (a window's settings at close): the first reason a key could
// not be written is kept, so the operator is told once, not once a key.
class GrabacionIni {
public:
    bool Graba(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor);
    // Tells the operator that `que` could not be kept, with the reason; nothing when all were saved.
    void Avisa(const QString& que) const;

private:
    bool m_fallo = false;
    QString m_motivo;
};

} // namespace inhouse
