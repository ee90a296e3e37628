/*
 * Lets the operator choose a span of dates by name or type its two ends, and holds the result as
 * texts for the host. A chosen period goes through CmbComboFH_Click, which asks RangoDePeriodo for
 * the range, stores it and copies it to the boxes. Typed text goes the other way: the event filter
 * sends Enter to confirma and loss of focus to alSalir, and these copy a box to the stored texts
 * only after checking it. Both raise m_avisando while a message is open, because the message
 * itself takes the focus from the box.
 */
#include "ui/FhOcx.h"
#include "base/Operacion.h"
#include "data/Configuracion.h"
#include "data/ModFechas.h"
#include "ui/Geometria.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "platform/inhouse/CamposFormulario.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

namespace {

// The order is the order of the list, and the first entry is the one chosen at construction. Each
// name must also be known to RangoDePeriodo, which ignores case: "Año pasado" here matches "Año
// Pasado" there.
const char* const kPeriodos[] = {"Fecha",      "Semana Actual", "Semana Proxima", "Semana Pasada", "Mes Actual",
                                 "Año Actual", "Mes Pasado",    "Año pasado",     "Todo"};

QString corta(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Qt counts Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
int diaSemana(const QDate& d) { return d.dayOfWeek() % 7 + 1; } // Sunday 1 .. Saturday 7

QString dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

// First and last day of the month of d: any day of February 2024 gives "01/02/2024" and
// "29/02/2024".
std::pair<QString, QString> mes(const QDate& d) {
    const QString m = dos(d.month()), a = QString::number(d.year());
    return {QStringLiteral("01/") + m + u'/' + a, dos(d.daysInMonth()) + u'/' + m + u'/' + a};
}

// A typed date as a date, day first; invalid when it is not one.
QDate leeFecha(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || !base::IsDate(t)) return QDate();
    // A text that passes IsDate but still fails to convert counts as no date, so callers need no
    // handler of their own.
    try {
        return base::CDate(t).date();
    } catch (const base::VbError&) {
        return QDate();
    }
}

void aviso(const QString& texto) {
    base::MsgBox(texto, base::vb::Critical | base::vb::OKOnly, QStringLiteral("Aviso al Operador"));
}

} // namespace

// Weeks run from Sunday to Saturday. For Wednesday 15/05/2024 the weekday number is 4 and the
// Sunday is 12/05, so the current week is 12/05 to 18/05, the past one 05/05 to 11/05 and the next
// one 19/05 to 25/05.
std::optional<std::pair<QString, QString>> RangoDePeriodo(const QString& periodo, const QDate& hoy) {
    const QString p = periodo.trimmed();
    auto es = [&](const char* nombre) { return p.compare(QString::fromUtf8(nombre), Qt::CaseInsensitive) == 0; };
    if (es("Mes Actual")) return mes(hoy);
    if (es("Año Actual"))
        return std::pair{QStringLiteral("01/01/%1").arg(hoy.year()), QStringLiteral("31/12/%1").arg(hoy.year())};
    if (es("Año Pasado"))
        return std::pair{QStringLiteral("01/01/%1").arg(hoy.year() - 1), QStringLiteral("31/12/%1").arg(hoy.year() - 1)};
    // addMonths stops at the last day of a shorter month: 31/03/2024 becomes 29/02/2024, so the
    // result is still the month before.
    if (es("Mes Pasado")) return mes(hoy.addMonths(-1));
    const QDate domingo = hoy.addDays(-(diaSemana(hoy) - 1));
    if (es("Semana Actual")) return std::pair{corta(domingo), corta(domingo.addDays(6))};
    if (es("Semana Pasada")) {
        // The last Saturday before today's week; on a Saturday it goes back 7 days, never 0.
        const QDate sabado = hoy.addDays(-diaSemana(hoy));
        return std::pair{corta(sabado.addDays(-6)), corta(sabado)};
    }
    if (es("Fecha")) return std::pair{corta(hoy), corta(hoy)};
    if (es("Semana Proxima")) return std::pair{corta(domingo.addDays(7)), corta(domingo.addDays(13))};
    if (es("Todo")) return std::pair{QStringLiteral("01/01/1980"), QStringLiteral("31/12/2220")};
    return std::nullopt;
}

FhOcx::FhOcx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FhOcx"));
    setProperty("Tag", QStringLiteral("FECHA"));
    setFixedSize(twipsAPixeles(QSize(4695, 345)) + QSize(0, 2));

    m_PicFondo = new QWidget(this);
    m_PicFondo->setObjectName(QStringLiteral("PicFondo"));
    m_PicFondo->setAutoFillBackground(true);
    // Far larger than the control, which clips it. It is created first, so the list and the boxes
    // lie above it.
    m_PicFondo->setGeometry(twipsAPixeles(QRect(0, 0, 11535, 4095)));

    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(8.25);

    m_CmbComboFH = new QComboBox(this);
    m_CmbComboFH->setObjectName(QStringLiteral("CmbComboFH"));
    m_CmbComboFH->setEditable(false);
    m_CmbComboFH->setFont(calibri);
    m_CmbComboFH->setGeometry(twipsAPixeles(QRect(0, 0, 1935, 345)));

    const int xs[2] = {1920, 3240};
    const char* campos[2] = {"FECHA_DESDE", "FECHA_HASTA"};
    for (int i = 0; i < 2; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtFechas"));
        t->setProperty("index", i);
        t->setProperty("Tag", QStringLiteral("FECHA"));
        t->setProperty("DataField", QString::fromLatin1(campos[i]));
        t->setMaxLength(10);
        t->setFont(calibri);
        t->setGeometry(twipsAPixeles(QRect(xs[i], 0, 1095, 330)).adjusted(0, 0, 0, 1));
        // From here on the control sees the keys and focus changes of the box before the box does.
        t->installEventFilter(this);
        m_txtFechas[size_t(i)] = t;
    }
    m_Label2 = new QLabel(QStringLiteral("Hasta"), this);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    m_Label2->setFont(calibri);
    m_Label2->adjustSize();
    m_Label2->move(twipsAPixeles(QPoint(3045, 70)));
    m_Label2->hide(); // the "to" box covers it, as designed; its place is kept for the layout
    m_txtFechas[1]->raise();
    // The range is its host's to keep (the task page stores it per user and loads it at start):
    // restored as window settings after that, the boxes would show dates the host does not read.
    for (QWidget* w :
         {static_cast<QWidget*>(m_CmbComboFH), static_cast<QWidget*>(m_txtFechas[0]), static_cast<QWidget*>(m_txtFechas[1])})
        w->setProperty("GuardaConfig", false);

    // Initialisation: the nine periods, "Fecha" chosen, then both boxes emptied.
    for (const char* p : kPeriodos) m_CmbComboFH->addItem(QString::fromUtf8(p));
    // The activated signal comes only from the operator's choice, not from setCurrentIndex; that
    // is why the code that sets the index, here and in setComboText, calls the slot itself.
    connect(m_CmbComboFH, &QComboBox::activated, this, &FhOcx::CmbComboFH_Click);
    m_CmbComboFH->setCurrentIndex(0);
    CmbComboFH_Click();
    m_txtFechas[0]->clear();
    m_txtFechas[1]->clear();
    // The stored texts are emptied along with the boxes, while PeriodoSeleccionado stays "Fecha":
    // until a period or a date is entered, FechaDesde and FechaHasta are invalid.
    Fh_Desde = m_txtFechas[0]->text();
    Fh_Hasta = m_txtFechas[1]->text();
}

void FhOcx::CmbComboFH_Click() {
    const QString nombre = m_CmbComboFH->currentText().trimmed();
    if (const auto r = RangoDePeriodo(nombre, ModGlobal::FechaServidor().date())) {
        Fh_Desde = r->first;
        Fh_Hasta = r->second;
    }
    MostrarFechas();
    PeriodoSeleccionado = nombre;
}

void FhOcx::setComboText(const QString& texto) {
    // The name is looked up before anything changes, so a failed call leaves the period and the
    // dates as they were.
    const int i = m_CmbComboFH->findText(texto.trimmed(), Qt::MatchFixedString); // without regard to case
    if (i < 0)
        throw base::VbError(383, QStringLiteral("El período \"%1\" no está en la lista").arg(texto),
                            QStringLiteral("FhOcx"));
    m_CmbComboFH->setCurrentIndex(i);
    CmbComboFH_Click();
}

void FhOcx::MostrarFechas() {
    m_txtFechas[0]->setText(Fh_Desde);
    m_txtFechas[1]->setText(Fh_Hasta);
}

QString FhOcx::fDiaSem(const QVariant& fecha) const {
    // Real date values are used directly; as text QVariant would give them year first, while
    // leeFecha reads day first.
    if (fecha.typeId() == QMetaType::QDate) return QString::number(diaSemana(fecha.toDate()));
    if (fecha.typeId() == QMetaType::QDateTime) return QString::number(diaSemana(fecha.toDateTime().date()));
    const QDate d = leeFecha(fecha.toString());
    return d.isValid() ? QString::number(diaSemana(d)) : QString();
}

qint16 FhOcx::fUltimoDiaDelMes(const QString& Mes, const QString& Anio) const {
    // A month such as 13 makes the date invalid and the answer 0; "2" and "2023" give 28.
    const QDate d(int(base::Val(Anio)), int(base::Val(Mes)), 1);
    return qint16(d.isValid() ? d.daysInMonth() : 0);
}

void FhOcx::CargarPeriodo(const QString& Periodo, const QString& FechaD, const QString& FechaH) {
    // The period goes first because it overwrites both boxes. Each date below stands alone: one
    // that is not valid leaves the period's own date in its box.
    if (!Periodo.isEmpty()) setComboText(Periodo);
    if (leeFecha(FechaD).isValid()) {
        m_txtFechas[0]->setText(FechaD);
        Fh_Desde = FechaD;
    }
    if (leeFecha(FechaH).isValid()) {
        m_txtFechas[1]->setText(FechaH);
        Fh_Hasta = FechaH;
    }
}

void FhOcx::DefineColorFondo(qint32& Color) {
    QColor c;
    // 0 cannot ask for black, since it stands for the default. A number with the top bit set is a
    // system colour, and whichever it is, it is drawn with the palette's button colour.
    if (Color == 0) {
        Color = qint32(0x8000000F);
        c = palette().color(QPalette::Button);
    } else if (quint32(Color) & 0x80000000u) {
        c = palette().color(QPalette::Button); // a system colour number
    } else {
        c = data::ColorWindows(Color);
    }
    QPalette p = m_PicFondo->palette();
    p.setColor(QPalette::Window, c);
    m_PicFondo->setPalette(p);
}

QDate FhOcx::FechaDesde() const { return leeFecha(Fh_Desde); }
QDate FhOcx::FechaHasta() const { return leeFecha(Fh_Hasta); }

// A refused Enter leaves the typed text in the box to be corrected; the old date comes back only
// through alSalir, when the focus leaves.
bool FhOcx::confirma(int i) {
    QLineEdit* t = m_txtFechas[size_t(i)];
    const QString texto = t->text().trimmed();
    m_avisando = true;
    // Lowers the flag on every way out, the early returns included; left up, it would stop alSalir
    // from checking again.
    const struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{m_avisando};
    if (texto.isEmpty()) {
        aviso(QStringLiteral("Debe ingresar una fecha!!!"));
        return false;
    }
    if (!leeFecha(texto).isValid()) {
        aviso(QStringLiteral("Debe ingresar un formato de fecha válido!!!"));
        return false;
    }
    if (i == 1) {
        const QDate desde = leeFecha(m_txtFechas[0]->text());
        // Equal dates pass, for a range of one day. If the "from" box holds no valid date there is
        // nothing to compare.
        if (desde.isValid() && desde > leeFecha(texto)) {
            aviso(QStringLiteral("La fecha hasta no puede ser menor a la fecha desde"));
            return false;
        }
    }
    Fh_Desde = m_txtFechas[0]->text();
    Fh_Hasta = m_txtFechas[1]->text();
    inhouse::gCampos().SiguienteCampo(13);
    return true;
}

void FhOcx::alSalir(int i) {
    if (m_avisando) return;
    QLineEdit* t = m_txtFechas[size_t(i)];
    QString& destino = i == 0 ? Fh_Desde : Fh_Hasta;
    const QString texto = t->text().trimmed();
    // Unchanged text is not checked, so the operator can pass through a box that is still empty
    // after construction without a message.
    if (texto == destino.trimmed()) return;
    if (leeFecha(texto).isValid()) {
        destino = t->text();
        return;
    }
    // Nothing unchecked reaches the host: the box goes back to the last valid date.
    m_avisando = true;
    aviso(texto.isEmpty() ? QStringLiteral("Debe ingresar una fecha!!!")
                          : QStringLiteral("Debe ingresar un formato de fecha válido!!!"));
    t->setText(destino);
    m_avisando = false;
}

bool FhOcx::eventFilter(QObject* o, QEvent* e) {
    const int i = o == m_txtFechas[0] ? 0 : o == m_txtFechas[1] ? 1 : -1;
    if (i < 0) return QWidget::eventFilter(o, e);
    QLineEdit* t = m_txtFechas[size_t(i)];
    switch (e->type()) {
    // Not selected at once: when a click gives the focus, the mouse press reaches the box after
    // this event and would undo the selection.
    case QEvent::FocusIn: base::Operacion::AlTerminar([t] { t->selectAll(); }, t); break;
    case QEvent::FocusOut: alSalir(i); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            confirma(i);
            // Enter is consumed here, accepted or not, so it does not go on to a default button of
            // the window.
            return true;
        }
        const QString s = k->text();
        // Only single printable characters are filtered. Arrows, Backspace and the paste shortcut
        // go on to the box, so pasted text is checked only by confirma or alSalir.
        if (s.size() == 1 && s.at(0).isPrint()) {
            int codigo = s.at(0).unicode();
            inhouse::gCampos().FiltraTecla(t, codigo);
            if (codigo == 0) return true; // dropped
            if (codigo != s.at(0).unicode()) {
                // The filter changed the character, so the new one is inserted, replacing any
                // selection, and the original key is consumed.
                t->insert(QString(QChar(codigo)));
                return true;
            }
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace ui
