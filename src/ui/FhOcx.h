#pragma once
// The date-range control: a list of named periods ("Semana Actual", "Mes Pasado", "Todo", ...) and
// two date boxes, "from" and "to". Choosing a period fills both boxes; the operator may then type
// other dates. The host reads Fh_Desde and Fh_Hasta (texts "dd/mm/yyyy") and PeriodoSeleccionado
// when it loads its data; FechaDesde() and FechaHasta() give the same as dates.
//
//   FhOcx1->DefineColorFondo(color);
//   FhOcx1->CargarPeriodo("Semana Actual", "", "");
//   ... FhOcx1->Fh_Desde + " 00:00:00" ...
//
// "Today" is the database server's date. A typed date reaches Fh_Desde / Fh_Hasta only once it is a
// valid date: confirmed with Enter (with the order check in the "to" box) or on leaving the box;
// an empty or impossible date is reported and the box goes back to the last valid date.
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

namespace ui {

// The range of a named period on the given day ("today"): from and to as "dd/mm/yyyy" texts; none
// for a name that is not a period. Names are compared without regard to case and blanks around.
std::optional<std::pair<QString, QString>> RangoDePeriodo(const QString& periodo, const QDate& hoy);

class FhOcx : public QWidget {
    Q_OBJECT
public:
    explicit FhOcx(QWidget* parent = nullptr);

    // The controls, for the program and its tests.
    QLineEdit* txtFechas(int i) const { return m_txtFechas[size_t(i)]; }
    QWidget* PicFondo() const { return m_PicFondo; }
    QComboBox* CmbComboFH() const { return m_CmbComboFH; }
    QLabel* Label2() const { return m_Label2; }

    QString Fh_Desde;
    QString Fh_Hasta;
    QString PeriodoSeleccionado;

    // Chooses the period of that name, as the operator would. Raises VbError 383 for a name the
    // list does not hold.
    void setComboText(const QString& texto);
    // Shows Fh_Desde in the "from" box and Fh_Hasta in the "to" box.
    void MostrarFechas();
    // The weekday of a date (Sunday 1 .. Saturday 7) as text; "" when the value is not a date.
    QString fDiaSem(const QVariant& fecha) const;
    // The last day of the month (texts holding the numbers).
    qint16 fUltimoDiaDelMes(const QString& Mes, const QString& Anio) const;
    // Loads a period (when given) and then the explicit dates that are valid dates; explicit dates
    // override the period's while PeriodoSeleccionado keeps its name. Raises like setComboText.
    void CargarPeriodo(const QString& Periodo, const QString& FechaD, const QString& FechaH);
    // Sets the background colour (a classic BGR colour number); 0 stands for the button-face
    // colour, whose number &H8000000F is written back.
    void DefineColorFondo(qint32& Color);

    // The range as dates (invalid when the text is empty).
    QDate FechaDesde() const;
    QDate FechaHasta() const;

public slots:
    void CmbComboFH_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::array<QLineEdit*, 2> m_txtFechas{};
    QWidget* m_PicFondo = nullptr;
    QComboBox* m_CmbComboFH = nullptr;
    QLabel* m_Label2 = nullptr;
    bool confirma(int indice); // Enter in a box
    void alSalir(int indice); // focus leaves a box
    bool m_avisando = false; // a message is being shown: leaving the box again is not checked
};

} // namespace ui
