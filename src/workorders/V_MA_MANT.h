#pragma once
// Planned maintenance of units (V_MA_MANTENIMIENTOS) by hour meter and months. A unit names a plan
// (MA_PROGRAMACION_MANTENIMIENTO, numbered steps); finishing a work order that names the unit
// records its reading, chooses the plan step just done and projects the next three due
// maintenances from the stored state. Every value reaches SQL bound.
#include <QDate>
#include <QString>

namespace V_MA_MANT {

// Records the reading of a finished order: chooses the step done, stores the reading, the
// finishing date ("dd/mm/yy..." or ISO text), the step and its name (SoloSecuencia: the step
// alone), and, when the reading is above zero, projects the next three due maintenances.
// TipoUltimo comes back holding the chosen step's name. A refused store is told to the operator.
void RegistrarLecturaMantenimiento(const QString& CodigoMant, const QString& Fecha, qint64 Hs, bool SoloSecuencia,
                                   QString& TipoUltimo);

// The step a reading stands for: Secuencia receives its number, "1" when the first step with an
// interval is not yet due, or "" when none is chosen (Mantenimiento then keeps its value).
void BuscaSecuenciaMantenimiento(const QString& CodigoMant, const QString& Lectura, QString& Secuencia,
                                 QString& Mantenimiento);

// Writes the next three due maintenances (date and name) of the unit from its plan.
void ActualizaMantenimientoProgramado(const QString& CodigoMant);

// The plan step Secuencia (or, when it does not exist, the first step with an interval above the
// floor): its name and interval in hours; answers the interval in days. Piso receives the step
// number used. Raises base::VbError 3021 when the plan has no step with an interval.
QString ProximaSecuenciaMantenimiento(const QString& Plan, const QString& Secuencia, double Lectura, QString& Piso,
                                      QString& Mantenimiento, QString& Horas);

// Whether a step with these intervals is due on Hoy since the last maintenance; PorHoras tells
// whether the hours made it due. Empty texts are "not set".
bool MantenimientoVencido(const QString& Lectura, const QString& FechaUltimo, const QString& CadaHs, const QString& CadaMes,
                          bool& PorHoras, const QDate& Hoy);
// Desde <= Valor <= Hasta as numbers; false when any is empty.
bool EnRangoHoras(const QString& Desde, const QString& Hasta, const QString& Valor);
// Hours to whole days, halves to the even neighbour ("36" -> "2", "60" -> "2", "84" -> "4").
QString HorasADias(const QString& Horas);

// Installs RegistrarLecturaMantenimiento as what finishing an order passes its reading to.
void Instala();

} // namespace V_MA_MANT
