#pragma once
// The automatic e-mail events of V_MA_EMAIL without their window: the trigger list (voucher types
// and the cash-box closing), the codes of the ticked lines, and the browse / edit / save / delete
// cycle of frmeMail. Every value reaches SQL bound.
#include "base/Cargados.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mensajeria {

class EventosCorreo {
public:
    // Entry boxes, in order: Evento, De, Para, Asunto, Mensaje.
    static constexpr int kCampos = 5;
    static const char* campo(int i); // the bound column of entry box i
    QString TxtFields[kCampos];
    bool ChkFields[2] = {false, false}; // Baja ("&Inactivo"), SinConfirmacion
    bool habilitado[kCampos] = {true, false, false, false, false};

    struct Linea {
        QString texto; // Descripcion " /    " CODIGO
        bool marcada = false;
        QString codigo() const; // its last four characters
    };
    QList<Linea> LstCpte;

    // Marks of the window.
    bool nuevo = false, existente = false, borrando = false, grabando = false, error = false;
    // The name of the event whose row the boxes show (empty for a new one): a save goes to the
    // name typed in the box, which may have changed since without being confirmed.
    QString eventoMostrado;
    // What the boxes were loaded with (De, Para, Asunto, Mensaje, Baja, SinConfirmacion,
    // CodigoActivador): a save of a shown event writes only what the operator changed.
    base::Cargados cargados;
    base::Cargados::Valores valores() const;

    // The message of the last refused check (shown by the window), and the box to focus.
    QString mensajeError;
    int campoError = -1;

    void CargaCpte2();
    void Inicializa();
    void DetalleOn(bool on);
    // Answers false (mensajeError set) when the box's value is refused.
    bool CampoValida(int indice);
    bool Datosvalidos();
    void MostrarRegistro(const QString& evento);
    QString EActivador() const;
    // Marks the lines of the codes of a stored CodigoActivador ("  FC,  NC").
    void MarcaCodigos(const QString& codigoActivador);
    // Saves (or deletes) the shown event; false when the database refused it (nothing half-written).
    bool GrabarEvento();
    // Deletes the event named in the box; false (mensajeError set) when there is none of that name.
    bool BorrarEvento();
    // Looks the typed name up, as Enter does, before a save: another stored event of that name is
    // never overwritten with the boxes' content, and a new name is stored as a new event. False
    // (mensajeError set, boxes kept) when the save must not go ahead.
    bool DestinoDeGrabacion();

    // Toolbar actions ("NUEVO", "BORRAR" (after the operator confirmed), "GRABAR", "CANCELAR").
    bool Accion(const QString& accion);
};

// The active events whose trigger codes hold the voucher type as a whole code, in the database's order.
struct EventoCorreo {
    QString Evento, De, Para, Asunto, Mensaje;
    bool SinConfirmacion = false;
};
QList<EventoCorreo> EventosDeComprobante(const QString& TC);
// The trigger codes of a stored CodigoActivador, trimmed, empty ones left out.
QStringList CodigosActivadores(const QString& codigoActivador);

} // namespace mensajeria
