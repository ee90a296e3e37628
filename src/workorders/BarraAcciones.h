#pragma once
// The maintenance toolbar of entry windows: eight buttons that announce an action word, eight
// state properties that the window sets to enable them, and the keys of the window turned into
// actions. Properties: 1 Cerrar; 2 Grabar, Borrar and Cancelar; 3 Nuevo; 4 Planilla and Reporte;
// 5 Consultar (set by each field as it takes the focus); 6 to 8 govern nothing on this bar.
// Keys: F2 Grabar, F3 Nuevo, F5 Consultar, F8 Borrar, Esc Cerrar (each only while its button is on).
#include <QHash>
#include <QToolBar>

class QAction;

class BarraAcciones : public QToolBar {
    Q_OBJECT
public:
    explicit BarraAcciones(QWidget* parent = nullptr);
    bool Estado(int propiedad) const;
    void setEstado(int propiedad, bool valor);
    // A key of the host window (Qt key code); answers whether it started an action.
    bool ProcesaTecla(int tecla);
    QAction* Accion(const QString& palabra) const { return m_acciones.value(palabra); }

signals:
    void AccionBarra(const QString& Accion);

private:
    void aplica();
    bool m_estados[9] = {false, true, true, true, true, true, true, true, true};
    QHash<QString, QAction*> m_acciones;
};
