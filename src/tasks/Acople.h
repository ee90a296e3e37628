#pragma once
// The dock side of the task-entry panel, kept per machine, desktop user and application user in
// TA_CONFIG_FORM (FORMULARIO "FrmMain", TIPOOBJETO "ToolBarChecks", NOMBRE "TbarTareas", PROPIEDAD
// "Acoplar").
#include <QString>

namespace tasks {

// "Abajo", "Arriba", "Izquierda" or "Derecha".
bool EsLadoValido(const QString& lado);
// Machine name, "|", desktop user, "|", application user.
QString ClaveEstacionUsuario();
// The stored side, "Abajo" when there is none.
QString LeeLadoPanel();
// Replaces the stored side (delete, then insert) in one transaction. Answers whether it was
// stored; a failure leaves the row as it was.
bool GrabaLadoPanel(const QString& lado);

} // namespace tasks
