#pragma once
// Short-lived information windows: a tooltip that closes itself 5 seconds after it loads, the
// progress window of a data synchronisation (closes itself 60 seconds after its last update) and
// the progress window of a backup (a turning clock while it runs).
#include <QDialog>
#include <QImage>
#include <QLabel>
#include "base/Reloj.h"
#include <QVector>

namespace extras {

class frmToolTip : public QWidget {
    Q_OBJECT
public:
    explicit frmToolTip(QWidget* parent = nullptr);
    ~frmToolTip() override;
    QLabel* lblTip = nullptr;
    base::Reloj Timer1;
};
// The program-wide tooltip window, created on first use; null again once it has closed.
frmToolTip* gToolTip(bool crear = true);

class FrmSplashDatos : public QDialog {
    Q_OBJECT
public:
    explicit FrmSplashDatos(QWidget* parent = nullptr);
    // A row of the progress (0 starts a new run): its caption, the window's title line (an empty
    // text keeps it) and the picture 1..8 of the row.
    void ActualizarInfo(int index, const QString& dato, const QString& Titulo, const QVariant& Estado);

    QLabel* LblTitulo = nullptr;
    QVector<QLabel*> LblDato;
    QVector<QLabel*> ImgDato;
    QVector<QImage> ImageList1;
    base::Reloj Timer1;
    // The picture each row shows (0: none yet).
    QVector<int> CuadroDato;
};

class FrmSplashBCK : public QDialog {
    Q_OBJECT
public:
    explicit FrmSplashBCK(QWidget* parent = nullptr);
    // A blank or empty text leaves its line unchanged; the clock starts (or keeps) turning.
    void ActualizarDatos(const QString& Titulo, const QString& Estado, const QString& Mensaje);
    void Timer1_Timer();

    QLabel* LblTitulo = nullptr;
    QLabel* LblEstado = nullptr;
    QLabel* LblMensaje = nullptr;
    QLabel* ImgReloj = nullptr;
    QVector<QImage> Iml1;
    base::Reloj Timer1;
    int PasoReloj = 0;
    int CuadroReloj = 0; // the frame shown (1..4; 0 the design picture)
};

} // namespace extras
