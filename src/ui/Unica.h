#pragma once
// One object that the whole program shares (the progress sign, the menu holder, the serial-port
// window): created on first use and destroyed before the application object goes, as windows must
// be. Liberar() drops it earlier (tests); the next use creates a fresh one.
#include <QCoreApplication>

namespace ui {

template <class T>
class Unica {
public:
    static T& Obtener() {
        if (!puntero()) {
            static const bool registrada = (qAddPostRoutine(&Unica::Liberar), true);
            (void)registrada;
            puntero() = new T();
        }
        return *puntero();
    }
    static void Liberar() {
        T* p = puntero();
        puntero() = nullptr;
        delete p;
    }

private:
    static T*& puntero() {
        static T* p = nullptr;
        return p;
    }
};

} // namespace ui
