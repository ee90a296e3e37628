#include "lookups/ConsultaEtiqueta.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"

namespace ModGlobal {

namespace {
struct ListaEtiqueta {
    const char* etiqueta;
    const char* sentencia;
    const char* clave;
    bool recorta; // account codes and plates come back exactly as the list has them
};

// Customers and suppliers of the accounts (not the customers' view), and of the tasks only those
// enabled for the news ("N" in HABILITARPARA); the entry panel's own task field lists them all.
constexpr ListaEtiqueta kListas[] = {
    {"MATRICULA", "SELECT * FROM v_ma_mantenimientos", "Matricula", false},
    {"Cuentas", "SELECT * FROM MA_CUENTAS WHERE TIPOVISTA ='CL' OR TIPOVISTA = 'PR'", "CODIGO", false},
    {"Tareas", "SELECT * FROM V_TA_TAREAS WHERE CHARINDEX('N',HABILITARPARA) > 0", "IDTAREA", true},
    {"vt_clientes", "SELECT * FROM VT_CLIENTES", "codigo", true},
    {"v_ta_tecnicos", "SELECT * FROM v_ta_tecnicos", "idTecnico", true},
    {"v_ta_tareas", "SELECT * FROM v_ta_tareas", "IdTarea", true},
    {"v_ta_status", "select descripcion, codigoestado from  v_ta_status order by descripcion", "CodigoEstado", true},
};
} // namespace

std::optional<QString> ConsultaPorEtiqueta(const QString& tag) {
    const QString t = tag.trimmed();
    for (const ListaEtiqueta& l : kListas) {
        if (t.compare(QLatin1String(l.etiqueta), Qt::CaseInsensitive) != 0) continue;
        // The list reads through the data layer (row security, lost-connection recovery) even when
        // the start-up has not connected it yet.
        ConectaConsultaCodigos();
        auto& cc = inhouse::gConsultaCodigos();
        cc.CampoClave = QString::fromLatin1(l.clave);
        inhouse::ConsultaCodigos::Pedido pedido;
        pedido.Sentencia = QString::fromLatin1(l.sentencia);
        pedido.Consulta = t;
        if (!cc.MuestraConsulta(pedido)) return QString();
        const QString codigo = cc.CodigoSeleccionado();
        return l.recorta ? codigo.trimmed() : codigo;
    }
    return std::nullopt;
}

} // namespace ModGlobal
