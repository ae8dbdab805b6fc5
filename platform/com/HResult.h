/*
 * Defines the status type, its success and failure tests, and one table of named statuses. The
 * table expands twice: once into the constants in this header and once into the text lookup in
 * HResultText. A status is a 32-bit signed value, so any code with its top bit set is negative and
 * counts as a failure.
 */
#pragma once
// Status codes of COM calls: negative values are failures.

#include <QString>
#include <cstdint>

namespace plat {

using HRESULT = std::int32_t;

// Non-negative codes succeed, so S_FALSE (1) is a success, just as S_OK (0) is.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Reinterprets the bits as signed, so 0x80004005 becomes a negative value and FAILED reports it as
// a failure.
constexpr HRESULT MakeHResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
// A run-time error number of the forms runtime as a status (facility 10).
constexpr HRESULT HResultFromRuntimeError(int number)
{
    // Only the low 16 bits of the number are kept, so 13 gives 0x800A000D and 70000 wraps to 4464
    // (0x800A1170).
    return MakeHResult(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}

// Every status the platform names, each with the words a message gives it:
// the one table that the constants below and HResultText are made from.
#define PLAT_HRESULTS(X)                                                                      \
    X(S_OK, 0x00000000, "success")                                                            \
    X(S_FALSE, 0x00000001, "success (false)")                                                 \
    X(E_NOTIMPL, 0x80004001, "not implemented")                                               \
    X(E_NOINTERFACE, 0x80004002, "no such interface supported")                               \
    X(E_POINTER, 0x80004003, "invalid pointer")                                               \
    X(E_ABORT, 0x80004004, "operation aborted")                                               \
    X(E_FAIL, 0x80004005, "unspecified failure")                                              \
    X(E_UNEXPECTED, 0x8000FFFF, "catastrophic failure")                                       \
    X(E_ACCESSDENIED, 0x80070005, "access denied")                                            \
    X(E_OUTOFMEMORY, 0x8007000E, "out of memory")                                             \
    X(E_INVALIDARG, 0x80070057, "invalid argument")                                           \
    X(CLASS_E_NOAGGREGATION, 0x80040110, "class does not support aggregation")                \
    X(CLASS_E_CLASSNOTAVAILABLE, 0x80040111, "class not available from this library")         \
    X(REGDB_E_READREGDB, 0x80040150, "could not read the registry")                           \
    X(REGDB_E_WRITEREGDB, 0x80040151, "could not write the registry")                         \
    X(REGDB_E_CLASSNOTREG, 0x80040154, "class not registered")                                \
    X(SELFREG_E_TYPELIB, 0x80040200, "could not register the type library")                   \
    X(SELFREG_E_CLASS, 0x80040201, "could not register the class")                            \
    X(CO_E_NOTINITIALIZED, 0x800401F0, "COM not initialized on this thread")                  \
    X(CO_E_CLASSSTRING, 0x800401F3, "invalid class string")                                   \
    X(CO_E_DLLNOTFOUND, 0x800401F8, "library not found")                                      \
    X(CO_E_ERRORINDLL, 0x800401F9, "library is not a valid in-process server")                \
    X(CO_E_BAD_PATH, 0x80080004, "the class's library is not registered by an absolute path") \
    X(RPC_E_CHANGED_MODE, 0x80010106, "thread already initialized in another mode")           \
    X(RPC_E_WRONG_THREAD, 0x8001010E, "object called from a thread other than its own")       \
    X(DISP_E_UNKNOWNINTERFACE, 0x80020001, "unknown interface")                               \
    X(DISP_E_MEMBERNOTFOUND, 0x80020003, "member not found")                                  \
    X(DISP_E_PARAMNOTFOUND, 0x80020004, "parameter not found")                                \
    X(DISP_E_TYPEMISMATCH, 0x80020005, "type mismatch")                                       \
    X(DISP_E_UNKNOWNNAME, 0x80020006, "unknown name")                                         \
    X(DISP_E_NONAMEDARGS, 0x80020007, "no named arguments")                                   \
    X(DISP_E_BADVARTYPE, 0x80020008, "bad variable type")                                     \
    X(DISP_E_EXCEPTION, 0x80020009, "exception occurred")                                     \
    X(DISP_E_OVERFLOW, 0x8002000A, "out of present range")                                    \
    X(DISP_E_BADINDEX, 0x8002000B, "invalid index")                                           \
    X(DISP_E_BADPARAMCOUNT, 0x8002000E, "invalid number of parameters")                       \
    X(DISP_E_PARAMNOTOPTIONAL, 0x8002000F, "parameter not optional")                          \
    X(TYPE_E_ELEMENTNOTFOUND, 0x8002802B, "element not found")                                \
    X(TYPE_E_CANTLOADLIBRARY, 0x80029C4A, "could not load the type library")

// Each table row becomes a constant of the same name; the text column is ignored here and used
// only by HResultText.
#define PLAT_HRESULT_CONSTANT(name, bits, text) inline constexpr HRESULT name = MakeHResult(bits);
PLAT_HRESULTS(PLAT_HRESULT_CONSTANT)
#undef PLAT_HRESULT_CONSTANT

// "0x80020006 (unknown name)" for messages.
QString HResultText(HRESULT hr);

}  // namespace plat
