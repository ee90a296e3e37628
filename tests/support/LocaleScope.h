#pragma once
// Runs part of a test's body under another C-library locale (as a desktop's LANG sets it when
// Qt starts) and restores the one there was at the end of the scope. Tests compare what the
// program stores, shows and writes under an Argentine desktop's locale, whose numbers carry a
// decimal comma, with the same under C.
//
//   testsupport::LocaleScope argentina(testsupport::kLocaleArgentina);
//   ASSERT_TRUE(argentina.ok()) << argentina.motivo();
//
// Only the C library's locale changes (setlocale is the process's, so such a test runs nothing
// on other threads meanwhile); Qt's default QLocale keeps the one it read at start.
#include <QString>
#include <clocale>
#include <string>

namespace testsupport {

inline constexpr const char* kLocaleArgentina = "es_AR.UTF-8";

class LocaleScope {
public:
    explicit LocaleScope(const char* nombre, int categoria = LC_ALL) : m_categoria(categoria) {
        const char* antes = std::setlocale(categoria, nullptr);
        m_antes = antes ? antes : "C";
        m_ok = std::setlocale(categoria, nombre) != nullptr;
        if (!m_ok)
            m_motivo = QStringLiteral("la configuración regional %1 no está generada en esta máquina "
                                      "(scripts/install-deps --pruebas la genera)")
                           .arg(QString::fromLatin1(nombre));
    }
    ~LocaleScope() { std::setlocale(m_categoria, m_antes.c_str()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    bool ok() const { return m_ok; }
    QString motivo() const { return m_motivo; }

private:
    int m_categoria;
    std::string m_antes;
    bool m_ok = false;
    QString m_motivo;
};

} // namespace testsupport
