#pragma once
// The up/down control: two stacked buttons that step a whole number by a fixed interval and tell
// the host after every step. A key going down while the control itself has the focus steps down,
// a key coming up steps up. The number is not bounded, except that a step never leaves the
// 32-bit range (it stops at the limit).
#include <QWidget>

class QToolButton;

namespace reports {

class QzArribaAbajo : public QWidget {
    Q_OBJECT
public:
    explicit QzArribaAbajo(QWidget* parent = nullptr);

    qint32 Valor() const { return m_valor; }
    void setValor(qint32 v) { m_valor = v; }
    qint32 ValorIntervalo() const { return m_intervalo; }
    void setValorIntervalo(qint32 v) { m_intervalo = v; }

    QToolButton* CmdArriba = nullptr;
    QToolButton* CmdAbajo = nullptr;

signals:
    void Change();

public slots:
    void CmdArriba_Click() { paso(+1); }
    void CmdAbajo_Click() { paso(-1); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void paso(int signo);
    qint32 m_valor = 0;
    qint32 m_intervalo = 1;
};

} // namespace reports
