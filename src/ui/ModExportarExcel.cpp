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
#include <QTextLayout>
#include <QFontMetricsF>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>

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

namespace {

// A cell's text as one line: the screen shows a list's cell on one line.
QString textoCelda(const QVariant& v) {
    QString t = base::ToText(v).trimmed();
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return t;
}

// The text broken into the lines that fit the width: at blanks where it can, anywhere in a word
// longer than the width. Nothing of the text is left out.
QStringList partir(const QString& t, const QFont& f, QPaintDevice* dispositivo, qreal ancho) {
    if (t.isEmpty() || QFontMetricsF(f, dispositivo).horizontalAdvance(t) <= ancho) return {t};
    QTextLayout l(t, f, dispositivo);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    l.setTextOption(op);
    QStringList lineas;
    l.beginLayout();
    for (QTextLine linea = l.createLine(); linea.isValid(); linea = l.createLine()) {
        linea.setLineWidth(ancho);
        QString parte = t.mid(linea.textStart(), linea.textLength());
        while (parte.endsWith(QLatin1Char(' '))) parte.chop(1);
        lineas << parte;
    }
    l.endLayout();
    return lineas.isEmpty() ? QStringList{t} : lineas;
}

} // namespace

int ImprimirTabla(QPrinter* printer, const QAbstractItemModel& modelo, const office::XlsxExportOptions& o) {
    QPainter p;
    if (!printer || !p.begin(printer)) return 0;
    QVector<int> cols = o.columns;
    if (cols.isEmpty())
        for (int c = 0; c < modelo.columnCount(); ++c) cols.append(c);
    const int n = int(cols.size());
    const QRect area = p.viewport();

    QVector<int> filas;
    for (int r = 0; r < modelo.rowCount(); ++r)
        if (!o.includeRow || o.includeRow(r)) filas.append(r);
    const auto cabeceraDe = [&](int i) { return textoCelda(modelo.headerData(cols[i], Qt::Horizontal)); };

    // What each column holds, measured at the list's 8 points: its caption (bold) and its widest cell.
    constexpr double kPuntos = 8, kPuntosMinimos = 6;
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(kPuntos);
    QFont baseNegrita = base;
    baseNegrita.setBold(true);
    QVector<double> natural(n, 0);
    {
        const QFontMetricsF fm(base, printer), fmn(baseNegrita, printer);
        for (int i = 0; i < n; ++i) natural[i] = fmn.horizontalAdvance(cabeceraDe(i));
        for (int r : filas)
            for (int i = 0; i < n; ++i)
                natural[i] = std::max(natural[i], fm.horizontalAdvance(textoCelda(modelo.index(r, cols[i]).data())));
    }
    // The list within the page's width: every column whole on one line when a smaller letter (down
    // to 6 points) gets it there; otherwise the widest columns share what the others leave and their
    // texts go on as many lines as they need. Nothing is cut.
    double total = 0;
    for (double w : natural) total += w;
    const double relleno = QFontMetricsF(base, printer).height() / 2; // a cell's blank, both sides
    const double disponible = std::max(1.0, double(area.width()) - relleno * n);
    double puntos = kPuntos;
    if (total * 1.02 > disponible) puntos = std::max(kPuntosMinimos, kPuntos * disponible / (total * 1.02));
    const double escala = puntos / kPuntos * 1.02;
    QVector<double> anchos(n);
    for (int i = 0; i < n; ++i) anchos[i] = std::max(natural[i] * escala, relleno);
    double suma = 0;
    for (double w : anchos) suma += w;
    if (suma > disponible) {
        // The widest columns are narrowed to one common width, the one that fills the page.
        QVector<double> orden = anchos;
        std::sort(orden.begin(), orden.end());
        double fijo = 0, tope = disponible / n;
        for (int k = 0; k < n; ++k) {
            const double resto = (disponible - fijo) / (n - k);
            if (orden[k] > resto) {
                tope = resto;
                break;
            }
            fijo += orden[k];
        }
        for (double& w : anchos) w = std::min(w, tope);
    } else if (suma > 0) {
        // Room to spare goes to every column in proportion.
        for (double& w : anchos) w *= disponible / suma;
    }

    QFont fuente = base;
    fuente.setPointSizeF(puntos);
    QFont negrita = fuente;
    negrita.setBold(true);
    QFont titulo = base;
    titulo.setPointSizeF(12);
    titulo.setBold(true);
    const double altoLinea = QFontMetricsF(fuente, printer).height();
    const int margen = int(relleno / 2);
    QVector<int> xs;
    double x = area.left();
    for (double w : anchos) {
        xs.append(int(x));
        x += w + relleno;
    }
    xs.append(int(std::min(x, double(area.right()))));

    int paginas = 1;
    int y = area.top();
    // One line of the table: each cell's text on the lines it needs, the line as tall as its tallest cell.
    const auto fila = [&](const QVector<QString>& textos, const QFont& f) {
        QVector<QStringList> partes(n);
        int lineas = 1;
        for (int i = 0; i < n; ++i) {
            partes[i] = partir(textos[i], f, printer, anchos[i]);
            lineas = std::max(lineas, int(partes[i].size()));
        }
        return std::make_pair(partes, lineas);
    };
    const auto dibuja = [&](const QVector<QStringList>& partes, const QVector<bool>& aDerecha, int lineas) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < partes[i].size(); ++k) {
                const QRect celda(xs[i] + margen, y + int(k * altoLinea) + margen / 2, int(std::ceil(anchos[i])) + 1,
                                  int(std::ceil(altoLinea)));
                p.drawText(celda, (aDerecha[i] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, partes[i][k]);
            }
        return int(std::ceil(lineas * altoLinea)) + margen;
    };
    const auto cabecera = [&] {
        if (paginas == 1) {
            p.setFont(titulo);
            const int altoTitulo = int(QFontMetricsF(titulo, printer).height() * 1.5);
            for (const QString& t : o.titles) {
                if (t.trimmed().isEmpty()) continue;
                p.drawText(QRect(area.left(), y, area.width(), altoTitulo), Qt::AlignLeft | Qt::AlignVCenter, t);
                y += altoTitulo;
            }
        }
        p.setFont(negrita);
        QVector<QString> textos(n);
        for (int i = 0; i < n; ++i) textos[i] = cabeceraDe(i);
        const QVector<bool> izquierda(n, false);
        const auto [partes, lineas] = fila(textos, negrita);
        const int alto = int(std::ceil(lineas * altoLinea)) + margen;
        p.fillRect(QRect(area.left(), y, area.width(), alto), QColor(0xD9, 0xE1, 0xF2));
        y += dibuja(partes, izquierda, lineas);
        p.drawLine(area.left(), y, area.right(), y);
        p.setFont(fuente);
    };
    cabecera();
    QVector<QString> textos(n);
    QVector<bool> aDerecha(n);
    for (int r : filas) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = modelo.index(r, cols[i]).data(Qt::DisplayRole);
            textos[i] = textoCelda(v);
            aDerecha[i] = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                          v.typeId() == QMetaType::LongLong || office::ParseAmount(v.toString()).has_value();
        }
        const auto [partes, lineas] = fila(textos, fuente);
        const int alto = int(std::ceil(lineas * altoLinea)) + margen;
        if (y + alto > area.bottom()) {
            printer->newPage();
            ++paginas;
            y = area.top();
            cabecera();
        }
        y += dibuja(partes, aDerecha, lineas);
    }
    p.end();
    return paginas;
}

} // namespace ui::ModExportarExcel
