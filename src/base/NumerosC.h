#pragma once
// The C library's numbers. Qt sets the C library's locale from the desktop when the application
// object is made; an Argentine desktop's one writes and reads numbers with a decimal comma. The
// program's own conversions never go through it (base/Runtime.h reads and writes numbers
// locale-free), but libraries that write numbers with the C library (the workbook writer, the ODBC
// driver, the calendar library) do.

namespace base {

// Numbers back to C for the whole process: called once by the program's start, right after the
// application object is made.
void NumerosDeBibliotecasEnC();

// For the length of a scope, the calling thread's C-library numbers are C whatever the process's
// locale is now (a desktop plug-in may have set it back to the desktop's after the start): put
// around the calls into a library whose written numbers must not depend on it.
class NumerosEnC {
public:
    NumerosEnC();
    ~NumerosEnC();
    NumerosEnC(const NumerosEnC&) = delete;
    NumerosEnC& operator=(const NumerosEnC&) = delete;

private:
    void* m_antes = nullptr;
    void* m_propio = nullptr;
};

} // namespace base
