#pragma once
// The voucher services of one voucher-entry window: one object per window, holding the settings it
// read when it was made. Its services lay out and check the entry grids, keep the lot, serial and
// position lists of an article line, and answer stock questions; the stock procedures that need no
// object live in the Stock namespace (vouchers/stock).
#include "vouchers/grids/GrillaCpte.h"

#include "platform/ado/Ado.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QDialog;

namespace vouchers {

// An entry box laid over a grid cell: the properties the window's field validation and look-up
// read (DataField, Tag, MaxLength) and the ones the layout touches.
struct CajaTexto {
    QString Name;
    QString DataField;
    QString Tag;
    int MaxLength = 0;
    bool Visible = true;
    QString Text;
};

// Width of a text in twips in the measuring object's font.
using MedidorTexto = std::function<double(const QString&)>;
// A measurer over a font, through the program's twips rule.
MedidorTexto MedidorDeFuente(const QFont& fuente);

// The window's status bar as the row-detail services see it: panels by 1-based index, with keys.
struct BarraEstado {
    struct Panel {
        QString Key;
        QString Text;
    };
    QList<Panel> Panels;
};

// The three pages of the voucher window's tab control (tasks, articles, other concepts).
struct PestanasCpte {
    std::array<bool, 3> visible{true, true, true};
    std::array<QString, 3> caption;
    bool TabVisible(int i) const { return i >= 0 && i < 3 && visible[size_t(i)]; }
    QString TabCaption(int i) const { return i >= 0 && i < 3 ? caption[size_t(i)] : QString(); }
};

// The in/out arguments of a voucher load besides its key and grids.
struct OpcionesCarga {
    bool Compras = false; // the purchase tables ("C_"), the voucher found by supplier account
    QString Proveedor; // supplier account (purchases)
    qint32 IdRepartoRM = 0; // in: -98 reverses the quantities' sign; out: the header's delivery trip
    bool ConvertirMoneda = false; // amounts times the header's exchange rate
    // Extra conditions of the task and article rows: fragments the calling program builds from its
    // own constants (" AND IDTECNICO = ?"), never from typed text, with their bound values.
    QString WhrTareas;
    QVariantList ValoresTareas;
    QString WhrInsumos;
    QVariantList ValoresInsumos;
    QString CpteDestino; // type of the voucher being made from the loaded one
    QString LetraDestino; // its letter; in/out ("A" for an order note being invoiced)
    bool esModificacion = false;
    ado::RecordsetPtr LrcsCpte; // out: the header row, when PideCabecera
    bool PideCabecera = false;
};

// The loader's settings and working values that the fill of every article row reads. One object
// lives for the whole load: the sign reversal, once set by a row, holds for the rows after it.
struct ContextoCargaArticulos {
    QString TC; // the loaded voucher's type and number, as passed
    QString SucNroLetra;
    bool EsCompras = false; // the type belongs to the purchase system
    bool InvertirSigno = false; // quantities change sign
    qint32 CantLineas = 9999;
    bool PideBultosAPP = false; // settings "SI"
    bool NoConvertirBLaKG = false;
    bool FacturaNPPreparadas = false;
    bool PreciosFinales = false;
    bool DescargaStockRemitos = false;
    bool EntregaParcialRemito = true;
    // The grid row that took the load's first line: the rows of this voucher are this one and those
    // below it (a timber line merges only into them).
    qint32 PrimeraFila = 1;
    // Runs one step of the fill under the loader's error protocol (Retry repeats the step, Ignore
    // goes on with the next one; leaving the load ends the fill). Empty: the step just runs.
    std::function<void(const std::function<void()>&)> Paso;
};

// What the article loader knows of one article row when its cells are filled: the quantities worked
// out from the origin vouchers and the article's master row.
struct FilaArticuloCargada {
    qint32 fila = 0; // grid row (the grid's last row)
    QString codigo; // the row's article code as stored
    double pendiente = 0; // still to deliver or invoice
    double entregada = 0; // already delivered, applied or prepared (negated by the fill under a sign reversal)
    double aplicada = 0; // the voucher's stock movements of the article (pending-quantities case)
    bool pideDeposito = false; // "PideDepositoEnCptes"
    ado::RecordsetPtr articulo; // the article's master row (null when not found)
    ado::RecordsetPtr insumo; // the stored article row
    ado::RecordsetPtr cabecera; // the header row
    ContextoCargaArticulos* carga = nullptr; // the load's settings (null: the defaults)
    // Out: the earlier row a timber line was added into (its own row removed), 0 when it kept its row.
    qint32 fusionadaEn = 0;
};

// The optional arguments of a stock posting, which the voucher programs pass by reference: the
// posting rewrites some of them (warehouses, motive and origin given as codes come back as SQL
// literals, the automatic lot) and reports through HayError and SqlTemp. A literal it handed back
// reads as the code it names and NULL as nothing, and "ELDELGRID" stays as given, so one object
// serves the next posting unchanged.
struct ArgumentosStock {
    QString IdDeposito; // "ELDELGRID": each line's warehouse (column 6)
    QString IdDepositoDestino; // the other warehouse of a transfer
    QString IdMotivoStock; // "ELDELGRID": each line's motive (column 88)
    QString TcOrigen; // "ELDELGRID": each line's origin (column 36)
    QString ComprobanteOrigen;
    bool EsTransferencia = false;
    QString Cuenta; // "PorDefault": each article's supplier
    bool GeneraSentenciaSQL = false; // collect the statements in SqlTemp instead of running them
    QString SqlTemp;
    bool HayError = false;
    QString IdTecnico;
    QString LoteFijo; // lot of incoming lines without one; receives the automatic lot
    QString Aduana;
    QString LoteOrigen;
    qint16 SignoRemota = 0; // +1 or -1 instead of the voucher type's sign; 0: not given
    bool MuestraCartel = false;
    QString IdVendedor;
    double SecuenciaFija = 0;
    QString ArtMoneda;
    double ArtCotizacion = 0;
};

class ClsCmnCptes {
public:
    // Reads the object's settings ("PIVA", "AsientosXStock", "LenDescripcion") when a company
    // connection is open; without one they keep their defaults.
    ClsCmnCptes();

    double PIVA = 0;
    bool AsientosXStock = false;
    qint16 gLenDesc = 100;
    bool esElectronica = false;
    bool DebitoProveedor = false; // "ND" is a supplier's debit: -1 in the VAT book
    QString NPP_Cliente; // order note whose lines need more sheets than the invoice holds
    QString NPP_IDCpte;
    bool esCreditoElectronica = false;

    // ---- voucher type, links and audit ----
    // +1 or -1 of a voucher type for stock or (LibroIVA) for the VAT book; 0, after telling the
    // operator, when the type does not exist.
    qint16 ObtieneSignoComprobante(const QString& TC, bool LibroIVA = false) const;
    bool EstaRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra,
                                         const QString& Complemento = QStringLiteral("0"),
                                         bool TenerEnCuentaAnulados = false) const;
    double ObtieneImporteCptesAsociados(const QString& TC, const QString& SucNroLetra) const;
    // Quantity of the article still to deliver; Aplicado receives what was delivered.
    double CantRepartoPend(const QString& TC, const QString& SucNroLetra, const QString& IdArticulo,
                           double* Aplicado = nullptr) const;
    double ImporteCargosReales(const QString& Cuenta) const;
    // Hands customer and plate to the caller's real-charges window (properties "Cliente" and
    // "Matricula") and shows it modally.
    void ControlDeCargosReales(QDialog& FrmCtrlCargosReales, const QString& Cliente,
                               const QString& Matricula = QString()) const;
    // The audit row of an action on a voucher: with GeneraSentencia the statement is handed back in
    // SentenciaSQL (values written as escaped literals, the server's clock) for the caller's batch;
    // otherwise it runs at once with bound values. False, with the reason in the statement's place
    // left empty and a message to the operator, when a value cannot be written (a complement that
    // is not a whole number, an entry number that is not a number).
    bool ActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento, bool lEsAlta,
                         bool lEsModificacion, bool GeneraSentencia = true, QString* SentenciaSQL = nullptr,
                         const QString& NroAsiento = QString(), const QString& Cuenta = QString(),
                         const QString& ProcesoLote = QString()) const;
    // The voucher look-up dialog: Respuesta receives the chosen voucher (empty when none).
    void ConsultaComprobante(const QString& TC, QString& Respuesta, const QString& Filtro = QString(),
                             QString* IdComplemento = nullptr, QString* Proveedor = nullptr) const;

    // ---- loading a stored or origin voucher into the entry grids ----
    // Tasks, then articles, then other concepts, each loader adding its rows after the grid's last
    // row (the caller lays the grids out first). Answers false when the operator left the load at an
    // error (the grids keep what was loaded).
    bool AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                                 GrillaCpte* MSFlexGrid1, GrillaCpte* MSFlexGrid2, GrillaCpte* MSFlexGrid3,
                                 OpcionesCarga& o);
    // Fills the cells of an article row once its quantities are worked out (description, units,
    // quantities, amounts, lots...). Empty: the cell rules of LlenaCeldasArticulo
    // (engine/ArticulosCarga.h); tests put a step of their own here.
    using LlenadoArticulo = std::function<void(ClsCmnCptes&, GrillaCpte&, FilaArticuloCargada&, OpcionesCarga&)>;
    LlenadoArticulo LlenaArticulo;

    // ---- lot, serial and position lists of one grid cell: "|A|B|" (no object state) ----
    static QString StrSerieLote(const QString& Serie_Lote);
    static void DescomponeSerieLote(const QString& Serie_Lote, QStringList& arreglo);
    static void DescomponePosicionCantidadLote(const QString& Posicion_Lote, const QString& PIPELotes,
                                               QStringList& ArrPosiciones, QStringList& ArrCantidades, QStringList& ArrLote);
    static qint32 Cuenta_Series_Lotes(const QString& PipeSeries, const QString& PIPELotes, bool SinConsolidar = false);
    static QString ExtraeSerieLoteConValor(QString& Serie, QString& Lote);
    static QString ExtraeSerieLote(const QString& Serie_Lote, qint32 QuePosicion);
    static qint32 Cantidad_Series_Lotes(const QString& Pipes);
    static QString InsertaCHR255(const QString& iPipe);
    static qint32 Busca_Lotes_Series(const QString& PipeSeriesLotes, const QString& QueSerieLote);

    // ---- stock balances ----
    void ObtieneStockxEquiv(const QString& IdDeposito, const QString& IdArticulo, QString& UdBase,
                            const QString& udEquivBuscada, double& StockUdBase, double& StockEquiv) const;
    double ObtieneStockLOTE(const QString& IdArticulo, const QString& IdDeposito, const QString& NroLote) const;
    // Every optional argument may be "Ignorar" (any case): not given. The warehouse and unit filled
    // in for "Ignorar" are written back.
    double ObtieneStock(const QString& IdArticulo, QString& IdDeposito, const QString& NroLote = QStringLiteral("Ignorar"),
                        const QString& NroSerie = QStringLiteral("Ignorar"),
                        const QString& IdPosicion = QStringLiteral("Ignorar"), QString* IdUnidad = nullptr) const;

    // ---- automatic lots and origin checks ----
    // The next automatic lot as a proposal (digits only); nothing is reserved.
    QString ObtieneLoteAutomatico() const;
    // The next automatic lot, claimed inside the caller's open transaction on the company
    // connection: the lots are read under lock, so a second workstation waits and then sees this
    // one's rows. Empty with the reason in Mensaje when no transaction is open or the read failed.
    QString ReclamaLoteAutomatico(QString& Mensaje) const;
    bool TieneSPNL(const QString& Tcp, const QString& IdCptep) const;

    // ---- grids ----
    // Lays out the four entry grids of a voucher of type TC (any grid or box may be null).
    void InicializaGrids(GrillaCpte* MSFlexGrid1, GrillaCpte* MSFlexGrid2, GrillaCpte* MSFlexGrid3, CajaTexto* TxtEdit,
                         CajaTexto* txtEdit2, CajaTexto* txtEdit3, const MedidorTexto& obj, const QString& TC,
                         GrillaCpte* MSFlexGrid4) const;
    // Binds an edit box to the field its column edits (DataField, look-up Tag, MaxLength).
    void TextPropiedades(CajaTexto& Texto, qint32 Columna) const;

    bool ValidaCantidadLineasCpte(const QString& TC, const QString& Letra, const GrillaCpte* MSFlexGrid1,
                                  const GrillaCpte* MSFlexGrid2, const GrillaCpte* MSFlexGrid3, qint32& CantLineas,
                                  qint32& CantLineasUsadas, qint32 Agragarle, bool LineasAnteriores) const;
    qint32 CuentaItems(const GrillaCpte* MSFlexGrid1, const GrillaCpte* MSFlexGrid2, const GrillaCpte* MSFlexGrid3,
                       qint32& CantTareas, qint32& CantArticulos, qint32& CantOtrosConceptos, double& TotUnidades) const;
    void MuestraDetalleTareas(const GrillaCpte& MSFlexGrid1, BarraEstado& StatB) const;
    void MuestraDetalleArticulos(const GrillaCpte& MSFlexGrid2, BarraEstado& StatB, qint32 Columna) const;
    void MuestraDetalleOtrosConceptos(const GrillaCpte& MSFlexGrid3, BarraEstado& StatB) const;
    // Sets the text of panel Columna (1-based); a panel out of reach is left alone (false).
    bool MuestraDetalle(const QString& Detalle, BarraEstado& StatB, qint32 Columna) const;

    void TotalizadorControl(const GrillaCpte* MSFlexGrid1, const GrillaCpte* MSFlexGrid2, const GrillaCpte* MSFlexGrid3,
                            GrillaCpte& MSFlexGrid4, const PestanasCpte& SSTab1, bool AbiertoPorRubro,
                            bool AbiertoPorTipo) const;

    void PintarFila(qint32 Fila, GrillaCpte& MsFlexGrid, qint32 Color) const;
    void PintarColuma(qint32 Columna, GrillaCpte& MsFlexGrid, qint32 FilaDesde, qint32 FilaHasta, qint32 Color) const;
    bool ExisteEnGrid(const GrillaCpte& MsFlexGrid, const QString& idArt) const;
    bool TareaRepetida(const GrillaCpte& MSFlexGrid1, const QString& Tarea, qint32 FilaIgnorar,
                       qint32& FilaEncontrada) const;
    bool ArticuloRepetido(const GrillaCpte& MSFlexGrid2, const QString& Articulo, qint32 FilaIgnorar,
                          qint32& FilaEncontrada) const;
    bool OtrosConceptosRepetidos(const GrillaCpte& MSFlexGrid3, const QString& OtroConcepto, qint32 FilaIgnorar,
                                 qint32& FilaEncontrada) const;
    bool NumeroEsFraccion(const QVariant& Numero) const;

    // ---- stock posting ----
    // Posts the articles grid of a voucher as stock movements (V_MV_STOCK), with the component
    // discharge and, with "AsientosXStock", the accounting entry. Executing mode runs everything in
    // one transaction (the caller's when one is open on the company connection, else its own), so
    // a failure leaves nothing behind; collecting mode appends every statement, the reception date
    // of a purchase order included, to SqlTemp for the caller's transaction. Answers !HayError.
    bool ActualizaStock(GrillaCpte& MSFlexGrid2, const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                        QString& fecha, ArgumentosStock& a);
    // The accounting entry of a stock movement: the statements, each after CR LF, for the whole grid
    // (SoloRegistro 0) or one grid row (a grid whose objectName is "MSFlexGridDif" reverses the sides). Empty when there is
    // nothing to post; Mensaje receives the reason when the books could not be written (no motive account, no register type,
    // an entry already there), so a caller can refuse to post stock without its books.
    QString GeneraAsientoStock(const GrillaCpte& Grid, QString& eMotivoStock, QString& TC, QString& Suc, QString& Nro,
                               QString& Letra, const QString& fecha, bool& EsDebito, qint16 TipoMov, qint32 SoloRegistro,
                               qint32& Secuencia, QString* Mensaje = nullptr);
    // The entry number of the last stock entry this object built.
    double NroAsientoStock() const { return m_nroAsiento; }

    // ---- lot, serial and position requests (through the lot windows) ----
    void PideSerieLote(const QString& Articulo, double Cantidad, const QString& SerieAnt, const QString& LoteAnt,
                       QString& SerieNvo, QString& LoteNvo, bool Serie = false, bool Lote = false, bool Talle = false) const;
    void PideSerieLote_Salidas(const GrillaCpte& Grilla, const QString& Articulo, const QString& Descripcion,
                               double& Cantidad, const QString& SeriesLoteAnt, const QString& CantidadANT,
                               QString& SeriesLoteNvo, QString& CantidadesNvo, bool Lote, bool Serie, bool Talle,
                               QString* Deposito = nullptr, bool MostrarForm = true) const;
    void CuentaLotesEnGrilla(const GrillaCpte& Grilla, const QString& Articulo, QString& LotesEnGrid,
                             QString& CantidadesEnGrid) const;
    void PidePosicionLote(const QString& Articulo, const QString& IdUnidad, double Cantidad, const QString& Deposito,
                          const QString& PosicionAnt, const QString& LoteAnt, QString& PosicionNVO, QString& LoteNvo,
                          bool Posicion = true, bool Lote = false) const;

private:
    double m_nroAsiento = 0; // entry number of the last stock entry
    bool m_posteando = false; // a posting is running (its yields must not start a second one)
    bool m_asientoLeido = false; // the running posting has read its entry number
};

} // namespace vouchers
