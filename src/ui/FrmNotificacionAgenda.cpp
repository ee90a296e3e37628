/*
 * Shows a small notice window with one link that closes it and another that opens a work order.
 * The second link looks up the order's first task in the database and passes its ID on through the
 * AsignarDatos signal, leaving the loading to whoever is connected. The order is found by
 * nIdComprobante, nIdComplemento and nCliente, which must be set before that link is clicked.
 */
#include "ui/FrmNotificacionAgenda.h"
#include "ui/ModNotificacion.h"
#include "ui/Geometria.h"

#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QStyle>

namespace ui {

FrmNotificacionAgenda::FrmNotificacionAgenda(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FrmNotificacionAgenda"));
    setWindowTitle(QStringLiteral("Avisos"));
    // close() deletes the object, so it has to live on the heap, and plain pointers to it must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the keyboard focus where the operator is typing when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(twipsAPixeles(QSize(4185, 1845)));

    auto etiqueta = [this](const char* nombre, const QString& texto, const QRect& tw) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setGeometry(twipsAPixeles(tw));
        return l;
    };
    LblTitulo = etiqueta("LblTitulo", QStringLiteral("Titulo"), QRect(0, 360, 4095, 375));
    QFont titulo(QStringLiteral("Arial"));
    titulo.setPointSizeF(8.25);
    titulo.setBold(true);
    LblTitulo->setFont(titulo);
    LblSubtitulo = etiqueta("LblSubtitulo", QStringLiteral("SubTitulo"), QRect(0, 720, 4095, 375));
    LblDesc = etiqueta("LblDesc", QStringLiteral("Descripcion"), QRect(0, 960, 4095, 495));

    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setGeometry(twipsAPixeles(QRect(1920, 0, 240, 240)));
    m_Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));

    // The links: Arial italic underlined, sized to their text.
    auto enlace = [this](const char* nombre, const QString& texto, qreal puntos, const QPoint& tw) {
        auto* e = new Enlace(texto, this);
        e->setObjectName(QString::fromLatin1(nombre));
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(puntos);
        f.setItalic(true);
        f.setUnderline(true);
        e->setFont(f);
        // Has to follow setFont, since the size is measured with the font in force at that moment.
        e->adjustSize();
        e->move(twipsAPixeles(tw));
        return e;
    };
    m_lblCerrar = enlace("lblCerrar", QStringLiteral("cerrar"), 9, QPoint(3600, 0));
    connect(m_lblCerrar, &Enlace::Click, this, &FrmNotificacionAgenda::lblCerrar_Click);
    m_Lblver = enlace("Lblver", QStringLiteral("Ver Orden de Trabajo >>"), 8.25, QPoint(1320, 1560));
    connect(m_Lblver, &Enlace::Click, this, &FrmNotificacionAgenda::Lblver_Click);
}

void FrmNotificacionAgenda::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    DibujaBordeFino(*this); // shown as a notice it has no border of its own
}

void FrmNotificacionAgenda::lblCerrar_Click() {
    // Stopped first so that the timer cannot fire once the operator has closed the notice by hand;
    // the pointer may be null.
    if (TimerCerrarNoti) TimerCerrarNoti->stop();
    MostrarNotificacion(this, 1, 220, 5, 4275, 2205);
}

// Answers the ID of the first row, or an empty text when there is none. The inner join yields
// nothing for an order without tasks, so that case is empty too.
QString FrmNotificacionAgenda::PrimeraTareaDeLaOrden() const {
    data::DB_Dll& db = data::gBaseDatos();
    const QString sql =
        QStringLiteral("SELECT V_MV_CpteTareas.*,V_MV_CPTE.CUENTA,V_MV_CPTE.MATRICULA "
                       " FROM V_MV_CpteTareas INNER JOIN V_MV_CPTE ON "
                       " V_MV_CpteTareas.TC = V_MV_CPTE.TC AND V_MV_CpteTareas.IDCOMPROBANTE = V_MV_CPTE.IDCOMPROBANTE AND "
                       "V_MV_CpteTareas.IDCOMPLEMENTO = V_MV_CPTE.IDCOMPLEMENTO "
                       "  WHERE V_MV_Cpte.TC IN ('OT', '  OT') AND V_MV_Cpte.idcomprobante=? and V_MV_Cpte.idcomplemento=? and "
                       "V_MV_Cpte.cuenta=?");
    if (!db.Conectada())
        throw base::VbError(3704, QStringLiteral("No hay conexión con la base de datos"), QStringLiteral("Lblver_Click"));
    // The values fill the question marks by position, so the list must keep the query's order:
    // idcomprobante, idcomplemento, cuenta.
    const auto rs = db.AbreRecordset(sql, QVariantList{nIdComprobante, nIdComplemento, nCliente});
    QString id;
    if (!rs->Eof()) id = inhouse::gUtil().ValorCampo(rs->Fields().Item(QStringLiteral("ID")));
    db.CierraRecordset(rs);
    return id;
}

void FrmNotificacionAgenda::Lblver_Click() {
    QString id;
    try {
        // A missing connection arrives here as error 3704 and is reported like any other VbError.
        id = PrimeraTareaDeLaOrden();
    } catch (const base::VbError& e) {
        // The notice stays; the operator is told, and nothing is loaded.
        ModGlobal::AvisoError(e, {}, QStringLiteral("Lblver_Click"));
        return;
    }
    // Also emitted with an empty id when no task was found, so receivers must be ready for that.
    emit AsignarDatos(id, 0);
}

} // namespace ui
