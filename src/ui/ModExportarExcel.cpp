#include "ui/ModExportarExcel.h"
#include "ui/Dll_Display.h"
#include "data/ModFechas.h"
#include "ui/ModeloPlano.h"
#include "ui/Geometria.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include "platform/office/Desktop.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTreeView>

namespace ui::ModExportarExcel {

namespace {

// A column is exported when it is wider than 50 twips on screen.
constexpr int kAnchoMinimoTwips = 50;
// Twips per character of a sheet column's width.
constexpr double kTwipsPorCaracter = 90.0;

QString& carpeta() {
    static QString c;
    return c;
}

VistaPreviaFn& vistaPrevia() {
    static VistaPreviaFn f;
    return f;
}

const QHeaderView* cabeceraDe(const QAbstractItemView* v) {
    if (auto* t = qobject_cast<const QTreeView*>(v)) return t->header();
    if (auto* t = qobject_cast<const QTableView*>(v)) return t->horizontalHeader();
    return nullptr;
}

// A new workbook name in the export folder; never one that exists.
QString nuevoArchivo() {
    QString dir = carpeta().isEmpty() ? base::tempDir() : carpeta();
    QDir().mkpath(dir);
    const QString sello = base::Clock::workstationNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0;; ++n) {
        const QString nombre = n == 0 ? QStringLiteral("Exportacion %1.xlsx").arg(sello)
                                      : QStringLiteral("Exportacion %1 (%2).xlsx").arg(sello).arg(n);
        const QString ruta = QDir(dir).filePath(nombre);
        if (!QFileInfo::exists(ruta)) return ruta;
    }
}

void vistaPreviaPorDefecto(const QAbstractItemModel& modelo, const office::XlsxExportOptions& o) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog d(&printer);
    d.setWindowTitle(QStringLiteral("Vista Previa"));
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { ImprimirTabla(p, modelo, o); });
    d.exec();
}

Resultado exporta(QAbstractItemView* vista, Origen origen, bool VistaPrevia, bool SoloMarcados, const QString& Titulo1,
                  const QString& Titulo2, const QList<int>& fechas) {
    Resultado res;
    if (!vista || !vista->model()) {
        res.error = QStringLiteral("No se pudo generar el archivo Excel: no hay una lista para exportar");
        base::MsgBox(res.error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        return res;
    }
    ModeloPlano modelo(vista->model());
    office::XlsxExportOptions o = OpcionesDeVista(modelo, cabeceraDe(vista), origen, SoloMarcados, Titulo1, Titulo2, fechas);
    o.landscape = VistaPrevia && origen == Origen::Lista;

    Dll_Display& cartel = gCartel();
    cartel.CartelInicio(QStringLiteral("Exportando a Excel"), false);
    o.progressEvery = 500;
    o.progress = [&cartel](qint64 hechas, qint64 total) {
        bool cancelado = false;
        cartel.CartelMostrar(cancelado, QStringLiteral("Exportando a Excel"), QStringLiteral("Espere Por Favor"),
                             QStringLiteral("%1 de %2").arg(hechas).arg(total));
        return true; // the export runs to its end
    };
    res.archivo = nuevoArchivo();
    const office::XlsxExportResult r = office::ExportToXlsx(modelo, res.archivo, o);
    cartel.CartelCerrar();
    res.filas = r.rows;
    if (!r.ok) {
        res.error = r.error.isEmpty() ? QStringLiteral("No se pudo generar el archivo Excel") : r.error;
        res.archivo.clear();
        base::MsgBox(res.error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        return res;
    }
    res.ok = true;
    office::AbreArchivoExportado(res.archivo);
    if (VistaPrevia) {
        o.progress = nullptr;
        if (vistaPrevia()) vistaPrevia()(modelo, o);
        else vistaPreviaPorDefecto(modelo, o);
    }
    return res;
}

} // namespace

office::XlsxExportOptions OpcionesDeVista(const QAbstractItemModel& modelo, const QHeaderView* cabecera, Origen origen,
                                          bool soloMarcados, const QString& titulo1, const QString& titulo2,
                                          const QList<int>& colFechas) {
    office::XlsxExportOptions o;
    if (cabecera) o = office::OptionsFromHeader(*cabecera);
    // Only the columns wide enough to be seen; every caption follows its own column, whatever the
    // order of the wide and narrow ones.
    QVector<int> columnas;
    if (cabecera) {
        for (int s : o.columns)
            if (data::PixelesATwips(qRound(o.widthsPx.value(s, 0))) > kAnchoMinimoTwips) columnas.append(s);
    } else {
        for (int c = 0; c < modelo.columnCount(); ++c) columnas.append(c);
    }
    o.columns = columnas;
    // Sheet widths in characters: the column's width in twips / 90, as the lists have always had.
    if (cabecera)
        for (int s : columnas)
            o.widthsChars.insert(s, double(data::PixelesATwips(qRound(o.widthsPx.value(s, 0)))) / kTwipsPorCaracter);
    o.defaultKind = office::CellKind::Guess;
    // A list's own first column (the item text) is always text.
    if (origen == Origen::Lista) o.kinds.insert(0, office::CellKind::Text);
    for (int col : colFechas)
        if (col >= 1 && col <= columnas.size()) o.kinds.insert(columnas.at(col - 1), office::CellKind::Date);
    if (soloMarcados) {
        const QAbstractItemModel* m = &modelo;
        o.includeRow = [m](int fila) { return m->index(fila, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked; };
    }
    // Titles (grids only): the first in column B with the server date ("DD/MM") in the last
    // column, the second in column A; both red, 16 points, bold.
    if (!titulo1.isEmpty()) {
        o.titles << titulo1;
        o.titleColumns << 1;
        o.titleNote = ModGlobal::FechaServidor().date().toString(QStringLiteral("dd/MM"));
    }
    if (!titulo2.isEmpty()) {
        o.titles << titulo2;
        o.titleColumns << 0;
    }
    o.titleFontSize = 16;
    o.titleColor = 0xFF0000;
    // A list leaves the row below its header empty: its k-th item lands in sheet row k + 2.
    if (origen == Origen::Lista) o.blankRowsAfterHeader = 1;
    o.sheetName = QStringLiteral("Hoja1");
    o.sheetCount = 2;
    return o;
}

Resultado ExportarListView(QAbstractItemView* Lista, bool VistaPrevia, bool SoloMarcados, int ColFecha1, int ColFecha2,
                           int ColFecha3) {
    return exporta(Lista, Origen::Lista, VistaPrevia, SoloMarcados, QString(), QString(), {ColFecha1, ColFecha2, ColFecha3});
}

Resultado ExportarFlexGrid(QAbstractItemView* Grilla, bool VistaPrevia, const QString& Titulo1, const QString& Titulo2,
                           int ColFecha1, int ColFecha2, int ColFecha3) {
    return exporta(Grilla, Origen::Grilla, VistaPrevia, false, Titulo1, Titulo2, {ColFecha1, ColFecha2, ColFecha3});
}

Resultado ExportaExcelHFlexGrid(QAbstractItemView* Grilla, bool VistaPrevia, const QString& Titulo1, const QString& Titulo2,
                                int ColFecha1, int ColFecha2, int ColFecha3) {
    return exporta(Grilla, Origen::Grilla, VistaPrevia, false, Titulo1, Titulo2, {ColFecha1, ColFecha2, ColFecha3});
}

void setCarpetaExportacion(const QString& c) { carpeta() = c; }
void setVistaPrevia(VistaPreviaFn fn) { vistaPrevia() = std::move(fn); }

int ImprimirTabla(QPrinter* printer, const QAbstractItemModel& modelo, const office::XlsxExportOptions& o) {
    QPainter p;
    if (!printer || !p.begin(printer)) return 0;
    QVector<int> cols = o.columns;
    if (cols.isEmpty())
        for (int c = 0; c < modelo.columnCount(); ++c) cols.append(c);

    const QRect area = p.viewport();
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPointSizeF(8);
    QFont negrita = fuente;
    negrita.setBold(true);
    QFont titulo = fuente;
    titulo.setPointSizeF(12);
    titulo.setBold(true);
    p.setFont(fuente);
    const int alto = QFontMetrics(fuente, printer).height() * 14 / 10;

    // Columns in proportion to their widths on screen.
    double total = 0;
    QVector<double> anchos;
    for (int c : cols) {
        const double w = qMax(20.0, o.widthsPx.value(c, 100));
        anchos.append(w);
        total += w;
    }
    QVector<int> xs;
    double x = area.left();
    for (double w : anchos) {
        xs.append(int(x));
        x += w * area.width() / total;
    }
    xs.append(area.right());

    int paginas = 1;
    int y = area.top();
    auto cabecera = [&] {
        if (paginas == 1) {
            p.setFont(titulo);
            for (const QString& t : o.titles) {
                if (t.trimmed().isEmpty()) continue;
                p.drawText(QRect(area.left(), y, area.width(), alto * 3 / 2), Qt::AlignLeft | Qt::AlignVCenter, t);
                y += alto * 3 / 2;
            }
        }
        p.setFont(negrita);
        p.fillRect(QRect(area.left(), y, area.width(), alto), QColor(0xD9, 0xE1, 0xF2));
        for (int i = 0; i < cols.size(); ++i) {
            const QRect celda(xs[i] + alto / 6, y, xs[i + 1] - xs[i] - alto / 3, alto);
            p.drawText(celda, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(modelo.headerData(cols[i], Qt::Horizontal).toString(), Qt::ElideRight,
                                                  celda.width()));
        }
        y += alto;
        p.drawLine(area.left(), y, area.right(), y);
        p.setFont(fuente);
    };
    cabecera();
    const int filas = modelo.rowCount();
    for (int r = 0; r < filas; ++r) {
        if (o.includeRow && !o.includeRow(r)) continue;
        if (y + alto > area.bottom()) {
            printer->newPage();
            ++paginas;
            y = area.top();
            cabecera();
        }
        for (int i = 0; i < cols.size(); ++i) {
            const QModelIndex idx = modelo.index(r, cols[i]);
            const QRect celda(xs[i] + alto / 6, y, xs[i + 1] - xs[i] - alto / 3, alto);
            const QVariant v = idx.data(Qt::DisplayRole);
            const bool numero = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::LongLong || office::ParseAmount(v.toString()).has_value();
            p.drawText(celda, (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(base::ToText(v).trimmed(), Qt::ElideRight, celda.width()));
        }
        y += alto;
    }
    p.end();
    return paginas;
}

} // namespace ui::ModExportarExcel
