#pragma once
// The pop-up menu holder: every context menu of the program lives in this one hidden window, and a
// click on an item stores a fixed command word in PRespuesta. A page pops a menu up and then acts on
// the word; the empty word means that nothing was chosen.
//
//   ui::FrmMenus& m = ui::gFrmMenus();
//   QString palabra = m.MostrarMenu("mnu_emergenteXXXIII");     // "" when dismissed
//   if (palabra.compare("Editar", Qt::CaseInsensitive) == 0) ...
//
// MostrarMenu answers the word of this pop-up alone (a dismissed menu answers "", whatever
// PRespuesta held before). The classic protocol (clear PRespuesta, PopupMenu, read PRespuesta) is
// kept for callers written that way.
//
// Menus and items are reachable by name, without regard to case (Menu, Item). Control arrays
// ("MNU_EmergenteIII_Tecnicos", "Mnu_Campo", ...) take further elements at run time with
// AgregarElemento before the menu is popped up.
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace ui {

class FrmMenus : public QWidget {
    Q_OBJECT
public:
    explicit FrmMenus(QWidget* parent = nullptr);
    ~FrmMenus() override;

    // The command word of the item chosen last.
    QString PRespuesta;

    // Hides the holder (it is never shown; the "then hides" items call it after storing their word).
    void Salir();

    // A top-level menu or a submenu by name; nullptr when there is none.
    QMenu* Menu(const QString& nombre) const;
    // An item by name (separators have no name); nullptr when there is none.
    QAction* Item(const QString& nombre) const;
    // The elements of a control array, element 0 first.
    QList<QAction*> Elementos(const QString& matriz) const;
    // Adds the next element to a control array (the Load of a new element), with its caption and
    // tag; it is placed after the last element. nullptr when the array does not exist.
    QAction* AgregarElemento(const QString& matriz, const QString& caption, const QString& tag = QString());
    // Removes every element of the array but element 0.
    void QuitarElementos(const QString& matriz);
    // The names of the 37 top-level menus in the holder's order.
    QStringList NombresMenus() const;

    // Pops the menu up at the position (the mouse position when none is given) and waits until it
    // closes. Answers the word stored by the item chosen in this pop-up; "" when the menu was
    // dismissed or the item stores nothing. An unknown menu answers "" and shows nothing.
    QString MostrarMenu(const QString& nombre, const QPoint& posicion = QPoint(-1, -1));
    // The classic call: pops the menu up; the chosen item's word is then in PRespuesta.
    void PopupMenu(const QString& nombre, const QPoint& posicion = QPoint(-1, -1)) { MostrarMenu(nombre, posicion); }

    // What shows a menu and answers the chosen action (nullptr when dismissed). The default runs
    // the menu modally (QMenu::exec). Tests install one that picks an item by name; the chosen
    // action's click runs just as if the operator had clicked it. nullptr restores the default.
    using Ejecutor = std::function<QAction*(QMenu* menu, const QPoint& posicion)>;
    static void setEjecutorMenu(Ejecutor ejecutor);

private:
    struct Matriz {
        QMenu* menu = nullptr; // where its elements live
        QList<QAction*> elementos;
        bool porCaption = false; // the click stores the trimmed caption (else the tag)
        bool oculta = false; // the click hides the holder
    };
    void construye();
    void conectaElemento(const QString& matriz, QAction* a);
    void alElegir(QAction* a);

    QList<QMenu*> m_menus;
    QHash<QString, QMenu*> m_menuPorNombre; // upper-cased names, submenus included
    QHash<QString, QAction*> m_itemPorNombre; // upper-cased names
    QHash<QString, Matriz> m_matrices; // upper-cased array names
    int m_elecciones = 0; // items clicked so far (tells a dismissed pop-up)
    QString m_palabraUltima; // the word the last click stored ("" for none)
};

// The program's one holder, created (hidden) on first use; its Load clears PRespuesta.
FrmMenus& gFrmMenus();
// Tests: drops the holder; the next use creates a fresh one.
void resetFrmMenus();

} // namespace ui
