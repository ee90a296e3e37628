// Statement execution and recordsets: the only way the program reads rows and runs statements.
#include "base/Dialogs.h"
#include "data/Registro.h"
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"
#include "data/LecturasVedadas.h"
#include "data/SqlTexto.h"
#include "platform/ado/Backend.h"

namespace data {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

bool tieneTrans(const QString& sql) { return sql.contains(QLatin1String("TRANS"), CI); }

// A failure the layer raised without leaving an entry in the error collection still has to reach
// the callers, who judge a statement only by that collection.
void registraSiFalta(ado::Connection& cn, const base::VbError& e) {
    if (cn.Errors().Count() > 0) return;
    ado::Error err;
    err.Number = e.Number();
    err.Description = e.Description();
    err.Source = e.Source();
    cn.Errors().Add(err);
}

} // namespace

void DB_Dll::CierraRecordset(const std::shared_ptr<ado::Recordset>& LrcsTemp) {
    if (!LrcsTemp) return;
    base::RunSteps({[&] {
                       if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
                   }},
                   [&](const base::VbError& e, int) -> base::OnError {
                       if (e.Number() == ado::errnum::OperationNotAllowed) {
                           try {
                               LrcsTemp->CancelUpdate();
                           } catch (const base::VbError& x) {
                               qCDebug(lcData) << "CancelUpdate al cerrar:" << x.Number() << x.Description();
                           }
                           try {
                               if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
                           } catch (const base::VbError& x) {
                               qCWarning(lcData) << "recordset no cerrado:" << x.Number() << x.Description();
                           }
                           return base::OnError::Leave;
                       }
                       return base::FromAnswer(TratamientoErrores(e, {}, QStringLiteral("CierraRecordset")));
                   });
}

bool DB_Dll::AbrirRecordset(QString& SentenciaSQL, std::shared_ptr<ado::Recordset>& Lrcs,
                            const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType, int LockType,
                            long Options, bool ConvOracle) {
    return abrir(SentenciaSQL, nullptr, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

bool DB_Dll::AbrirRecordset(QString& SentenciaSQL, const QVariantList& Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
                            const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType, int LockType) {
    return abrir(SentenciaSQL, &Parametros, Lrcs, Conexionactiva, CursorType, LockType, -1, true, false);
}

void DB_Dll::AbreRecordset(const QString& SentenciaSQL, const QVariantList& Parametros,
                           std::shared_ptr<ado::Recordset>& Lrcs, int CursorType, int LockType) {
    QString sql = SentenciaSQL;
    std::optional<base::VbError> fallo;
    abrir(sql, Parametros.isEmpty() ? nullptr : &Parametros, Lrcs, nullptr, CursorType, LockType, -1, true, true, &fallo);
    if (fallo) throw *fallo;
}

bool DB_Dll::abrir(QString& SentenciaSQL, const QVariantList* Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
                   const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType, int LockType, long Options,
                   bool ConvOracle, bool silencioso, std::optional<base::VbError>* fallo) {
    int contador = 2;
    int reabiertas = 0;
    if (!Lrcs) Lrcs = std::make_shared<ado::Recordset>();
    const std::shared_ptr<ado::Connection> conexion = Conexionactiva ? Conexionactiva : gCnn;

    // No window event is dispatched here: a key, a click or a timer run inside the read would start
    // another action inside the operation that reads. Painting during a wait is the busy wait's.
    const bool externo = m_textoExterno > 0;
    const std::vector<base::Step> pasos = {
        [&] { CierraRecordset(Lrcs); },
        [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL, externo); },
        [&] {
            const qsizetype p = gCnn->ConnectionString().indexOf(QLatin1String("ORACLE"), 0, CI);
            const QString texto = (p > 0 && ConvOracle) ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
            conexion->setAdministrator(gEsAdmin);
            // Outside text: the names it carries are judged on every engine (SQL Server has no other
            // line), and the embedded engine judges each column the statement reads.
            struct Guarda {
                ado::Connection* cn = nullptr;
                ~Guarda() {
                    if (cn) cn->setProtectedReads(nullptr);
                }
            } guarda;
            if (externo) {
                if (const QString motivo = vedadas::MotivoLecturaVedada(texto, gEsAdmin); !motivo.isEmpty()) {
                    ado::Error e;
                    e.Number = ado::errnum::StatementError;
                    e.NativeError = 229;
                    e.SQLState = QStringLiteral("42000");
                    e.Description = motivo;
                    e.Source = QStringLiteral("DB_Dll");
                    conexion->Errors().Clear();
                    conexion->Errors().Add(e);
                    throw base::VbError(e.Number, e.Description, e.Source);
                }
                static const auto deUsuario =
                    std::make_shared<const QHash<QString, QString>>(vedadas::Guarda(TablasProtegidas(), false));
                static const auto deAdministrador =
                    std::make_shared<const QHash<QString, QString>>(vedadas::Guarda(TablasProtegidas(), true));
                guarda.cn = conexion.get();
                conexion->setProtectedReads(gEsAdmin ? deAdministrador : deUsuario);
            }
            if (Parametros) Lrcs->Open(texto, *Parametros, conexion, CursorType, LockType);
            else Lrcs->Open(texto, conexion, CursorType, LockType, Options);
        },
    };

    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        // Inside a transaction a re-opened link would run the rest outside it: no reconnection.
        if ((e.Number() == ado::errnum::Unspecified || e.Number() == ado::errnum::ConnectionUnusable) &&
            gCnn->Errors().Count() > 0 && gCnn->TransactionLevel() == 0) {
            ReintentaConectar();
            if (gOpenFlag) {
                ++contador;
                // A caller that takes the error itself gets the statement run again on the new link.
                if (fallo && ++reabiertas < 3) return base::OnError::Retry;
            } else {
                if (reabreHastaConectar(contador)) return base::OnError::Retry;
                if (fallo) *fallo = e;
                return base::OnError::Leave;
            }
        }
        if (silencioso) {
            if (fallo) *fallo = e;
            return base::OnError::Leave;
        }
        return base::FromAnswer(TratamientoErrores(e, {}, QStringLiteral("AbrirRecordset")));
    });
    return Lrcs->State() == ado::adStateOpen;
}

// The marker and rewrite rule of the statement runner: scripts that both drop and create objects
// (and delete nothing) are rewritten for users who are not administrators; every other statement
// only loses its markers, so inserts, updates and deletes always work on the tables themselves.
static QString preparaSentencia(const DB_Dll& db, const QString& sql) {
    const bool creaYBorra = sql.contains(QLatin1String("CREATE"), CI) && sql.contains(QLatin1String("DROP"), CI);
    if (creaYBorra && !sql.contains(QLatin1String("DELETE"), CI) && !sqltexto::TieneMarcaAdmin(sql))
        return db.SS_TSinonimos(sql);
    return sqltexto::QuitaMarcasAdmin(sql);
}

bool DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, std::shared_ptr<ado::Recordset>* Lrcs) {
    return ejecuta(SentenciaSQL, nullptr, RecordsAffected, Lrcs, true);
}

bool DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, const QVariantList& Parametros, long& RecordsAffected,
                                std::shared_ptr<ado::Recordset>* Lrcs) {
    return ejecuta(SentenciaSQL, &Parametros, RecordsAffected, Lrcs, true);
}

bool DB_Dll::EjecutaLote(const QStringList& Sentencias, long& RecordsAffected) {
    QString texto;
    return ejecuta(texto, nullptr, RecordsAffected, nullptr, true, &Sentencias);
}

bool DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, std::shared_ptr<ado::Recordset>* Lrcs) {
    return ejecuta(SentenciaSQL, nullptr, RecordsAffected, Lrcs, false);
}

bool DB_Dll::ejecuta(QString& SentenciaSQL, const QVariantList* Parametros, long& RecordsAffected,
                     std::shared_ptr<ado::Recordset>* Lrcs, bool reconecta, const QStringList* Lote) {
    int contador = 0;
    bool fallo = false;
    QStringList lote;
    bool trans = !Lote && tieneTrans(SentenciaSQL);
    const std::vector<base::Step> pasos = {
        [&] {
            if (Lote) {
                // The markers come off statement by statement; the rewrite for scripts that create
                // and drop objects reads the batch as a whole, so such a batch goes as its text.
                // Each statement is read once for all the words that decide it (a statement without
                // a mark goes on as it is, not copied).
                bool crea = false, borra = false, elimina = false, marca = false;
                lote.clear();
                lote.reserve(Lote->size());
                for (const QString& s : *Lote) {
                    const sqltexto::PalabrasDeEnvio w = sqltexto::BuscaPalabrasDeEnvio(s);
                    crea = crea || w.create;
                    borra = borra || w.drop;
                    elimina = elimina || w.del;
                    trans = trans || w.trans;
                    const bool conMarca = w.admin && sqltexto::TieneMarcaAdmin(s);
                    marca = marca || conMarca;
                    lote << (conMarca ? sqltexto::QuitaMarcasAdmin(s) : s);
                }
                const bool oracle = gCnn->ConnectionString().contains(QLatin1String("ORACLE"), CI);
                if ((crea && borra && !elimina && !marca) || oracle) {
                    lote.clear();
                    SentenciaSQL = ado::Backend::joinBatch(*Lote);
                    Lote = nullptr;
                } else {
                    return;
                }
            }
            SentenciaSQL = preparaSentencia(*this, SentenciaSQL);
            trans = tieneTrans(SentenciaSQL);
        },
        [&] {
            gCnn->setAdministrator(gEsAdmin);
            if (Lote && gCnn->backend()) {
                gCnn->Errors().Clear();
                const ado::StatementResult r = gCnn->backend()->executeBatch(lote, gCnn->CommandTimeout(), gCnn->Errors());
                RecordsAffected = r.recordsAffected;
                return;
            }
            if (Lote) SentenciaSQL = ado::Backend::joinBatch(lote); // a closed link answers as for any text
            const bool oracle = gCnn->ConnectionString().contains(QLatin1String("ORACLE"), CI);
            if (Parametros) {
                // One statement with its values: nothing to cut into a script.
                auto rs = gCnn->Execute(oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL, *Parametros, &RecordsAffected);
                if (Lrcs) *Lrcs = rs;
                return;
            }
            if (oracle) {
                QString script = SentenciaSQL;
                EjecutarScriptOracle(script, RecordsAffected);
                return;
            }
            auto rs = gCnn->Execute(SentenciaSQL, &RecordsAffected, -1);
            if (Lrcs) *Lrcs = rs;
        },
        // A truncation (native 8152) is a failed statement: its entries stay for the caller.
    };

    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        fallo = true;
        registraSiFalta(*gCnn, e);
        const auto& errores = gCnn->Errors();
        if (!reconecta) {
            const bool silencioso = e.Number() == ado::errnum::Unspecified || e.Number() == ado::errnum::StatementError ||
                                    e.Number() == ado::errnum::MissingObject ||
                                    e.Number() == ado::errnum::IntegrityViolation ||
                                    (errores.Count() > 0 && errores.Item(0).NativeError == ado::native::Truncation);
            if (!silencioso && !trans)
                base::dialogs().MsgBox(OcultaClaves(e.Description()), base::vb::Critical,
                                       QStringLiteral("Aviso al operador!!!"));
            return base::OnError::Leave;
        }
        // No reconnection inside a transaction: the server has already undone it, and repeating
        // the statement on a new link would store it outside the transaction.
        if (errores.Count() == 0 || trans || gCnn->TransactionLevel() > 0 ||
            errores.Item(0).NativeError != ado::native::LinkLost)
            return base::OnError::Leave;
        // Re-opening clears the collection; a statement that is given up must still be seen as
        // failed by the caller.
        const QList<ado::Error> entradas = errores.all();
        auto abandona = [&] {
            if (gCnn->Errors().Count() == 0)
                for (const ado::Error& x : entradas) gCnn->Errors().Add(x);
            return base::OnError::Leave;
        };
        ReintentaConectar();
        if (gOpenFlag) {
            ++contador;
            if (contador < 3) {
                fallo = false;
                return base::OnError::Retry;
            }
            return abandona();
        }
        if (!reabreHastaConectar(contador)) return abandona();
        fallo = false;
        return base::OnError::Retry;
    });
    return !fallo && gCnn->Errors().Count() == 0;
}

} // namespace data
