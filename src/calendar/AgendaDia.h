#pragma once
// The day agenda of the main window: one agenda's time slots of one day (rows of MV_AGENDA that
// QZ_CREARAGENDA creates), their appointment texts edited in place, and the day's printout. The
// grid, its companion controls and the check list of day notes are never shown by the window, so
// they are kept as models: the load decides the current agenda (gNombreAgenda, of which it is the
// only writer), creates the day's slots, reloads the notes and fills the grid model.
#include "calendar/NotasDia.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <array>
#include <vector>

class QPagedPaintDevice;

namespace calendar {

// What a load reads from the window at every run.
struct EntradaDia {
    int posicion = -1; // of the agenda chooser: 0 group, 1 personal, 2 "Todos", 3.. a shared user; -1 none
    QString textoCombo; // the chooser's text (the shared user's name from position 3 on)
    QDate dia; // the day to show
    bool resumido = false; // "Resumido": only the slots that carry a text
    QString buscar; // the search word; blank after trimming means no search
    QString usuario; // the application user
    QString usuarioSistema; // the operating-system user, for a personal agenda without an application user
};

// The statement a load sent to create the day's slots; empty text when it sent none.
struct LlamadaCrearAgenda {
    QString sentencia;
    QVariantList valores;
};

// The slot length to pass to QZ_CREARAGENDA from the text of "MinutosAgenda": its number when it
// is above 0, else 30 (missing, zero, negative or no number).
int MinutosDeSlot(const QString& valorSetting);
// A colour number of the settings (red in the lowest byte) as a colour; `porDefecto` for 0.
QColor ColorDeNumero(qint64 numero, QColor porDefecto);

// The grid of the day: 7 columns (0 time, 1 agenda, 2 text, 3 and 4 link identifiers, 5 row key,
// 6 nothing), one row per row of the view, no caption row.
class ModeloAgendaDia : public QAbstractTableModel {
public:
    enum Columna { ColHora = 0, ColAgenda, ColTexto, ColIdProceso, ColIdEntrevista, ColId, ColVacia, NumColumnas };
    struct Fila {
        std::array<QString, NumColumnas> celdas;
        QDateTime fecha;
        bool enHorario = false;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Editing column 2 of an editable row stores the text in the slot's row (GuardaTextoSlot); the
    // cell keeps the typed text whether or not the store succeeded, as the grid does, except that
    // a slot found deleted leaves the grid and one found linked shows what is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const std::vector<Fila>& filas() const { return m_filas; }
    // A row that is linked to another record (column 3 or 4 holds text) is not edited here.
    bool Editable(int fila) const;
    // The grid's look after the load: column widths in capital "X", fixed columns, first row shown
    // (the slot before the first one within the opening hours), current row.
    std::array<int, NumColumnas> anchos{};
    int columnasFijas = 1;
    int filaSuperior = 0;
    int filaActual = 0;
    QColor colorLaboral = QColor(255, 255, 255);
    QColor colorNoLaboral = QColor(192, 192, 255);

    void reemplaza(std::vector<Fila> filas);

private:
    std::vector<Fila> m_filas;
};

// Stores a slot's appointment text: "QUORVEL" (any case) is refused, apostrophes are dropped and
// the slot's alarm moment becomes its own time. The slot is read inside the write: one deleted
// meanwhile, or linked to another record (its IdProcesoBusqueda or IdEntrevista set), is not
// written and the operator is told so (a linked slot's stored values come back in `guardado`); a
// refused statement shows the database's description.
enum class ResultadoSlot { Grabado, NoGrabado, Inexistente, Vinculado };
struct SlotGuardado {
    QString texto, idProceso, idEntrevista;
};
ResultadoSlot GuardaTextoSlot(const QString& id, const QString& texto, SlotGuardado* guardado = nullptr);

// Where the in-cell editor's current cell goes after a confirming key in the editor (Enter,
// Escape, Up, Down as key codes 13, 27, 38, 40), on a grid of `filas` rows.
struct Celda {
    int fila = 0;
    int columna = 0;
};
Celda CeldaTrasTecla(Celda actual, int tecla, int filas, int primeraFila = 0);
// The text the in-cell editor opens with: the cell's text for a control key, the space or a
// double-click (codes 0..32), else the typed character alone.
QString TextoInicialEditor(const QString& textoCelda, int codigoTecla);

class AgendaDia {
public:
    ModeloAgendaDia& grilla() { return m_grilla; }
    ModeloNotas& notas() { return m_notas; }
    // "Mostrar Finalizadas" of the check list.
    bool Chkfinalizada = false;

    // The two colours of the settings "gColorHorariosLaborales" and "gColorHorariosNoLaborales"
    // (white and red 192, green 192, blue 255 when a setting reads 0), read once at start-up.
    void LeeColores();
    // The load (see the header). Answers the procedure call it made.
    LlamadaCrearAgenda CargarDia(const EntradaDia& entrada);
    // "Mostrar Finalizadas" changed: the check list is reloaded.
    void Chkfinalizada_Click(bool marcada);
    // The day's printout: the heading (database login, day) and, for every slot with a text or an
    // in-hours colour, its time (and agenda for "Todos") and text over a rule; a page ends 1440
    // twips before the bottom.
    void ImprimeDia(QPagedPaintDevice& destino, const QString& usuarioBase) const;
    // The same into a PDF file; false when the file cannot be written.
    bool ImprimeDiaPdf(const QString& archivo, const QString& usuarioBase) const;

    const QDate& diaCargado() const { return m_dia; }

private:
    ModeloAgendaDia m_grilla;
    ModeloNotas m_notas;
    QDate m_dia;
};

// The program's day agenda.
AgendaDia& gAgendaDia();
void resetAgendaDia();

} // namespace calendar
