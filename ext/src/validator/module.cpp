// Module entry of tarnwick._tarnwick (being built).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

static PyModuleDef_Slot slots[] = {{0, nullptr}};
static PyModuleDef def = {PyModuleDef_HEAD_INIT, "_tarnwick", nullptr, 0, nullptr, slots};
PyMODINIT_FUNC PyInit__tarnwick() { return PyModuleDef_Init(&def); }
