#pragma once
// The day notes of an agenda ("RECORDAR (CHECK LIST)"): undated to-do notes kept in MV_AGENDA with
// a marker date ("01/01/1949" open, "02/01/1949" ticked), the note's text in NOTASDELDIA, its
// creation stamp in MENSAJE and an optional alarm in FECHAALARMA. The list is a model with a check
// box per row; in the open view a last blank row (key "K0") stands for a new note.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace calendar {

// The marker dates of an open and a ticked note.
QDate FechaNotaAbierta(); // 1 January 1949
QDate FechaNotaFinalizada(); // 2 January 1949

// An alarm typed as "dd/mm/yyyy hh:mm", the date alone, or the date and a blank: answers the moment
// (midnight for a date alone); an invalid value for anything else.
QDateTime FechaAlarmaDeTexto(const QString& texto);

// What storing a note came to. Every outcome but Grabada has been told to the operator.
enum class ResultadoNota {
    Grabada,
    NoGrabada, // refused before any statement (an alarm that is no date, an ID that is no number) or
               // refused by the database
    Cambiada, // another workstation changed the note's text since it was read: nothing written
    Inexistente // the note is gone (deleted by another workstation): nothing written
};

// Stores one note of the agenda: ID "0" inserts a new open note (FHESTADO is not used), any other
// updates the note's text and state; an alarm is written when given, cleared with `borrarAlarma`
// and kept otherwise. An update writes only while the stored text is still `TextoLeido` (the text
// the edit started from, compared without surrounding blanks), read again inside the update's
// transaction: the text another workstation wrote since is kept, and the operator is shown both
// texts. Every value is bound. An alarm that is not a date is refused with a message before any
// statement, and so is an ID that is not a number.
ResultadoNota GrabaNotas(const QString& agenda, const QString& Campo, const QString& ID, const QDate& FHESTADO,
                         const QString& FechaAlarma, const QString& TextoLeido = QString(), bool borrarAlarma = false);
// Ticks or unticks a stored note: writes its state date alone, so the text and alarm another
// workstation stored since the list was loaded stay. A note that is gone is told.
ResultadoNota MarcaNota(const QString& agenda, const QString& ID, const QDate& FHESTADO);
// Whether an alarm text is empty or a date; any other is refused with a message.
bool AlarmaAceptable(const QString& FechaAlarma);

// What the reminder note window is opened with and answers (see FrmMemo_Aviso).
struct EdicionNota {
    QString texto;
    int cursor = 0; // caret position in the text
    QString fecha; // alarm date "dd/mm/yyyy", empty for none
    QString hora; // alarm hour "hh:mm"
    bool aceptar = false;
};
// Opens the window modally with the values, and answers with what it holds when it closes.
using AbreRecordatorio = std::function<void(EdicionNota&)>;
// The program's default: FrmMemo_Aviso in check-list mode. Tests install their own.
void setAbreRecordatorio(AbreRecordatorio abre);

class ModeloNotas : public QAbstractTableModel {
public:
    enum Columna { ColNotas = 0, ColKey, ColAviso, NumColumnas };
    struct Nota {
        QString id; // "0" for the blank row
        QString texto;
        bool marcada = false;
        QString aviso; // "dd/mm/yyyy hh:mm", empty for none
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A tick or untick stores the note's state alone; the list is not reloaded except after the
    // blank row was ticked (a new note) or when the note is gone. Text is never edited in the list
    // itself.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Reloads the notes of the agenda: the ticked ones with `finalizadas`, else the open ones and
    // the blank row.
    void CargarNotasPendientes(const QString& agenda, bool finalizadas);
    // A key (character code) or a double-click (13) on a row: opens the reminder note window and
    // stores the note when it is accepted with a text. An alarm that is no date is refused and
    // the window opens again with the typed values; an alarm cleared in the window is cleared in
    // the store. A note whose text another workstation changed since the list was loaded is not
    // overwritten: the operator is told and the list reloaded. Codes below 48 or above 122 other
    // than 13 do nothing. Answers whether a note was stored.
    bool EditaNota(int fila, int codigoTecla);

    const std::vector<Nota>& notas() const { return m_notas; }
    const QString& agenda() const { return m_agenda; }
    bool finalizadas() const { return m_finalizadas; }
    bool habilitada = true; // false while the agenda is "Todos"

private:
    std::vector<Nota> m_notas;
    QString m_agenda;
    bool m_finalizadas = false;
};

} // namespace calendar
