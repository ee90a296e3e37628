#pragma once
// The validator of an amount box: the keyboard lets through only what can become an amount
// (digits, the decimal and thousands marks, a leading minus where the box admits negative
// amounts), so letters are refused as they are typed. What counts as a whole amount is what the
// program's amount reader takes (UtilidadesComunes::EsImporte); a text put into the box by a
// paste or a load is checked again on save by the box's owner.
#include <QValidator>

namespace ui {

class ValidadorImporte : public QValidator {
    Q_OBJECT
public:
    explicit ValidadorImporte(bool negativo, QObject* parent = nullptr);
    State validate(QString& texto, int& pos) const override;
    bool Negativo() const { return m_negativo; }

private:
    bool m_negativo;
};

} // namespace ui
