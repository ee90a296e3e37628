// The AGENDA page's data side: the chooser, the agenda filter for each kind of agenda and the
// events it lets through, "Cambiar Agenda", the provider types and the tooltip mode.
#include "CalendarFixture.h"
#include "calendar/PaginaAgenda.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace calendartest;
using calendar::PaginaAgenda;

class PaginaAgendaTest : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        proveedor.reset();
        control.reset();
        calendario = std::make_unique<CalendarControl>();
        pagina = std::make_unique<PaginaAgenda>(calendario.get(), &cbo, &caption);
        sqlite("DELETE FROM MV_AGENDASCOMPARTIDAS"); // each test shares what it needs
        for (const char* a : {"ADMIN", "QUORVEL", "MGOMEZ", "LUCIA", "JPEREZ"})
            sqlite(
                "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES (?, '2025-04-01 10:00:00', "
                "'2025-04-01 11:00:00', ?)",
                {QString::fromLatin1(a), QString::fromLatin1(a)});
    }
    void TearDown() override {
        pagina.reset();
        calendario.reset();
        CalendarFixture::TearDown();
    }
    QStringList eventosVistos() {
        calendario->dataProvider()->invalidate();
        QStringList s;
        for (const EventPtr& e : calendario->dataProvider()->retrieveDayEvents(QDate(2025, 4, 1))) s << e->subject();
        s.sort();
        return s;
    }
    void comparte(const QString& duenio, const QString& con) {
        sqlite("INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES (?, ?)", {duenio, con});
    }

    QComboBox cbo;
    QLabel caption;
    std::unique_ptr<CalendarControl> calendario;
    std::unique_ptr<PaginaAgenda> pagina;
};

TEST_F(PaginaAgendaTest, EachChoiceShowsExactlyTheEventsOfItsAgendas) {
    comparte(QStringLiteral("MGOMEZ"), QStringLiteral("ADMIN"));
    comparte(QStringLiteral("LUCIA"), QStringLiteral("ADMIN"));
    comparte(QStringLiteral("ADMIN"), QStringLiteral("JPEREZ"));
    pagina->Inicia();
    ASSERT_EQ(cbo.count(), 5);
    EXPECT_EQ(cbo.currentIndex(), 1);
    EXPECT_EQ(calendar::gNombreAgenda(), QStringLiteral("ADMIN"));
    EXPECT_EQ(caption.text(), QStringLiteral("Agenda de ") + data::gBaseDatos().gUsuario);
    EXPECT_EQ(eventosVistos(), QStringList{"ADMIN"});

    struct Caso {
        int pos;
        const char* filtro;
        QStringList vistos;
        const char* caption;
    };
    const Caso casos[] = {
        {0, " and NOMBREAGENDA = 'QUORVEL' ", {"QUORVEL"}, "Agenda de Agenda Grupal"},
        {1, " and NOMBREAGENDA = 'ADMIN' ", {"ADMIN"}, nullptr},
        {2,
         " and (NOMBREAGENDA = 'MGOMEZ' OR NOMBREAGENDA = 'LUCIA' OR (NOMBREAGENDA = 'ADMIN' OR NOMBREAGENDA = 'QUORVEL' ) )",
         {"ADMIN", "LUCIA", "MGOMEZ", "QUORVEL"},
         "Agenda de Todos"},
        {3, " and NOMBREAGENDA = 'MGOMEZ' ", {"MGOMEZ"}, "Agenda de MGOMEZ"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pos);
        cbo.setCurrentIndex(c.pos);
        pagina->cboAgendas_Click();
        EXPECT_EQ(pagina->FiltrarAgenda(), QString::fromLatin1(c.filtro));
        pagina->Command1_Click();
        EXPECT_EQ(static_cast<calendar::providerSQLServer*>(pagina->Proveedor())->FiltroAgenda,
                  QString::fromLatin1(c.filtro));
        EXPECT_EQ(eventosVistos(), c.vistos);
        EXPECT_EQ(caption.text(),
                  c.caption ? QString::fromLatin1(c.caption) : QStringLiteral("Agenda de ") + data::gBaseDatos().gUsuario);
    }
    // Choosing another entry changes nothing until "Cambiar Agenda"; events saved meanwhile go to
    // the agenda just chosen.
    cbo.setCurrentIndex(0);
    pagina->cboAgendas_Click();
    EXPECT_EQ(eventosVistos(), QStringList{"MGOMEZ"});
    EXPECT_EQ(calendar::gNombreAgenda(), QStringLiteral("QUORVEL"));
}

TEST_F(PaginaAgendaTest, FilterTextsOfTheEdgeCases) {
    // "Todos" without sharing rows: the own agenda and the group's, two blanks before OR.
    pagina->CargarComboAgendas();
    cbo.setCurrentIndex(2);
    EXPECT_EQ(pagina->FiltrarAgenda(), QStringLiteral(" and (NOMBREAGENDA = 'ADMIN'  OR NOMBREAGENDA = 'QUORVEL') "));
    // "Agenda Personal" with a blank user name filters on the database login.
    data::sesion().gUsuarioSistema = QStringLiteral("  ");
    cbo.setCurrentIndex(1);
    EXPECT_EQ(pagina->FiltrarAgenda(),
              QStringLiteral(" and NOMBREAGENDA = ") + data::LiteralTexto(data::gBaseDatos().gUsuario) + u' ');
    // A shared user named "todos" counts as "Todos"; a name with an apostrophe stays one literal.
    data::sesion().gUsuarioSistema = QStringLiteral("O'BRIEN");
    comparte(QStringLiteral("todos"), QStringLiteral("O'BRIEN"));
    pagina->CargarComboAgendas();
    ASSERT_EQ(cbo.count(), 4);
    cbo.setCurrentIndex(3);
    EXPECT_EQ(pagina->FiltrarAgenda(),
              QStringLiteral(" and (NOMBREAGENDA = 'todos' OR (NOMBREAGENDA = 'O''BRIEN' OR NOMBREAGENDA = 'QUORVEL' ) )"));
    cbo.setCurrentIndex(1);
    EXPECT_EQ(pagina->FiltrarAgenda(), QStringLiteral(" and NOMBREAGENDA = 'O''BRIEN' "));
    pagina->Command1_Click();
    EXPECT_TRUE(eventosVistos().isEmpty());
}

TEST_F(PaginaAgendaTest, OnlyTypesFourAndFiveMakeAProviderOfTheProgram) {
    pagina->OpenProvider(calendar::ProveedorMemoria, QStringLiteral("Provider=XML;Data Source='events.xml';"));
    EXPECT_EQ(pagina->Proveedor(), nullptr);
    EXPECT_EQ(calendario->dataProvider()->customProvider(), nullptr);
    EXPECT_EQ(pagina->m_eActiveDataProvider, 1);
    EXPECT_TRUE(calendario->dataProvider()->isOpen());
    pagina->OpenProvider(calendar::ProveedorSQLServer, QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    ASSERT_NE(pagina->Proveedor(), nullptr);
    EXPECT_EQ(calendario->dataProvider()->customProvider(), pagina->Proveedor());
    EXPECT_EQ(calendario->dataProvider()->cacheMode(), 1);
    // A MySQL text that names no reachable server: the message, and a provider that answers nothing.
    pagina->OpenProvider(calendar::ProveedorMySQL, QStringLiteral("Provider=Custom;"));
    ASSERT_NE(pagina->Proveedor(), nullptr);
    EXPECT_FALSE(pagina->Proveedor()->Abierto());
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.startsWith(QStringLiteral("Cannot open SQL Server DB")));
    EXPECT_TRUE(eventosVistos().isEmpty());
}

TEST_F(PaginaAgendaTest, TooltipMode) {
    for (int mode : {0, 1, 2}) {
        pagina->setToolTips_Mode(mode);
        EXPECT_EQ(pagina->ToolTips_Mode(), mode);
        EXPECT_EQ(calendario->toolTipsEnabled(), mode < 2);
        EXPECT_EQ((calendario->askItemTextFlags() & ItemText::EventToolTip) != 0, mode == 1);
    }
}

TEST_F(PaginaAgendaTest, ANewEventGoesToTheAgendaOnTheScreenNeverToTodos) {
    comparte(QStringLiteral("MGOMEZ"), QStringLiteral("ADMIN"));
    pagina->Inicia(); // the personal agenda on the screen
    auto nuevo = [&](const QString& asunto) {
        EventPtr e = calendario->dataProvider()->createNewEvent();
        e->setSubject(asunto);
        e->setStartTime(dt(2025, 4, 2, 9, 0));
        e->setEndTime(dt(2025, 4, 2, 10, 0));
        EXPECT_TRUE(calendario->dataProvider()->addEvent(e));
        return valor("SELECT NombreAgenda FROM CalendarEvents WHERE Subject = ?", {asunto}).toString();
    };
    struct Caso {
        int elegida; // chosen in the list
        bool cambiar; // "Cambiar Agenda" pressed
        const char* agenda; // where a new event is filed
    };
    const Caso casos[] = {
        {2, false, "ADMIN"}, // "Todos" chosen, the personal agenda still shown
        {0, false, "ADMIN"}, // "Agenda Grupal" chosen, not shown
        {3, false, "ADMIN"}, // MGOMEZ's (read-only for ADMIN) chosen, not shown
        {0, true, "QUORVEL"},
        {3, false, "QUORVEL"}, // MGOMEZ's chosen while the group agenda shows
        {2, true, "QUORVEL"}, // "Todos" shown: the group agenda, as its filter names it
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(n);
        cbo.setCurrentIndex(c.elegida);
        pagina->cboAgendas_Click();
        if (c.cambiar) pagina->Command1_Click();
        EXPECT_EQ(nuevo(QStringLiteral("Nuevo %1").arg(n++)), QString::fromLatin1(c.agenda));
    }
    EXPECT_EQ(cuenta("CalendarEvents", "NombreAgenda = 'Todos'"), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
}
