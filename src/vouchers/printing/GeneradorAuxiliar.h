#pragma once
// The state of one run of GeneraAuxiliarComprobantes and its steps, one method per section.
// Private to the printing sources.
#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include "vouchers/printing/ImpresionComprobantes.h"

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QVariantList>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcImpresion)

namespace data {
class DB_Dll;
}

namespace impresion {

class GeneradorAuxiliar {
public:
    explicit GeneradorAuxiliar(data::DB_Dll& db);

    // The run's settings and the voucher selection as the caller passed them.
    int FilasTitulo = 0;
    QString IdTarea;
    bool OcultaHorasOT = false; // "NoMostrarImportesEnOT"
    bool Retail = false; // "RETAIL"
    bool RobaIvaProforma = false; // "RobaIvaProforma"
    QString ModoLogo = QStringLiteral("NO");
    QString Estacion; // the workstation text of the rows

    // The current voucher.
    ComprobanteImpreso cpte;
    std::shared_ptr<ado::Recordset> rsCpte; // positioned on the voucher
    QString seccion;
    QString notaEncabezado; // the first header note (empty when none)
    bool tieneEncabezado = false;

    int errores = 0;

    // Steps.
    void BorraAuxiliarEstacion(bool& ok);
    void PreparaComprobante();
    void GeneraFilasTitulo();
    void GeneraFilaEncabezado();
    void GeneraFilasTareas();
    void GeneraFilasInsumos();
    void GeneraInsumosPendientesNP();
    void GeneraOtrosConceptos();
    void GeneraFilaPieDePagina();
    void ActualizaImporteEnLetras();
    void ActualizaEncabezado();
    void ActualizaFormaDePago();

    // Runs one step; an error it raises is logged and counted, and the run goes on.
    template <class F>
    void paso(const char* nombre, F&& f);

    // A bound statement; a failure is logged and counted. Answers whether it succeeded.
    bool ejecuta(const char* paso, const QString& sql, const QVariantList& valores);
    // A bound query, read whole; null (logged and counted) when it fails.
    std::shared_ptr<ado::Recordset> consulta(const char* paso, const QString& sql, const QVariantList& valores);
    // The key values of a work row of the current voucher: workstation, TC, number, complement.
    QVariantList clave() const;
    // The voucher filter of the line tables and its values.
    static QString filtroComprobante();
    QVariantList valoresFiltro() const;
    // " WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?" and its values.
    static QString filtroFilas();
    QVariantList valoresFilas() const;

    QString campo(const char* nombre) const; // a field of the voucher row through ValorCampo
    void registraError(const char* paso, const QString& descripcion);

private:
    data::DB_Dll& m_db;
    // Article lines: the supplier codes and the pending order-note articles already looked up.
    QHash<QString, QString> m_codigoProveedor;
    QHash<QString, bool> m_pendienteNP;

    // Article rows.
    QString textoFecha(const QVariant& valor) const;
    std::shared_ptr<ado::Recordset> despacho(const QString& lote);
    void ArmaTextoDespacho(QString& celda);
    void GeneraFilaDespacho(QString& celda);
    void GeneraFilaLotes(const QString& resumen);
    QString codigoProveedor(const QString& articulo);
};

template <class F>
void GeneradorAuxiliar::paso(const char* nombre, F&& f) {
    try {
        f();
    } catch (const base::VbError& e) {
        registraError(nombre, e.Description());
    } catch (const std::exception& e) {
        registraError(nombre, QString::fromLocal8Bit(e.what()));
    }
}

// Codes compared trimmed and without regard to case.
bool MismoCodigo(const QString& a, const char* b);

} // namespace impresion
