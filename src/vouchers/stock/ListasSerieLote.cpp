// The lists of lots, serials, per-lot quantities and positions an article line keeps in one grid
// cell: items each followed by "|", the whole beginning with "|" ("|A|B|"). Every reader goes
// through one parser, which also takes a list written without its leading bar and repairs a
// missing closing bar, so no reader can fail on a list a person or an older program wrote short.
#include "vouchers/ClsCmnCptes.h"

#include "platform/inhouse/UtilidadesComunes.h"

namespace vouchers {

namespace {

const QChar kMarca(0xFF); // the lot/serial mark of outgoing lots

struct Lista {
    bool conBarras = false; // the text held at least one "|" once its leading bar was dropped
    QStringList items; // untrimmed, in order; empty items kept
};

// Trims the text, drops one leading "|", repairs a missing closing bar, and walks the items: each
// is the text before the next "|"; the walk ends when what follows is blank.
Lista leeLista(const QString& texto) {
    Lista l;
    QString t = texto.trimmed();
    if (t.startsWith(QLatin1Char('|'))) t.remove(0, 1);
    if (!t.contains(QLatin1Char('|'))) {
        if (!t.isEmpty()) l.items << t;
        return l;
    }
    l.conBarras = true;
    if (!t.endsWith(QLatin1Char('|'))) t += QLatin1Char('|');
    qsizetype desde = 0;
    while (desde < t.size()) {
        const qsizetype barra = t.indexOf(QLatin1Char('|'), desde);
        if (barra < 0) break;
        l.items << t.mid(desde, barra - desde);
        desde = barra + 1;
        if (t.mid(desde).trimmed().isEmpty()) break;
    }
    return l;
}

bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString ClsCmnCptes::StrSerieLote(const QString& Serie_Lote) {
    const Lista l = leeLista(Serie_Lote);
    if (!l.conBarras) return {};
    QStringList vistos;
    QString r;
    for (const QString& item : l.items) {
        const QString t = item.trimmed();
        if (t.isEmpty()) continue;
        bool visto = false;
        for (const QString& v : vistos) visto = visto || iguales(v, t);
        if (visto) continue;
        vistos << t;
        r += QLatin1Char(' ') + t;
    }
    return r;
}

void ClsCmnCptes::DescomponeSerieLote(const QString& Serie_Lote, QStringList& arreglo) {
    arreglo.clear();
    for (const QString& item : leeLista(Serie_Lote).items) arreglo << item.trimmed();
    arreglo << QString(); // the spare element: the upper bound is the number of items
}

void ClsCmnCptes::DescomponePosicionCantidadLote(const QString& Posicion_Lote, const QString& PIPELotes,
                                                 QStringList& ArrPosiciones, QStringList& ArrCantidades,
                                                 QStringList& ArrLote) {
    ArrPosiciones = {QString()};
    ArrCantidades = {QString()};
    const Lista l = leeLista(Posicion_Lote);
    if (l.conBarras) {
        ArrPosiciones.clear();
        ArrCantidades.clear();
        for (const QString& item : l.items) {
            const QString t = item.trimmed();
            // "P1*5": position and quantity split at the first "*"; an item without one is a
            // position with no quantity.
            const qsizetype estrella = t.indexOf(QLatin1Char('*'));
            ArrPosiciones << (estrella < 0 ? t : t.left(estrella));
            ArrCantidades << (estrella < 0 ? QString() : t.mid(estrella + 1));
        }
        ArrPosiciones << QString();
        ArrCantidades << QString();
    }
    DescomponeSerieLote(PIPELotes, ArrLote);
}

qint32 ClsCmnCptes::Cuenta_Series_Lotes(const QString& PipeSeries, const QString& PIPELotes, bool SinConsolidar) {
    QStringList series, lotes;
    DescomponeSerieLote(PipeSeries, series);
    DescomponeSerieLote(PIPELotes, lotes);
    if (!PipeSeries.isEmpty()) {
        lotes = QStringList();
        for (int i = 0; i < series.size(); ++i) lotes << QString();
    } else if (!PIPELotes.isEmpty()) {
        series = QStringList();
        for (int i = 0; i < lotes.size(); ++i) series << QString();
    }
    if (SinConsolidar) return qint32(series.size() - 1);
    QStringList contadas;
    for (int i = 0; i < series.size(); ++i) {
        const QString entrada = series[i].trimmed() + QLatin1Char('|') + lotes.value(i).trimmed();
        if (QString(entrada).remove(QLatin1Char('|')).trimmed().isEmpty()) continue;
        bool vista = false;
        for (const QString& c : contadas) vista = vista || iguales(c, entrada);
        if (!vista) contadas << entrada;
    }
    return qint32(contadas.size());
}

QString ClsCmnCptes::ExtraeSerieLoteConValor(QString& Serie, QString& Lote) {
    Lote.remove(kMarca);
    Serie.remove(kMarca);
    QStringList lotes, valores;
    DescomponeSerieLote(Lote, lotes);
    DescomponeSerieLote(Serie, valores);
    for (int i = 0; i < valores.size(); ++i) {
        if (inhouse::gUtil().ValorMoneda(valores[i].trimmed()) > 0)
            return i < lotes.size() ? lotes[i] : QString(); // a quantity with no lot beside it names none
    }
    return {};
}

QString ClsCmnCptes::ExtraeSerieLote(const QString& Serie_Lote, qint32 QuePosicion) {
    const Lista l = leeLista(Serie_Lote);
    if (QuePosicion < 1 || QuePosicion > l.items.size()) return {};
    return l.items[QuePosicion - 1];
}

qint32 ClsCmnCptes::Cantidad_Series_Lotes(const QString& Pipes) {
    if (Pipes.isEmpty()) return 0;
    QStringList a;
    DescomponeSerieLote(Pipes, a);
    return qint32(a.size() - 1);
}

QString ClsCmnCptes::InsertaCHR255(const QString& iPipe) {
    QString resto = iPipe.mid(1);
    resto.replace(QLatin1Char('|'), QString(kMarca) + QLatin1Char('|'));
    return QLatin1Char('|') + resto;
}

qint32 ClsCmnCptes::Busca_Lotes_Series(const QString& PipeSeriesLotes, const QString& QueSerieLote) {
    const Lista l = leeLista(PipeSeriesLotes);
    if (!l.conBarras) return 0;
    const QString buscado = QueSerieLote.trimmed();
    for (int i = 0; i < l.items.size(); ++i)
        if (iguales(l.items[i].trimmed(), buscado)) return i + 1;
    return qint32(l.items.size() + 1);
}

} // namespace vouchers
