#pragma once
// The "Contactos" page of the main window: the directory grid MSFGContactos in its list or picture
// view, its column fit, the search handed over by the window's "Buscar" button, and the grid's
// pop-up that opens an entry in the suite's master program of its kind.
//
//   app::setConstructorPaginaContactos(&accounts::ConstruyePaginaContactos);  // before frmMain
//   accounts::PaginaDeContactos(w)->Cargar();
#include "accounts/Contactos.h"
#include "app/PaginasMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <array>

namespace accounts {

class PaginaContactosCuentas : public QObject {
    Q_OBJECT
public:
    PaginaContactosCuentas(QWidget* pagina, app::PaginaContactos& c);

    QWidget* FrmContactos = nullptr;
    QTableView* MSFGContactos = nullptr;
    QRadioButton* OptSinImagen = nullptr; // "Lista"
    QRadioButton* OptConImagen = nullptr; // "Iconos"
    QCheckBox* ChkAjustarAPantalla = nullptr;
    QWidget* PctOpciones = nullptr; // never shown
    QLineEdit* TxtSearch = nullptr;
    QPushButton* CmdSearch = nullptr;
    QPushButton* cmdActualizarContactos = nullptr;
    ModeloContactos* Modelo() const { return m_modelo; }
    QString CarpetaImagenes; // "RutaImagenes" + database name, after a load in the picture view

    // The directory load (the tab strip's selection runs it).
    void Cargar();
    // The search: the load with the inner search text, which is emptied after it.
    void CmdSearch_Click();
    // The window's "Buscar" on this page: its box's text becomes the search.
    void CmdBuscar_Click();
    void AjustarAPantalla();
    // A button pressed on a data row of the grid (2 the right one: the pop-up and its action).
    void MSFGContactos_MouseDown(int boton, int fila, const QPoint& posicion = QPoint(-1, -1));

    int Cargas = 0; // loads that reached the database (tests)

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int ancho(int twips) const; // a fixed width in pixels at the screen font
    void mideTelefonos(); // the widest cell of each phone column of the load
    std::array<int, 2> m_anchoTelefonos{};
    void anchos(const QList<int>& twips);
    app::PaginaContactos& m_c;
    ModeloContactos* m_modelo = nullptr;
};

void ConstruyePaginaContactos(QWidget* pagina, app::PaginaContactos& c);
PaginaContactosCuentas* PaginaDeContactos(app::frmMain& f);

} // namespace accounts
