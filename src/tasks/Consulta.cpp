// The look-up of the focused field (F5, "Consultar") and the quick-entry pick grids.
#include "data/LectorFilas.h"
#include "data/ModFechas.h"
#include "lookups/ConsultaEtiqueta.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "tasks/CargaTareas.h"
#include "tasks/Comun.h"
#include "vouchers/ClsCmnCptes.h"

#include <QApplication>

#include <algorithm>
#include <optional>

namespace tasks {

using namespace detalle;

namespace {

// The voucher class's look-up ("Consulta de Comprobantes"), one object for the program's life.
std::optional<std::pair<QString, QString>> consultaOrdenesPorDefecto(const QString& TC, const QString& Filtro) {
    static vouchers::ClsCmnCptes cptes;
    QString respuesta, complemento;
    cptes.ConsultaComprobante(TC, respuesta, Filtro, &complemento);
    if (respuesta.trimmed().isEmpty()) return std::nullopt;
    return std::make_pair(respuesta, complemento);
}

ConsultaOrdenes& consultaOrdenes() {
    static ConsultaOrdenes c = consultaOrdenesPorDefecto;
    return c;
}

std::function<void(PanelTareas&)>& siguienteCampo() {
    static std::function<void(PanelTareas&)> f;
    return f;
}

constexpr int kBlancos = 100;

void agrega(QVector<ItemRapido>& grilla, const QString& texto, const QColor& fondo = QColor(255, 255, 255)) {
    grilla.push_back({texto, fondo});
}

// The rows of a result read by position, each column found once by name; no rows when the
// statement gave no open result. A column the result lacks reads as Null (empty text), as these
// lists have always read a column they could not find.
std::optional<data::LectorFilas> filas(std::shared_ptr<ado::Recordset> rs) {
    if (!rs || rs->State() != ado::adStateOpen) return std::nullopt;
    return data::LectorFilas(std::move(rs));
}

// A cell's text as ValorCampo writes it (Null as empty). The grids hold thousands of them, so a
// plain ASCII text is kept as the row's own bytes until it is copied into its line.
class Celda {
public:
    Celda(const data::LectorFilas& l, long fila, int col) {
        const data::TextoCelda t = l.textoCrudo(fila, col);
        if (t.crudo && std::all_of(t.bytes.begin(), t.bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
            m_ascii = QLatin1StringView(t.bytes.data(), qsizetype(t.bytes.size()));
        } else {
            m_texto = t.crudo ? t.aQString() : u().ValorCampo(t.valor);
            m_esTexto = true;
        }
    }
    qsizetype size() const { return m_esTexto ? m_texto.size() : m_ascii.size(); }
    bool isEmpty() const { return size() == 0; }
    void anexaA(QString& s) const {
        if (m_esTexto) s += m_texto;
        else s += m_ascii;
    }

private:
    QLatin1StringView m_ascii;
    QString m_texto;
    bool m_esTexto = false;
};

// A grid's line: the name, the blanks that push the code out of sight, and the code the pick reads
// from the end.
QString linea(const Celda& nombre, const Celda& codigo) {
    QString s;
    s.reserve(nombre.size() + kBlancos + codigo.size());
    nombre.anexaA(s);
    s.resize(s.size() + kBlancos, QLatin1Char(' '));
    codigo.anexaA(s);
    return s;
}

} // namespace

void setConsultaOrdenes(ConsultaOrdenes c) { consultaOrdenes() = c ? std::move(c) : consultaOrdenesPorDefecto; }
void setSiguienteCampo(std::function<void(PanelTareas&)> f) { siguienteCampo() = std::move(f); }

void ConsultarCampo(PanelTareas& p) {
    if (p.CampoActivo.isEmpty()) {
        p.ConsultarHabilitado = false;
        p.avisaEstado();
        return;
    }
    const Matriz m = p.MatrizActiva;
    Campo* c = p.campo(p.CampoActivo, m);
    // A box that offers no look-up (closed to typing, like the account of a real order) takes no pick.
    if (!c || !p.ConsultarHabilitado) return;
    const QString tag = c->Tag.trimmed();
    if (tag.isEmpty()) return;
    const QString df = c->DataField;
    auto es = [&](const char* t) { return tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
    // Closed without a choice: the field keeps what it held and is not checked again.
    bool cerrada = false;
    auto escribe = [&](const QString& v) {
        if (v.trimmed().isEmpty()) cerrada = true;
        else p.setTexto(df, v, m);
    };
    if (es("FECHA")) {
        QString fecha = c->Texto;
        if (u().PideFecha(fecha) && base::IsDate(fecha))
            escribe(base::CDate(fecha).date().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (const std::optional<QString> elegido = ModGlobal::ConsultaPorEtiqueta(tag)) {
        escribe(*elegido);
    } else if (es("Comprobantes")) {
        const auto r = consultaOrdenes()(QStringLiteral("OT"), QStringLiteral(" (FINALIZADA = 0)"));
        cerrada = !r;
        if (r) {
            const QString nro = r->first;
            p.setTexto(QStringLiteral("SUCURSAL"), nro.mid(0, 4));
            p.setTexto(QStringLiteral("NUMERO"), nro.mid(4, 8));
            p.setTexto(QStringLiteral("LETRA"), nro.mid(12, 1));
            p.setTexto(QStringLiteral("idcomplemento"), r->second);
        }
    }
    if (cerrada) return;
    // Then the field is checked as Enter checks it, and the focus moves on when it was accepted.
    Campo_Valida(p, df, m);
    if (!p.HayError && siguienteCampo()) siguienteCampo()(p);
}

// ---- quick-entry grids ----

void CargaRapida(PanelTareas& p) {
    const QDate inicio = ModGlobal::FechaServidor().date().addMonths(-2);
    const QVariant desde = QDateTime(inicio, QTime(0, 0));

    QVector<ItemRapido>& clientes = p.LstCli[4];
    clientes.clear();
    if (auto l = filas(lee(QStringLiteral("select * from ( select cuenta,nombre, count(cuenta) as cantidad from v_mv_cpte "
                                          "where tc IN ('OT', '  OT') and fecha >= ? group by cuenta,nombre ) a order by cantidad desc"),
                           {desde}))) {
        const int cNombre = l->col("nombre"), cCuenta = l->col("cuenta");
        for (long f = 0; f < l->filas(); ++f) agrega(clientes, linea(Celda(*l, f, cNombre), Celda(*l, f, cCuenta)));
    }
    if (auto l = filas(lee(QStringLiteral("select * from vt_clientes order by razon_social")))) {
        const int cNombre = l->col("razon_social"), cCodigo = l->col("Codigo");
        clientes.reserve(clientes.size() + l->filas() + 1);
        for (long f = 0; f < l->filas(); ++f) {
            const Celda nombre(*l, f, cNombre);
            if (!nombre.isEmpty()) agrega(clientes, linea(nombre, Celda(*l, f, cCodigo)));
        }
    }
    p.FilaActual[4] = int(clientes.size()) - 1;
    agrega(clientes, QString());

    QVector<ItemRapido>& tareas = p.LstCli[1];
    tareas.clear();
    if (auto l = filas(lee(
            QStringLiteral(
                "select * from ( SELECT V_MV_CpteTareas.IDTAREA, V_TA_Tareas.Descripcion, COUNT(V_MV_CpteTareas.IDTAREA) AS cantidad "
                "FROM V_MV_Cpte INNER JOIN V_MV_CpteTareas ON V_MV_Cpte.TC = V_MV_CpteTareas.TC AND "
                "V_MV_Cpte.IDCOMPROBANTE = V_MV_CpteTareas.IDCOMPROBANTE AND V_MV_Cpte.IDCOMPLEMENTO = V_MV_CpteTareas.IDCOMPLEMENTO "
                "INNER JOIN V_TA_Tareas ON V_MV_CpteTareas.IDTAREA = V_TA_Tareas.IdTarea WHERE (V_MV_Cpte.FECHA >= ?) "
                "GROUP BY V_MV_CpteTareas.IDTAREA, V_TA_Tareas.Descripcion ) a order by cantidad desc"),
            {desde}))) {
        const int cDescripcion = l->col("Descripcion"), cId = l->col("IDTAREA");
        for (long f = 0; f < l->filas() && f <= 10; ++f)
            agrega(tareas, linea(Celda(*l, f, cDescripcion), Celda(*l, f, cId)));
    }
    if (auto l = filas(lee(QStringLiteral("Select * from v_ta_tareas  order by descripcion")))) {
        const int cDescripcion = l->col("Descripcion"), cId = l->col("IDTAREA");
        tareas.reserve(tareas.size() + l->filas() + 1);
        for (long f = 0; f < l->filas(); ++f) agrega(tareas, linea(Celda(*l, f, cDescripcion), Celda(*l, f, cId)));
    }
    p.FilaActual[1] = int(tareas.size()) - 1;
    agrega(tareas, QString());

    p.LstCli[2].clear();
    for (int h = 0; h <= 24; ++h) agrega(p.LstCli[2], QString::number(h));
    p.FilaActual[2] = 24;
    agrega(p.LstCli[2], QString());
    p.LstCli[3].clear();
    for (int m = 0; m <= 50; m += 10) agrega(p.LstCli[3], QString::number(m));
    p.FilaActual[3] = 5;
    agrega(p.LstCli[3], QString());

    p.MsgCli.clear();
    if (auto l = filas(lee(QStringLiteral("SELECT * FROM V_TA_STATUS ORDER BY DESCRIPCION")))) {
        const int cDescripcion = l->col("Descripcion"), cCodigo = l->col("CODIGOESTADO"), cColor = l->col("Color");
        for (long f = 0; f < l->filas(); ++f)
            agrega(p.MsgCli,
                   u().ValorCampo(l->v(f, cDescripcion)).trimmed() + QStringLiteral(" -     ") +
                       u().CodigoFijo(l->v(f, cCodigo)),
                   colorBgr(l->v(f, cColor)));
    }
    ++p.CargasRapidas;
    p.avisaEstado();
}

void LstCli_Click(PanelTareas& p, int indice, int fila) {
    if (indice < 1 || indice > 4) return;
    const QVector<ItemRapido>& g = p.LstCli[indice];
    if (fila < 0 || fila >= g.size()) return;
    p.FilaActual[indice] = fila;
    try {
        // A pick never writes a field the panel has disabled (the account of a real order).
        if (indice == 4 && !p.campo(QStringLiteral("CUENTA"))->Habilitado) {
            p.avisaEstado();
            return;
        }
        p.entradaRapida();
        if (p.texto(QStringLiteral("IdTecnico")).trimmed().isEmpty())
            p.setTexto(QStringLiteral("IdTecnico"), p.tecnicoUsuario());
        const QString celda = g.at(fila).Texto;
        if (indice == 4) {
            p.setTexto(QStringLiteral("CUENTA"), celda.right(15).trimmed());
            Campo_Valida(p, QStringLiteral("CUENTA"));
        } else if (indice == 1) {
            p.setTexto(QStringLiteral("IdTarea"), celda.right(4).trimmed());
            Campo_Valida(p, QStringLiteral("IdTarea"));
        } else {
            auto actual = [&](int i) {
                const int f = p.FilaActual[i];
                return f >= 0 && f < p.LstCli[i].size() ? p.LstCli[i].at(f).Texto.trimmed() : QString();
            };
            // The hour and the minutes picked, written as the box writes every time ("03:00", never
            // "3:0", which reads as 3:00 or 3:30 alike). An empty row counts as none.
            const QString h = actual(2), m = actual(3);
            const auto numero = [](const QString& t) { return t.isEmpty() || base::IsNumeric(t); };
            p.setTexto(QStringLiteral("TiempoEstimado"),
                       numero(h) && numero(m) ? ModGlobal::FmtHoras(base::Val(h) * 60 + base::Val(m), nullptr, nullptr, true)
                                              : h + QLatin1Char(':') + m);
        }
    } catch (const base::VbError& e) {
        u().AvisoErrorComun(e, QVariant(), QStringLiteral("LstCli_Click"));
    }
    p.avisaEstado();
}

void MsgCli_Click(PanelTareas& p, int fila) {
    if (fila < 0 || fila >= p.MsgCli.size()) return;
    try {
        p.setTexto(QStringLiteral("CodigoEstado"), p.MsgCli.at(fila).Texto.right(4).trimmed());
        Campo_Valida(p, QStringLiteral("CodigoEstado"));
    } catch (...) {
    }
}

int LstCli_KeyDown(PanelTareas& p, int indice, int codigoTecla) {
    if (indice < 1 || indice > 4 || codigoTecla <= 0 || codigoTecla > 0xFFFF) return -1;
    const QVector<ItemRapido>& g = p.LstCli[indice];
    const QChar buscado(codigoTecla);
    auto coincide = [&](int f) {
        return f != p.UltimaFilaBuscada && !g.at(f).Texto.isEmpty() &&
               QString(g.at(f).Texto.at(0)).compare(QString(buscado), Qt::CaseInsensitive) == 0;
    };
    int hallada = -1;
    for (int f = p.UltimaFilaBuscada < 0 ? 1 : p.UltimaFilaBuscada + 1; f < g.size() && hallada < 0; ++f)
        if (coincide(f)) hallada = f;
    for (int f = 1; f < g.size() && hallada < 0; ++f)
        if (coincide(f)) hallada = f;
    if (hallada < 0) return -1;
    p.FilaActual[indice] = hallada;
    p.UltimaFilaBuscada = hallada;
    p.avisaEstado();
    return hallada;
}

void QzArribaAbajo_Change(PanelTareas& p, int valor) {
    if (valor < 0) valor = 0;
    p.QzArribaAbajoValor = valor;
    p.setTexto(QStringLiteral("TiempoEstimado"), ModGlobal::FmtHoras(valor, nullptr, nullptr, true));
}

} // namespace tasks
