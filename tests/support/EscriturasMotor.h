#pragma once
// What each test made the program write, as the embedded engine reports it: every row inserted,
// updated or deleted on every connection the test program opens (the engine's pre-update hook, set
// on each connection as it opens; rows written by the company's procedures and by the schema's
// triggers too), with the program functions on the call stack that sent the statement.
//
// Every test program records; when it ends it leaves, beside itself, one account per test that ran:
// "escrituras/<Suite.Test>.txt", written whole or not at all. Its first line is the program's own
// modification time (an account of an older build is stale); each further line is one kind of
// write:
//
//     <I|U|D> TAB <table, upper case> TAB <trigger depth> TAB <frame>;<frame>;...
//
// the frames being the program's own (file under src/ "|" function, innermost first), the call
// chain seen from the statement outward. A write with no frame of src/ (the test's own rows, the
// schema's fixtures) is not the program's and is left out.
//
// The stacks are captured raw while the tests run (a few microseconds per row) and turned into
// names once, as the program ends, from its own debugging information.
namespace testsupport::escrituras {

// From main, before any connection opens.
void instala();
// From main, after GoogleTest parsed its arguments and before the tests run.
void escuchaPruebas();
// From main, after the tests ran.
void guarda();

} // namespace testsupport::escrituras
