#pragma once
// Per-user window settings in TA_CONFIG_FORM: the state of a window's controls and its own position
// and size, saved for the application user when the window closes and restored when it opens.
//
// Qt widgets and the control kinds the table keeps (the stored TIPOOBJETO is the kind's name, so
// rows do not depend on which Qt class draws a control):
//   QLineEdit, QPlainTextEdit            "TextBox"       Text
//   QCheckBox                            "CheckBox"      Value 0 clear, 1 ticked, 2 greyed
//   QRadioButton                         "OptionButton"  Value (Boolean text)
//   QComboBox                            "ComboBox"      ListIndex
//   QListView, QListWidget               "ListBox"       List / Selected per item (saved only)
//   QTreeView, QTableView (and widgets)  "ListView"      ColWidth, ColPosition per column caption
//   a widget of class "QzDbGrid"         "QzDbGrid"      PageSize, CamposSel, ColWidth of its inner
//                                                        grid (a child view named "MsFlexGrid")
//   QSplitter                            "Splitter"      Sizes ("a;b;c")
// A control is a named widget (objectName) of the window; the parts Qt builds inside a combo box,
// a spin box, a view or a grid are not controls. A control array is a set of widgets sharing one
// name with their element number in the dynamic property "index"; the bound data field is the
// dynamic property "DataField"; a list view shows check boxes when its property "Checkboxes" is
// true; a widget whose dynamic property "GuardaConfig" is false is no control (its content belongs
// to a record, not to the user's settings); a window with a fixed size (or a "BorderStyle" property of 1, 3 or 4) has a fixed border.
// Positions and sizes are stored in twips (data/Twips.h).
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace ModGlobal {

enum class ClaseControl { Ninguna, TextBox, CheckBox, OptionButton, ComboBox, ListBox, ListView, QzDbGrid, Splitter };

ClaseControl ClaseDeControl(const QWidget* Control);
// The type name stored for a control: its kind's name, or its Qt class name when it has no kind.
QString TipoObjeto(const QWidget* Control);
// The window's name: its objectName, else its class name.
QString NombreVentana(const QWidget* Ventana);
// The window's controls in the window's own order.
QList<QWidget*> ControlesDe(const QWidget* Ventana);
// Those of them named Nombre (without regard to case), in the same order.
QList<QWidget*> ControlesDe(const QWidget* Ventana, const QString& Nombre);

// Saves the window's rows for the user (no user when the suffix holds "@": rows shared by all
// users), replacing the ones stored before: all of them, or those of the control named Nombre.
// List boxes only with IncluirListas. The window's own Top, Left, Width and Height when the suffix
// is empty. The delete and the inserts are one transaction: a save that fails keeps the rows that
// were stored before. Shows nothing; answers whether the rows were stored.
bool GrabaConfigForm(QWidget* Ventana, const QString& Sufijo = QString(), const QString& Nombre = QString(),
                     bool IncluirListas = false);

// Restores what GrabaConfigForm stored for the user (all controls, or the one named Nombre). A
// control whose stored value does not fit is left as it is. With an empty suffix the window's
// position (and its size unless its border is fixed) come back too, then the window is kept on the
// screen and at least 3,500 twips wide and high.
void LeeConfigForm(QWidget* Ventana, const QString& Sufijo = QString(), const QString& Nombre = QString());

// The same save and restore for the user named, in place of the application user. A change of
// user keeps the leaving user's settings under that user before the arriving one's are read.
bool GrabaConfigFormDe(const QString& Usuario, QWidget* Ventana, const QString& Sufijo = QString(),
                       const QString& Nombre = QString(), bool IncluirListas = false);
void LeeConfigFormDe(const QString& Usuario, QWidget* Ventana, const QString& Sufijo = QString(),
                     const QString& Nombre = QString());

// The values of a window's controls as a save would store them, kept in memory (the window's own
// position and size are not part of it). Taken when a window starts, it lets a change of user put
// back what a fresh start shows before the new user's rows are read, so a control the new user
// never saved does not keep the leaving user's value.
struct EstadoControles {
    QHash<QString, QStringList> valores; // by row identity, values in order
};
EstadoControles TomaEstadoControles(QWidget* Ventana);
void AplicaEstadoControles(QWidget* Ventana, const EstadoControles& Estado);

} // namespace ModGlobal
