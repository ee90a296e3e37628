/*
 * Creates one demo database per suite in a temporary folder and copies its files into each test's
 * own folder, so rows written by one test do not reach the next. SetUp fixes both clocks, points
 * the data directory at the copy, clears the process-wide state and logs in, and then builds the
 * window and the page over its widgets. TearDown destroys the page and window before it resets
 * that state and restores the earlier directory. The helpers work through the global database,
 * except otroPuesto, which opens a connection of its own.
 */
#include "DemoAgenda.h"
#include "support/AbreEmbebida.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "calendar/AgendaGlobal.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "tools/demodb/DemoGenerator.h"
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace calendartest {

QTemporaryDir* DemoAgendaFixture::s_demo = nullptr;

void DemoAgendaFixture::SetUpTestSuite() {
    s_demo = new QTemporaryDir;
    demodb::Options o;
    o.outDir = s_demo->path();
    o.name = QStringLiteral("DEMO");
    o.tasks = 120;
    o.seed = 7;
    o.today = hoy();
    demodb::Generate(o);
}

void DemoAgendaFixture::TearDownTestSuite() {
    delete s_demo;
    s_demo = nullptr;
}

void DemoAgendaFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    base::Clock::setServerNow(QDateTime(hoy(), QTime(9, 0)));
    base::Clock::setWorkstationNow(QDateTime(hoy(), QTime(9, 0)));
    m_anterior = base::dataDir();
    base::setDataDirForTests(datos.path());
    for (const QString& f : QDir(s_demo->path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(s_demo->filePath(f), datos.filePath(f)));
    // Cleared before the login, so that the session, databases and settings of an earlier test do
    // not carry over to this copy.
    data::resetSesion();
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    calendar::resetEstadoAgenda();
    ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), true));
    ventana = std::make_unique<QWidget>();
    ventana->resize(1000, 700);
    auto* l = new QVBoxLayout(ventana.get());
    caption = new QLabel(ventana.get());
    cbo = new QComboBox(ventana.get());
    calendario = new calendarcontrol::CalendarControl(ventana.get());
    l->addWidget(caption);
    l->addWidget(cbo);
    l->addWidget(calendario, 1);
    pagina = std::make_unique<calendar::PaginaAgenda>(calendario, cbo, caption);
    pagina->Ventana = ventana.get();
    pagina->Inicia();
    calendario->activeView().showDay(hoy());
}

void DemoAgendaFixture::TearDown() {
    // The page was given pointers to widgets that the window owns, so it must go before the
    // window.
    pagina.reset();
    ventana.reset();
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    data::resetSesion();
    calendar::resetEstadoAgenda();
    base::setDataDirForTests(m_anterior);
    ScriptedDialogsFixture::TearDown();
}

// Answers the first column of the first row, or an invalid QVariant when the query fails or finds
// no row; toInt() on that gives 0.
QVariant DemoAgendaFixture::valor(const QString& sql, const QVariantList& params) {
    ado::RecordsetPtr rs;
    QVariant v;
    if (data::gBaseDatos().AbrirRecordset(sql, params, rs) && !rs->Eof()) v = rs->Fields().Item(0).Value();
    data::gBaseDatos().CierraRecordset(rs);
    return v;
}

void DemoAgendaFixture::sqlite(const QString& sql, const QVariantList& params) {
    EXPECT_TRUE(data::gBaseDatos().EjecutaConsultaSQL(sql, params)) << sql.toStdString();
}

void DemoAgendaFixture::otroPuesto(const QString& sql, const QVariantList& params) {
    const data::DB_Dll& b = data::gBaseDatos();
    auto cn = std::make_shared<ado::Connection>();
    try {
        cn->Open(b.gConnString, b.gUsuario, b.gUserPassWord);
        cn->Execute(sql, params);
        cn->Close();
    } catch (const base::VbError& e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.Description().toStdString();
    }
}

QImage DemoAgendaFixture::captura(QWidget* w, const QString& nombre) {
    // Static, so the folder lasts until the program ends and serves every capture of the run.
    static QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("AGENDA_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = tmp.path();
    QDir().mkpath(dir);
    // The widget may not have been shown yet, so its style and layout are applied by hand before
    // it is drawn.
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    const QImage img = w->grab().toImage();
    img.save(QDir(dir).filePath(nombre + QStringLiteral(".png")));
    return img;
}

} // namespace calendartest
