#include "data/ColumnasLista.h"
#include "data/Registro.h"
#include "base/Runtime.h"
#include "data/ConfigForm.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QWidget>
#include <cmath>

namespace ModGlobal {

namespace {

enum class Propiedad { Ancho, Posicion };

long leeColumna(QWidget* ventana, const QString& lista, const QString& titulo, long defecto, Propiedad propiedad) {
    long resultado = defecto;
    if (!ventana) return resultado;
    const auto& util = inhouse::gUtil();
    auto& db = data::gBaseDatos();
    const QString prop = propiedad == Propiedad::Ancho ? QStringLiteral("ColWidth") : QStringLiteral("ColPosition");
    auto largo50 = [&](const QString& t) { return base::RTrim(util.AlineaIzquierda(t, 50)); };

    for (QWidget* c : ControlesDe(ventana)) {
        if (c->objectName().compare(lista, Qt::CaseInsensitive) != 0) continue;
        try {
            std::shared_ptr<ado::Recordset> rs;
            const QString sql =
                QStringLiteral("SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = ? AND USUARIO = ? "
                               "AND TIPOOBJETO = ? AND NOMBRE=? AND DATAFIELD=? AND PROPIEDAD=? order by id");
            const QVariantList valores{largo50(NombreVentana(ventana)),
                                       largo50(data::sesion().gUsuarioSistema),
                                       largo50(TipoObjeto(c)),
                                       largo50(c->objectName()),
                                       largo50(titulo),
                                       prop};
            if (!db.AbrirRecordset(sql, valores, rs)) continue;
            if (rs->Eof() && rs->Bof()) {
                db.CierraRecordset(rs);
                continue;
            }
            const QString valor = util.ValorCampo(rs->Fields()(QStringLiteral("VALOR")).Value()).trimmed();
            db.CierraRecordset(rs);
            if (propiedad == Propiedad::Ancho) {
                resultado = long(base::RoundHalfEven(base::Val(valor), 0));
                const qint64 anchoLista = data::PixelesATwips(c->width());
                if (resultado > anchoLista) {
                    resultado = long(base::RoundHalfEven(double(anchoLista) / 3.0, 0));
                    if (resultado <= 0) resultado = 10;
                }
            } else if (base::IsNumeric(valor)) {
                resultado = base::CLng(valor);
            }
            return resultado;
        } catch (const std::exception& e) {
            qCWarning(data::lcData) << "ancho de columna no calculado:" << e.what();
            return resultado;
        }
    }
    return resultado;
}

} // namespace

long LeeAnchoColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long AnchoDefecto) {
    return leeColumna(Ventana, Lista, Titulo, AnchoDefecto, Propiedad::Ancho);
}

long LeePosicionColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long PosicionDefecto) {
    return leeColumna(Ventana, Lista, Titulo, PosicionDefecto, Propiedad::Posicion);
}

} // namespace ModGlobal
