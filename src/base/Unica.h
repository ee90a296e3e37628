#pragma once
// The one way the program holds a process-wide object (the company database, the session, the
// utility object, the progress sign, the menu holder...): the module that owns it defines one
// accessor that answers Unica<T>::Obtener(), and tests drop it with Unica<T>::Liberar() (or the
// module's reset function) so the next use starts from a fresh one.
//
// The object is created on first use and destroyed before the application object goes, as
// windows must be. A second object of the same type takes a tag type of its own:
//   DB_Dll& gBaseEstadisticas() { return base::Unica<DB_Dll, struct Estadisticas>::Obtener(); }
#include <QCoreApplication>

namespace base {

template <class T, class Etiqueta = T>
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
    // Drops the object; the next Obtener creates a fresh one.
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

} // namespace base
