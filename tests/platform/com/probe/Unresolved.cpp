// A library that the loader refuses after every check of its file passed:
// it needs a function no library provides, and the loader's message names
// the library's path.

extern "C" void PlatTestFunctionNoLibraryProvides();

extern "C" __attribute__((visibility("default"))) void DllRegisterServer()
{
    PlatTestFunctionNoLibraryProvides();
}
