#pragma once
// The received-messages viewer: the memos of MV_AGENDAMEMO that the caller's statement lists, as
// generated pages in a text browser (which runs no scripts). "Ver" shows one memo whole, "Tildar"
// marks it read. Every field is written into the pages as text (HTML-escaped); the pages live in
// the program's private temporary folder.
#include <QDialog>
#include <QSet>
#include <QUrl>

class QTextBrowser;

namespace extras {

class FrmDetalleMemo : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetalleMemo(QWidget* parent = nullptr);

    // The list statement: its rows carry ID, De and Asunto. Written by code, never by the operator.
    QString SqlMemos() const { return m_sqlMemos; }
    void setSqlMemos(const QString& sql) { m_sqlMemos = sql; }

    QString RutaTemporal;
    QString ArchivoMemos;

    void Form_Load();
    void Mostrar();
    void Generar();
    void GenerarEstilo();
    // Writes the page of one memo; an id that is not one of the listed memos writes nothing.
    void GenerarDetalle(const QString& id);
    void Navegar(const QString& ruta);
    // The "Ver" and "Tildar" links (addresses as the browser reports them).
    void wbExplorer_BeforeNavigate2(const QUrl& direccion);

    QTextBrowser* wbExplorer = nullptr;
    // The memos the list shows, by ID.
    const QSet<qint64>& Listados() const { return m_listados; }

private:
    static qint64 idDeDireccion(const QString& nombre);
    QString cabecera(const QString& fondo) const;
    QString m_sqlMemos;
    QSet<qint64> m_listados;
};

} // namespace extras
