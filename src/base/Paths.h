#pragma once
// Where the program reads and writes its files (the program folder may be read-only):
//  - programDir(): the folder of the executable; shipped defaults are read from it (and from its
//    "share" sibling when installed);
//  - dataDir(): the writable data folder: $AGENDA_DATA_DIR, else the XDG data folder of the program;
//    created owner-only, and closed to others when this user owns it (a group's shared folder, with
//    the set-group-id bit, keeps its group's rights);
//  - tempDir(): a private per-user folder (owner-only rights) inside the system temporary folder;
//    when that name is taken by another user or is a link, a "tmp" folder inside the data folder.
// File names are matched without regard to case.
#include <QString>

namespace base {

QString programDir();
// The executable's name without folder or extension (the suite tells its programs apart by it).
QString programName();
QString dataDir();
QString tempDir();
void setDataDirForTests(const QString& dir); // empty restores the default

// Writes (or appends to) a file that holds a secret: created owner-only (0600), an existing one
// closed to others first, never through a symbolic link. A rewrite goes to a temporary file in the
// same folder, is flushed to the disk and renamed over the old file, so a full disk or a failed
// write leaves the old content whole. Answers whether every byte was written.
bool writePrivateFile(const QString& path, const QByteArray& bytes, bool append = false);
// Closes an existing file of this user to others (left by an older version with open rights).
void closePrivateFile(const QString& path);

// Path of `name` in the data folder, matching an existing file without regard to case; when none
// exists there, the shipped default in the program folder (matched the same way) if it exists;
// else the data-folder path (for a new file).
QString dataFile(const QString& name);
// The existing file in `dir` whose name equals `name` without regard to case, or dir/name.
QString findFileNoCase(const QString& dir, const QString& name);
// A text from data (an account code, a voucher type, a name, a number) made safe as part of a file
// name: path separators, "..", control characters and the characters other systems refuse in a name
// (: * ? " < > |) become "_", a name of dots alone becomes underscores, and a name too long for the
// file system is cut. An ordinary code keeps its name exactly ("1" stays "1"). Every file name the
// program builds from data goes through it, so no code leads a file out of its folder.
QString ParteNombreArchivo(const QString& texto);
// Converts a stored path with backslashes or a drive letter ("C:\\X\\y.rpt") to a local path:
// backslashes become slashes; a drive-letter path keeps only its relative part under `base`.
QString localPath(const QString& stored, const QString& base = QString());

} // namespace base
