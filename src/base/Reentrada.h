#pragma once
// A load that yields to the event loop (the statement runner does, so the window stays painted)
// can be asked for again while it runs: a second click, a key typed in the search box. The second
// request is ignored while the first one runs:
//
//   void Ventana::CargaLista() {
//       base::Reentrada guarda(m_cargando);
//       if (!guarda) return;     // a load is already running
//       ...
//   }
namespace base {

class Reentrada {
public:
    explicit Reentrada(bool& enCurso) : m_enCurso(enCurso), m_tomada(!enCurso) { m_enCurso = true; }
    ~Reentrada() {
        if (m_tomada) m_enCurso = false;
    }
    Reentrada(const Reentrada&) = delete;
    Reentrada& operator=(const Reentrada&) = delete;

    // True for the request that runs; false for one that came while another was running.
    explicit operator bool() const { return m_tomada; }

private:
    bool& m_enCurso;
    bool m_tomada;
};

} // namespace base
