#pragma once
// What a statement that carries text from outside the program (a look-up definitions record) may
// never read, on any engine: the secrets the company database keeps (the users' passwords, the mail
// passwords, the settings' values that hold the mail and tax-agency credentials), for every user;
// for a user who is not an administrator also the copies the schema keeps of what the rights deny
// (the news list's sort key of the account's name, the account statements' work tables), which the restricted views cannot filter; and
// the engines' own machinery (the embedded engine's schema, pages, pragmas and internal functions,
// the server's logins and its readers of other sources).
//
// On the embedded engine its authorizer judges each column a statement reads (inside views and
// triggers too) from the lists below. SQL Server has no such second line, so the names are also
// refused in the statement's text, read as the engines read words (quoted and bracketed names
// included, quoted values never).
#include <QHash>
#include <QString>
#include <QStringList>

namespace data::vedadas {

// "TABLA.COLUMNA" (upper case): columns that hold a secret.
const QStringList& ColumnasSecretas();
// "TABLA.COLUMNA" or "TABLA" (upper case): columns and tables that keep a copy of what the rights
// deny to a user who is not an administrator, with no restricted view of their own.
const QStringList& Copias();

// The engine's guard of a statement that carries outside text (the form the embedded backend
// takes): a protected table (key) read only through its restricted view (value; empty: never
// read), and a column ("TABLA.COLUMNA", value empty) never read. `protegidas` are the rewrite's tables and views; an
// administrator's guard keeps only the secrets.
QHash<QString, QString> Guarda(const QHash<QString, QString>& protegidas, bool administrador);

// Why a statement that carries outside text may not run, in Spanish, from the names it carries:
// a secret's column or a table that holds secrets, a kept copy (not for an administrator), or the
// engines' own machinery. Empty when it names none of them.
QString MotivoLecturaVedada(const QString& sql, bool administrador);

} // namespace data::vedadas
