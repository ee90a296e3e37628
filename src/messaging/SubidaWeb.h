#pragma once
// Upload of a document to the document portal and the public link it gets there.
#include <QString>

namespace mensajeria {

struct ResultadoSubida {
    bool ok = false;
    QString link; // the public link of the uploaded document (empty when not ok)
    QString mensaje; // for the operator when not ok
};

// Uploads archivoOriginal under a unique name built from NombreArchivo and Ext (the caller's
// variables are adjusted as the upload uses them: an empty name becomes "DOCUMENTO_TMP", the dots
// leave Ext, a contract keeps its name). A failed upload gives no link.
ResultadoSubida uploadAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& Ext, bool& MantenerNombre,
                                 bool EsContrato, bool EsPresupuesto);

} // namespace mensajeria
