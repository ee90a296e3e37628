/*
 * Builds a fixed set of pop-up menus from a table and reports the chosen item as a word.
 * definiciones() holds the table, construye() turns it into QMenu and QAction objects, and the
 * actions carry their behaviour in dynamic properties that alElegir() reads on a click. A caller
 * may first fill a control array with AgregarElemento, then calls MostrarMenu, which shows the
 * menu, waits and returns the word; PRespuesta keeps the last word stored. Lookups by name ignore
 * case because the keys are kept in capitals.
 */
#include "ui/FrmMenus.h"
#include "base/Unica.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <vector>

namespace ui {

namespace {

// How an item behaves.
enum : int {
    // Each value is a bit of its own, so they can be joined with |: SinClick | LuegoOculta is 2 +
    // 4 = 6, an item that stores nothing but still hides the holder.
    Separador = 1, // "-": stores nothing
    SinClick = 2, // an item without click handling: PRespuesta stays as it was
    LuegoOculta = 4, // after storing its word the item hides the holder (Salir)
    Marcado = 8, // shows a check mark from the start; its click sets the mark again
    Invisible = 16, // starts hidden
    // The items up to FinSubmenu go into the submenu. The pair cannot be nested, since FinSubmenu
    // goes back to the top-level menu and not to a submenu around it.
    Submenu = 32, // opens a submenu named `nombre` captioned `caption`; FinSubmenu closes it
    FinSubmenu = 64,
    MatrizCaption = 128, // element 0 of a control array whose click stores the trimmed caption
    MatrizTag = 256, // element 0 of a control array whose click stores the element's tag
};

// One row of the table. The pointers are kept as they are, so they must point to text that lasts
// as long as the table, as string literals do; construye() reads them as UTF-8.
struct Def {
    const char* nombre; // nullptr: a name is made from the menu and the caption
    const char* caption;
    const char* palabra; // nullptr with SinClick or Separador
    int flags = 0;
};

struct MenuDef {
    const char* nombre;
    std::vector<Def> items;
};

Def sep(int flags = 0) { return Def{nullptr, "-", nullptr, Separador | flags}; }
Def item(const char* nombre, const char* caption, const char* palabra, int flags = 0) {
    return Def{nombre, caption, palabra, flags};
}
// The name is made from the caption, so changing the caption also changes the name under which
// Item() finds the entry.
Def auto_(const char* caption, const char* palabra, int flags = 0) { return Def{nullptr, caption, palabra, flags}; }
// No word at all differs from an empty word: this item leaves PRespuesta as it was, while one
// built with an empty word overwrites it. MostrarMenu() returns an empty text for both.
Def nada(const char* caption, int flags = 0) { return Def{nullptr, caption, nullptr, SinClick | flags}; }

// The holder's menus in their order. Captions and words are the program's own texts.
const std::vector<MenuDef>& definiciones() {
    static const std::vector<MenuDef> d = {
        {"mnu_Emergente",
         {auto_("Eliminar", "Eliminar", LuegoOculta), sep(), auto_("Ejecutar", "Ejecutar", LuegoOculta), sep(),
          auto_("Cancelar", "", LuegoOculta)}},
        {"MNU_EmergenteII",
         {auto_("Consultar - Visualizar", "Consultar", LuegoOculta), sep(), auto_("Reimprimir", "Reimprimir", LuegoOculta),
          sep(), Def{nullptr, "Cancelar", nullptr, SinClick | LuegoOculta}}},
        {"MNU_EmergenteIII",
         {item("MNU_EmergenteIII_Tecnicos", "(Tecnico)", nullptr, MatrizCaption | LuegoOculta), sep(),
          auto_("Cancelar", "", LuegoOculta)}},
        {"MNU_EmergenteIV", {auto_("&Editar Solicitud", "EditarSolicitud"), sep(), nada("&Cancelar")}},
        {"MNU_EmergenteV",
         {auto_("&Citar", "Citar"), sep(), auto_("&Seleccionar Todo", "seleccionar_todas"),
          auto_("&Quitar Todo", "deseleccionar_todas"), sep(), auto_("&Editar Ficha del Postulante", "Editar_Postulante"),
          sep(), auto_("Eliminar Resultado Busqueda", "EliminarResultadoBusqueda"), sep(), auto_("&Cancelar", "")}},
        {"MNU_EmergenteVI",
         {item("MNU_EmergenteVIAprobar", "Aprobar", "Aprobar", Marcado), auto_("Citar para &Evaluación", "CitarEvaluar"),
          sep(), auto_("Anular para la Búsqueda Actual", "AnularActual"),
          auto_("Anular para Todas las Búsquedas", "AnularTodas"), sep(),
          auto_("Editar la Ficha del Postulante", "EditaFichaPostulante"), sep(), nada("Cancelar")}},
        {"MNU_EmergenteVII",
         {auto_("Presentar al Cliente", "PresentarAlCliente"),
          item("MNU_EmergenteVII_Contratar", "Contratar", "Contratar", Marcado), sep(),
          auto_("Descartar para esta Búsqueda", "AnularActual"), auto_("Descartar para Todas las Búsquedas", "AnularTodas"),
          sep(), auto_("Ver Entrevistas", "VerEntrevistas"), auto_("Ver Evaluaciones", "VerEvaluaciones"),
          auto_("Ver Entrevistas y Evaluaciones", "VerEntrevistasEvaluaciones"), sep(), nada("Cancelar")}},
        {"MNU_EmergenteVIII",
         {auto_("Buscar el Archivo", "Buscar"), sep(), auto_("Abrir el Archivo", "Abrir"), sep(), auto_("Cancelar", "")}},
        {"MNU_EmergenteIX",
         {auto_("Eliminar Entrevista", "EliminarEntrevista"), auto_("Eliminar Evaluación", "EliminarEvaluacion"), sep(),
          auto_("Cancelar", "")}},
        {"mnu_EmergenteX", {auto_("Eliminar", "Eliminar"), sep(), nada("Cancelar")}},
        {"MNU_EmergenteXI",
         {Def{"MNU_EmergenteXI_EliminarMenu", "Eliminar Menu", nullptr, Submenu},
          item("MNU_EmergenteXIMenu", "(Menu)", nullptr, MatrizTag), Def{nullptr, nullptr, nullptr, FinSubmenu}, sep(),
          auto_("Eliminar todos los menús", "EliminarTodos"), sep(), auto_("Cancelar", "")}},
        {"MNU_EmergenteXII",
         {item("EmergenteXII_EditarOrden", "Editar Orden", "EditarOrden"),
          item("EmergenteXII_FinalizarOrden", "Finalizar Orden", "FinalizarOrden"), sep(),
          item("EmergenteXII_NuevaOrden", "Nueva Orden", "NuevaOrden"),
          item("EmergenteXII_CargarTareaDiaria", "Cargar Tarea", "CargarTareasDiarias"), sep(),
          item("EmergenteXII_CambiarFechas", "Cambiar Fechas  Cronograma", "CambiarFechas"),
          item("EmergenteXII_CambiarCronograma", "Cambiar Cronograma ", "CambiarCronograma"),
          item("EmergenteXII_CambiarOrigen", "Cambiar Comprobante Origen", "CambiarOrigen"), sep(),
          item("EmergenteXII_CambiarEstado", "Cambiar Estado", "CambiarEstado"),
          item("EmergenteXII_HistorialEstados", "Ver Historial Estados", "HistorialEstados"), sep(),
          item("EmergenteXII_Eliminar", "Eliminar Ordenes Seleccionadas ", "EliminarOrdenes"), sep(),
          item("EmergenteXII_SeleccionarTodas", "Seleccionar Todas", "SeleccionarTodas"), sep(),
          item("EmergenteXII_Cancelar", "Cancelar", "")}},
        {"MNU_EmergenteXIII",
         {Def{"MNU_EmergenteXIII_Campos", "Campos", nullptr, Submenu}, item("Mnu_Campo", "...", nullptr, MatrizTag),
          Def{nullptr, nullptr, nullptr, FinSubmenu}, Def{"MNU_EmergenteXIII_Operadores", "Operadores", nullptr, Submenu},
          item("MNU_Operador", "...", nullptr, MatrizTag), Def{nullptr, nullptr, nullptr, FinSubmenu},
          Def{"MNU_EmergenteXIII_OperadoresLogicos", "Operadores Lógicos", nullptr, Submenu},
          item("MNU_OperadorLogico", "...", nullptr, MatrizTag), Def{nullptr, nullptr, nullptr, FinSubmenu}, sep(),
          auto_("Cancelar", "")}},
        {"MNU_EmergenteXIV",
         {auto_("Abrir Agenda", "Agenda"), auto_("Información del Sistema", "Sistema"), auto_("Nuevo PDV", "Red"),
          auto_("Quorvel Update", "QuorvelUpdate"), auto_("Apagar el Monitor", "Apagar"), sep(), nada("Cancelar")}},
        {"MNU_EmergenteXV",
         {Def{"MNU_EmergenteXV_Vistas", "Vistas", nullptr, Submenu}, auto_("Icono", "Iconos"),
          auto_("Iconos Pequeños", "IconosPequeños"), auto_("Lista", "Lista"), auto_("Reporte", "Reporte"),
          Def{nullptr, nullptr, nullptr, FinSubmenu}}},
        {"MNU_Emergente_XVI",
         {auto_("Insertar Nueva Ventana Personalizada", "Insertar"), sep(),
          Def{"MNU_Emergente_XVI_Eliminar", "Eliminar Ventana Personalizada", nullptr, Submenu},
          item("MNU_VentanaPersonalizada", "(Vacio...)", nullptr, MatrizTag), Def{nullptr, nullptr, nullptr, FinSubmenu},
          auto_("Cancelar", "")}},
        {"MNU_Emergente_XV",
         {auto_("Ver Detalle", "VerDetalle"), sep(Invisible),
          item("MNU_Emergente_XV_VerAsiento", "Ver Asiento", "VerAsiento", Invisible), sep(), auto_("Cancelar", "")}},
        {"MNU_EmergenteXViIIi", {auto_("Establecer como Predeterminada", "EstablecerDefault"), sep(), nada("Cancelar")}},
        {"MNU_EmergenteXXV", {auto_("Depositar Cheques", "Depositar"), sep(), auto_("Cancelar", "")}},
        {"MNU_EmergenteXXVI",
         {item("MNU_EmergenteXXVI_Editar", "Editar", "Editar"), sep(),
          item("MNU_EmergenteXXVI_Cancelar", "Cancelar", "Cancelar")}},
        {"MNU_EmergenteXXVIII", {auto_("Aplicar", "CambiarImporte"), sep(), auto_("Cancelar", "")}},
        {"MNU_EmergenteXXIX",
         {auto_("Reimprimir", "Reimprimir"), auto_("Ver Parte de Consumo", "EditarParte"), sep(), auto_("Cancelar", "")}},
        {"mnu_EmergenteXXXI", {nada("&Ver Asiento"), nada("&Rechazar"), sep(), nada("&Cancelar")}},
        {"mnu_EmergenteXXX", {auto_("Cambiar Importe", "cambiar"), sep(), nada("Cancelar")}},
        {"mnu_emergenteXXXII",
         {item("mnu_emergenteXXXII_Finalizar", "&Finalizar Nota de Pedido", "NP_Finalizar"),
          item("mnu_emergenteXXXII_Nueva", "&Nueva Nota de Pedido", "NP_Nueva"), sep(),
          item("mnu_emergenteXXXII_Cancelar", "&Cancelar", "NP_Cancelar")}},
        {"mnu_emergenteXXXIII",
         {item("mnu_emergenteXXXIII_Finalizar", "&Finalizar Tarea (Completada)", "FinalizarTarea"),
          item("mnu_emergenteXXXIII_Insertar", "&Insertar Tarea", "Insertar"),
          item("mnu_emergenteXXXIII_Editar", "&Editar Tarea Original", "Editar"),
          item("mnu_emergenteXXXIII_Usuario", "Cambiar &Técnico", "CambiaTecnico"),
          item("mnu_emergenteXXXIII_Imprimir", "&Imprimir Tarea", "Imprimir"), sep(),
          item("Mnu_emergenteXXXIII_Cargar", "Cargar &Tarea", "CargarTareasDiarias"), sep(),
          item("mnu_emergenteXXXIII_CambiarEstado", " Cambiar Estado", "CambiarEstado"),
          item("mnu_emergenteXXXIII_VerHistorial", "Ver Historial", "HistorialEstados"), sep(),
          item("mnu_emergenteXXXIII_Cancelar", "&Cancelar", nullptr, SinClick)}},
        {"mnu_EmergenteXXXIV", {auto_("&Cargar Artículo Sustituto", "ArtSustituto"), sep(), auto_("Cancelar", "")}},
        {"mnu_EmergenteXXXIIV",
         {item("mnu_EmergenteXXXIIV_Nuevo", "&Nueva Novedad", "Nuevo"),
          item("mnu_EmergenteXXXIIV_Edit", "&Editar Novedad", "Edit"), sep(),
          item("mnu_EmergenteXXXIIV_ConvertirTarea", "&Convertir en Tarea", "ConvertirTarea"), sep(),
          item("mnu_EmergenteXXXIIV_Cancelar", "&Cancelar", "")}},
        {"mnu_EmergenteZ1",
         {auto_("&Marcar los registros seleccionados", "MarCarSel"), sep(),
          auto_("&Quitar de la conciliacion los registros seleccionados", "QuitarSel"), sep(),
          auto_("&Ver detalle del Comprobante", "VerComprobante"), sep(), auto_("&Cancelar", "Cancelar")}},
        {"MNU_EmergenteRecibos", {auto_("Copiar Recibo a ...", "CopiarA"), auto_("Cancelar", "Cancelar")}},
        {"mnuEmergenteConcBancarias",
         {auto_("&Cargar Asiento", "Cargar"), auto_("&Ver Asiento", "VerAsiento"), auto_("&Exportar Grilla", "Exportar"),
          auto_("Eliminar de Conciliación", "Eliminar"), auto_("Cancelar", "")}},
        {"mnuVelbora",
         {auto_("Imprimir Comanda", "ImprimirComanda"), auto_("Cerrar Mesa", "Cerrar"), auto_("Cobrar Mesa", "Cobrar"),
          auto_("Reservar Mesa", "Reservar"), auto_("Cancelar Reserva", "CancelarReserva"),
          auto_("Unificar Mesa", "Unificar"), auto_("Cambiar Mesa", "CambiarMesa"), sep(), auto_("Cancelar", "")}},
        {"mnu_Reparto",
         {auto_("Modificar Pedido", "Modificar"), auto_("Anular Comprobante", "Anular"),
          auto_("Generar Remito", "GenerarRM"), auto_("Cancelar", "")}},
        {"MENU_EMERGENTE_CONSULTA_SALDOS",
         {item("MENU_EMERGENTE_CONSULTA_SALDOS_DETALLE_CPTES", "Detalle de Comprobantes Pendientes",
               "ACCESO_A_COMPROBANTES"),
          item("MENU_EMERGENTE_CONSULTA_CTACTE", "Reporte Cuenta Corriente", "MENU_EMERGENTE_CONSULTA_CTACTE"),
          item("MENU_EMERGENTE_CONSULTA_CTACTERES", "Reporte Cuenta Corriente Resumido",
               "MENU_EMERGENTE_CONSULTA_CTACTERES"),
          item("MENU_EMERGENTE_CONSULTA_CH_CARTERA", "Consulta Cheques en Cartera", "ACCESO_A_CHEQUES_EN_CARTERA"), sep(),
          item("MENU_EMERGENTE_CONSULTA_SALDOS_COBRANAS", "Ingresar Cobranzas", "ACCESO_A_PAGOS_COBRANZAS"), sep(),
          item("MENU_EMERGENTE_CONSULTA_SALDOS_INGRESO_A_CUENTA", "Ingreso a Cuenta", "ACCESO_A_CUENTA"),
          item("MENU_EMERGENTE_CONSULTA_SALDOS_CRM", "Ingreso a CRM del Cliente", "ACCESO_A_CRM"), sep(),
          item("MENU_EMERGENTE_CONSULTA_SALDOS_EMAIL", "Enviar e-Mail", "MENU_EMERGENTE_CONSULTA_SALDOS_EMAIL"), sep(),
          item("MENU_EMERGENTE_CONSULTA_SALDOS_CANCELAR", "Cancelar", "")}},
        {"MNU_EMERGENTE_COBRANZAS_GLOBALES",
         {auto_("Incrementar Cuotas", "INCREMENTAR_CUOTAS"), auto_("Anular Comprobante", "CobGlobales_Anular"), sep(),
          auto_("Aplicar Cobranzas Anteriores / Pagos Parciales (CB)", "CobGlobales_AplicaAnteriores"),
          auto_("Aplicar Cobranzas Anteriores / Pagos Parciales (CBFP)", "CobGlobales_AplicaAnterioresCBFP"), sep(),
          auto_("Consulta Cliente", "CobGlobales_ConsultaCliente"), sep(),
          auto_("Consulta Plan De Pagos", "CONSULTA_PLAN_DE_PAGOS"), auto_("Consulta Cancelación ", "CONSULTA_CANCELACION"),
          nada("Cancelar")}},
        {"MNU_CRM",
         {item("MNU_CRM_Reimpresion", "Reimprimir Comprobante por Pantalla", "Reimpresion"),
          item("MNU_CRM_Cancelar_Click", "Cancelar", "")}},
        {"MNU_EMERGENTE_COMANDA_RESERVAS",
         {auto_("Confirmada", "Confirmada"), auto_("Cancelada", "Cancelada"), auto_("Asginar Mesa", "AsignarMesa")}},
    };
    return d;
}

// A name for an item the program never names: the menu's name and the caption's letters.
QString nombreAutomatico(const QString& menu, const QString& caption) {
    QString s;
    // Decomposing splits an accented letter into its plain letter and a mark, and the test drops
    // the mark together with spaces and the &. "Eliminar Evaluación" in MNU_EmergenteIX becomes
    // MNU_EmergenteIX_EliminarEvaluacion.
    for (QChar c : caption.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber() && c.unicode() < 128) s += c;
    return menu + u'_' + s;
}

// One value for the whole program, shared by all holders; while it is empty MostrarMenu() shows
// the real menu.
FrmMenus::Ejecutor& ejecutor() {
    static FrmMenus::Ejecutor e;
    return e;
}

} // namespace

FrmMenus::FrmMenus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmMenus"));
    construye();
    PRespuesta.clear(); // Load
}

FrmMenus::~FrmMenus() = default;

void FrmMenus::Salir() { hide(); }

// Goes through the table with `actual` as the menu that receives the next item: it starts as the
// top-level menu, moves into a submenu at a Submenu entry and comes back at FinSubmenu. Plain
// items get their properties and their connection at the end of the loop; separators leave it
// after the visibility step, and array elements are connected by conectaElemento() instead. It
// must run once for each holder, since a second run would add the menus again.
void FrmMenus::construye() {
    for (const MenuDef& md : definiciones()) {
        const QString nombreMenu = QString::fromUtf8(md.nombre);
        auto* menu = new QMenu(this);
        menu->setObjectName(nombreMenu);
        // The caption of a top-level menu is never displayed: it is the menu's name without prefix.
        QString titulo = nombreMenu;
        titulo.remove(QStringLiteral("MNU_"), Qt::CaseInsensitive);
        menu->setTitle(titulo);
        m_menus.append(menu);
        m_menuPorNombre.insert(nombreMenu.toUpper(), menu);

        QMenu* actual = menu;
        for (const Def& d : md.items) {
            if (d.flags & FinSubmenu) {
                actual = menu;
                continue;
            }
            const QString caption = QString::fromUtf8(d.caption);
            if (d.flags & Submenu) {
                QMenu* sub = actual->addMenu(caption);
                sub->setObjectName(QString::fromUtf8(d.nombre));
                sub->menuAction()->setObjectName(QString::fromUtf8(d.nombre));
                m_menuPorNombre.insert(sub->objectName().toUpper(), sub);
                // The same name serves Menu(), which gives the submenu, and Item(), which gives
                // the entry that opens it and can be hidden or disabled.
                m_itemPorNombre.insert(sub->objectName().toUpper(), sub->menuAction());
                actual = sub;
                continue;
            }
            QAction* a = nullptr;
            if (d.flags & Separador) {
                a = actual->addSeparator();
            } else {
                a = actual->addAction(caption);
                const QString nombre = d.nombre ? QString::fromUtf8(d.nombre) : nombreAutomatico(nombreMenu, caption);
                a->setObjectName(nombre);
                // Of two items with the same name only the first can be found by name; the later
                // one still shows and works.
                if (!m_itemPorNombre.contains(nombre.toUpper())) m_itemPorNombre.insert(nombre.toUpper(), a);
            }
            if (d.flags & Invisible) a->setVisible(false);
            if (d.flags & Marcado) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            if (d.flags & Separador) continue;
            if (d.flags & (MatrizCaption | MatrizTag)) {
                // The array has to be in m_matrices with its fields set before conectaElemento()
                // runs: that method looks it up by name and turns porCaption and oculta into the
                // element's properties. For an unknown name its lookup would create an empty array
                // instead.
                Matriz m;
                m.menu = actual;
                m.porCaption = d.flags & MatrizCaption;
                m.oculta = d.flags & LuegoOculta;
                a->setProperty("index", 0);
                m_matrices.insert(a->objectName().toUpper(), m);
                conectaElemento(a->objectName(), a);
                continue;
            }
            // An item with SinClick gets no Palabra property, and that absence is how alElegir()
            // knows to leave PRespuesta alone.
            if (!(d.flags & SinClick)) a->setProperty("Palabra", QString::fromUtf8(d.palabra));
            if (d.flags & LuegoOculta) a->setProperty("Oculta", true);
            connect(a, &QAction::triggered, this, [this, a] { alElegir(a); });
        }
    }
}

// Joins an action to its array, for element 0 at the start and for those added later, so both
// kinds behave alike on a click. The action takes its behaviour from the array's flags at this
// moment.
void FrmMenus::conectaElemento(const QString& matriz, QAction* a) {
    Matriz& m = m_matrices[matriz.toUpper()];
    m.elementos.append(a);
    if (m.porCaption) a->setProperty("PorCaption", true);
    else a->setProperty("PorTag", true);
    if (m.oculta) a->setProperty("Oculta", true);
    connect(a, &QAction::triggered, this, [this, a] { alElegir(a); });
}

// Runs for each chosen item. The counter goes up even when no word is stored, so MostrarMenu() can
// tell that something was chosen, and m_palabraUltima is emptied first, so a choice without a word
// does not hand back the one before. PRespuesta is stored before the holder is hidden.
void FrmMenus::alElegir(QAction* a) {
    ++m_elecciones;
    m_palabraUltima.clear();
    if (a->property("PorCaption").toBool()) {
        PRespuesta = a->text().trimmed();
        m_palabraUltima = PRespuesta;
    } else if (a->property("PorTag").toBool()) {
        // Element 0 is made without a Tag, so choosing it stores an empty text unless a caller has
        // given it one.
        PRespuesta = a->property("Tag").toString();
        m_palabraUltima = PRespuesta;
    } else if (a->property("Palabra").isValid()) {
        // Qt has already toggled a checkable action when triggered arrives; this puts the mark
        // back, so a click does not clear it.
        if (a->isCheckable()) a->setChecked(true);
        PRespuesta = a->property("Palabra").toString();
        m_palabraUltima = PRespuesta;
    }
    if (a->property("Oculta").toBool()) Salir();
}

QMenu* FrmMenus::Menu(const QString& nombre) const { return m_menuPorNombre.value(nombre.toUpper(), nullptr); }

// Of an array only element 0 is found here, since added elements are not put into this table;
// Elementos() gives them all.
QAction* FrmMenus::Item(const QString& nombre) const { return m_itemPorNombre.value(nombre.toUpper(), nullptr); }

QList<QAction*> FrmMenus::Elementos(const QString& matriz) const { return m_matrices.value(matriz.toUpper()).elementos; }

// Adds an element to an array that construye() has made; an unknown array gives null and adds
// nothing. In MNU_EmergenteIII, whose actions are element 0, a separator and Cancelar, the first
// call finds element 0 at place 0 and inserts before place 1. The new element gets index 1, and
// the next call puts index 2 after it.
QAction* FrmMenus::AgregarElemento(const QString& matriz, const QString& caption, const QString& tag) {
    auto it = m_matrices.find(matriz.toUpper());
    if (it == m_matrices.end() || it->elementos.isEmpty()) return nullptr;
    QAction* ultimo = it->elementos.last();
    QMenu* menu = it->menu;
    // Insert right after the last element, so the array stays together above what follows it.
    const QList<QAction*> acciones = menu->actions();
    const int pos = acciones.indexOf(ultimo);
    auto* a = new QAction(caption, menu);
    a->setObjectName(ultimo->objectName());
    a->setProperty("index", int(it->elementos.size()));
    a->setProperty("Tag", tag);
    // In a submenu that holds only the array nothing follows the last element, so the new one goes
    // to the end.
    if (pos + 1 < acciones.size()) menu->insertAction(acciones.at(pos + 1), a);
    else menu->addAction(a);
    conectaElemento(matriz, a);
    return a;
}

// Takes elements from the end and leaves element 0, which AgregarElemento() needs as its anchor.
// With four elements it removes 3, 2 and 1, and the next one added gets index 1 again. An unknown
// array changes nothing.
void FrmMenus::QuitarElementos(const QString& matriz) {
    auto it = m_matrices.find(matriz.toUpper());
    if (it == m_matrices.end()) return;
    while (it->elementos.size() > 1) {
        QAction* a = it->elementos.takeLast();
        it->menu->removeAction(a);
        // Deleted later and not at once, as the call may come from this action's own click.
        a->deleteLater();
    }
}

QStringList FrmMenus::NombresMenus() const {
    // Top-level menus only, in the table's order and with the table's spelling.
    QStringList l;
    for (const QMenu* m : m_menus) l << m->objectName();
    return l;
}

// An empty result has several causes: an unknown menu, a menu closed without a choice, an item
// with no word or an empty one, or a holder deleted in the meantime. The point (-1, -1) stands for
// the mouse pointer's place, so it cannot be asked for as a real position.
QString FrmMenus::MostrarMenu(const QString& nombre, const QPoint& posicion) {
    QMenu* menu = Menu(nombre);
    if (!menu) return QString();
    const QPoint pos = posicion == QPoint(-1, -1) ? QCursor::pos() : posicion;
    // Compared again at the end: an equal count means nothing was chosen, and the word left from
    // an earlier menu is not returned.
    const int antes = m_elecciones;
    // What a choice sets off can delete the holder while the menu is up; after that its members
    // must not be read.
    QPointer<FrmMenus> yo(this);
    // A set function takes the place of the pop-up: it gets the menu and the position and returns
    // the action to choose, or null for none. A disabled or hidden action is ignored, as a user
    // could not click it.
    if (ejecutor()) {
        // The chosen item's click runs inside the pop-up call, as with the real menu.
        if (QAction* a = ejecutor()(menu, pos); a && a->isEnabled() && a->isVisible()) a->trigger();
    } else {
        menu->exec(pos);
    }
    if (!yo) return QString();
    return m_elecciones == antes ? QString() : m_palabraUltima;
}

// Holds for all holders from then on; an empty function brings the real menu back.
void FrmMenus::setEjecutorMenu(Ejecutor e) { ejecutor() = std::move(e); }

FrmMenus& gFrmMenus() { return base::Unica<FrmMenus>::Obtener(); }

void resetFrmMenus() { base::Unica<FrmMenus>::Liberar(); }

} // namespace ui
