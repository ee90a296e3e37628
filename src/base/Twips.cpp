/*
 * Answers the screen resolution that twip conversions rest on, trying a fixed value first, then
 * the primary screen, then the usual 96.
 */
#include "base/Twips.h"
#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace base {

namespace {
std::atomic<double> g_fijado{0.0};
}

double PuntosPorPulgada() {
    const double fijado = g_fijado.load(std::memory_order_relaxed);
    if (fijado > 0) return fijado;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const double ppp = s->logicalDotsPerInchX();
        if (ppp > 0) return ppp;
    }
    return kPuntosPorPulgadaHabitual;
}

void FijaPuntosPorPulgada(double puntosPorPulgada) {
    // Zero or below is stored as 0, which PuntosPorPulgada reads as nothing fixed.
    g_fijado.store(puntosPorPulgada > 0 ? puntosPorPulgada : 0.0, std::memory_order_relaxed);
}

} // namespace base
