/*
 * Carries out late-bound calls described by interface descriptions. DispatchGetIDsOfNames turns a
 * member name, and the names of its arguments, into dispatch identifiers. DispatchInvoke finds the
 * declared member and the method bound to it, then matches each rgvarg entry to a parameter
 * (ArgumentSources), converts the arguments to the declared types (PrepareArguments), makes the
 * call, stores converted by-reference values back (WriteBack) and reports failures through
 * EXCEPINFO, in that order. TypeInfo exposes one interface description while keeping its library
 * alive, and CallByName is the caller's side of the same protocol.
 */
#include "platform/com/Dispatch.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/UnknownObject.h"

#include <cstdio>

namespace plat {

namespace {

// Bytes a parameter of each declared type takes in the bound method's signature. A type not listed
// gives 0, which matches only a shape entry of size 0.
std::size_t VarSize(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1: return 1;
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8: return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// The bound method must take exactly the declared parameters, the [retval] one included, since
// f.params counts it. For each one, passing by pointer must match byRef and the size must match
// the declared type; for example, a by-value VT_I4 needs a non-pointer entry of size 4.
bool ShapeFits(const FuncDesc& f, const BoundMember& m)
{
    if (m.shape.size() != f.params.size())
        return false;
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const ParamDesc& p = f.params[i];
        if (m.shape[i].pointer != p.byRef || m.shape[i].size != VarSize(p.vt))
            return false;
    }
    return true;
}

// Maps the caller's DISPATCH_* flags to a mask of INVOKE_* kinds. Flags that combine method and
// property-get give both kinds, so either kind of member can be found.
std::uint16_t KindsFor(WORD flags)
{
    std::uint16_t kinds = 0;
    if (flags & DISPATCH_METHOD)
        kinds |= INVOKE_FUNC;
    if (flags & DISPATCH_PROPERTYGET)
        kinds |= INVOKE_PROPERTYGET;
    if (flags & DISPATCH_PROPERTYPUT)
        kinds |= INVOKE_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUTREF)
        kinds |= INVOKE_PROPERTYPUTREF;
    return kinds;
}

}  // namespace

HRESULT DispatchGetIDsOfNames(const InterfaceDesc* iface, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Every identifier starts out unknown, so a name that does not resolve is reported as
    // DISPID_UNKNOWN in its slot.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const FuncDesc* f = iface && names[0] ? iface->Find(QStringFromOLESTR(names[0])) : nullptr;
    if (!f)
        return DISP_E_UNKNOWNNAME;
    ids[0] = f->memid;
    HRESULT hr = S_OK;
    // The remaining names are argument names, matched case-insensitively against the parameters
    // before any [retval]; each one's identifier is the parameter's index. An unknown name makes
    // the result DISP_E_UNKNOWNNAME, but the other slots are still filled.
    for (UINT i = 1; i < count; ++i) {
        const QString name = QStringFromOLESTR(names[i]);
        for (std::size_t k = 0; k < f->ArgumentCount(); ++k)
            if (f->params[k].name.compare(name, Qt::CaseInsensitive) == 0)
                ids[i] = static_cast<DISPID>(k);
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

// Which entry of rgvarg feeds each declared parameter: the positional ones
// from the end of the array, the named ones by their dispatch identifier.
HRESULT ArgumentSources(const FuncDesc& f, const DISPPARAMS& params, std::vector<int>* from, UINT* argErr)
{
    // rgvarg holds the arguments last first, with the named ones in its first cNamedArgs entries.
    // For example, with cArgs 3 and cNamedArgs 1, parameter 0 comes from rgvarg[2], parameter 1
    // from rgvarg[1], and the named argument from rgvarg[0].
    const std::size_t n = f.ArgumentCount();
    from->assign(n, -1);
    const UINT positional = params.cArgs - params.cNamedArgs;
    for (UINT i = 0; i < positional; ++i)
        (*from)[i] = static_cast<int>(params.cArgs - 1 - i);
    for (UINT k = 0; k < params.cNamedArgs; ++k) {
        DISPID id = params.rgdispidNamedArgs[k];
        // The value of a property put is named DISPID_PROPERTYPUT and feeds the last parameter
        // before any [retval].
        if (id == DISPID_PROPERTYPUT && (f.kind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) && n > 0)
            id = static_cast<DISPID>(n - 1);
        // A named identifier that is out of range, or that names a parameter already fed, is
        // refused, and argErr gets its index among the named arguments. Because DispatchInvoke
        // first checks that cArgs equals the parameter count, passing this check leaves no
        // parameter at -1.
        if (id < 0 || static_cast<std::size_t>(id) >= n || (*from)[static_cast<std::size_t>(id)] != -1) {
            if (argErr)
                *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        (*from)[static_cast<std::size_t>(id)] = static_cast<int>(k);
    }
    return S_OK;
}

// The arguments of one call, each of its parameter's declared type.
struct Arguments {
    // temps is sized to every parameter before any cell points into it, and it is not resized
    // afterwards, so the byref pointers into it stay valid. Values borrowed by cells remain owned
    // by temps.
    std::vector<Variant> temps;   // converted copies, and the [retval] slot
    std::vector<VARIANT> cells;   // what the bound method receives
    std::vector<bool> writeBack;  // a converted by-reference argument to store back
};

// The caller's own variable where it is already a reference of the declared
// type, otherwise a converted copy.
HRESULT PrepareArguments(const FuncDesc& f, const DISPPARAMS& params, const std::vector<int>& from, Arguments* args,
                         UINT* argErr)
{
    const std::size_t n = f.ArgumentCount();
    args->temps.resize(f.params.size());
    args->cells.resize(f.params.size());
    args->writeBack.assign(n, false);
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const ParamDesc& p = f.params[i];
        Variant& temp = args->temps[i];
        VARIANT& cell = args->cells[i];
        // The [retval] slot points at storage inside temps[i]. A VARIANT return gets the whole
        // Variant; any other type gets the union's storage, and vt is set so that the stored value
        // is typed when it is moved out.
        if (i >= n) {  // the [retval] parameter
            cell.vt = VT_BYREF | p.vt;
            cell.byref = p.vt == VT_VARIANT ? static_cast<void*>(&temp) : &temp.llVal;
            temp.vt = p.vt == VT_VARIANT ? VARTYPE(VT_EMPTY) : p.vt;
            continue;
        }
        const VARIANT& arg = params.rgvarg[from[i]];
        // A caller's variable that is already a reference of the declared type goes through
        // unchanged, so the method writes to it directly and no write-back is needed.
        if (p.byRef && arg.vt == (VT_BYREF | p.vt)) {
            cell = arg;
            continue;
        }
        // VARIANT parameters take a copy with the reference resolved. Other parameters are
        // converted, with VARIANT_ALPHABOOL turning booleans to and from the strings "True" and
        // "False".
        const HRESULT hr = p.vt == VT_VARIANT ? VariantCopyInd(&temp, &arg)
                                              : VariantChangeType(&temp, &arg, VARIANT_ALPHABOOL, p.vt);
        if (FAILED(hr)) {
            if (argErr)
                *argErr = static_cast<UINT>(from[i]);
            // Overflow is reported as such; every other conversion failure becomes a type
            // mismatch, and argErr gets the index of the rgvarg entry.
            return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
        }
        if (p.byRef) {
            cell.vt = VT_BYREF | p.vt;
            cell.byref = p.vt == VT_VARIANT ? static_cast<void*>(&temp) : &temp.llVal;
            // A by-value argument given to a by-reference parameter is converted into a temp, but
            // nothing is stored back to the caller.
            args->writeBack[i] = (arg.vt & VT_BYREF) != 0;
        } else {
            cell = temp;  // borrowed for the call
        }
    }
    return S_OK;
}

// A by-reference argument that needed converting gets its new value back,
// also after a failure: what the method did before failing stays done.
HRESULT WriteBack(const Arguments& args, const DISPPARAMS& params, const std::vector<int>& from, UINT* argErr)
{
    HRESULT backHr = S_OK;
    for (std::size_t i = 0; i < args.writeBack.size(); ++i) {
        if (!args.writeBack[i])
            continue;
        // temps[i] may hold a value the callee stored through the slot.
        const HRESULT w = VariantStoreByRef(params.rgvarg[from[i]], args.temps[i]);
        // The first failure decides the result and argErr, but later arguments are still stored
        // back.
        if (FAILED(w) && SUCCEEDED(backHr)) {
            backHr = w;
            if (argErr)
                *argErr = static_cast<UINT>(from[i]);
        }
    }
    return backHr;
}

// The method's failure, told through the exception information.
HRESULT MethodFailed(HRESULT hr, EXCEPINFO* excepInfo, const QString& source)
{
    // The error information taken here is what the method set, or what the catch in DispatchInvoke
    // set. Its source is used when it is not empty, and its description is used when it exists;
    // otherwise the given source and the text for hr are used. DISP_E_EXCEPTION is returned in
    // every case, so hr reaches the caller only through scode.
    const auto info = TakeErrorInfo();
    if (excepInfo) {
        ClearExcepInfo(excepInfo);
        excepInfo->scode = hr;
        excepInfo->bstrSource = SysAllocQString(info && !info->source.isEmpty() ? info->source : source);
        excepInfo->bstrDescription = SysAllocQString(info ? info->description : HResultText(hr));
    }
    return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT DispatchInvoke(const InterfaceDesc* iface, const MemberLookup& lookup, void* self, DISPID member,
                       REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                       UINT* argErr, const QString& source)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none;
    if (!params)
        params = &none;
    // Counts and arrays must agree: more named arguments than arguments, or a count without its
    // array, is refused before anything is read.
    if (params->cArgs < params->cNamedArgs || (params->cArgs && !params->rgvarg) ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;

    const FuncDesc* f = iface ? iface->Find(member, KindsFor(flags)) : nullptr;
    const BoundMember* bound = f ? lookup(member, f->kind) : nullptr;
    if (!bound)
        return DISP_E_MEMBERNOTFOUND;
    // A binding that disagrees with its declaration is reported on stderr and refused before any
    // argument is touched, because the cells would not fit the method.
    if (!ShapeFits(*f, *bound)) {
        std::fprintf(stderr, "dispatch: %s.%s is bound to a method whose parameters differ from its declaration\n",
                     qPrintable(iface->name), qPrintable(f->name));
        return E_UNEXPECTED;
    }
    // Each declared parameter must be supplied; there are no optional or defaulted ones.
    if (params->cArgs != f->ArgumentCount())
        return DISP_E_BADPARAMCOUNT;

    std::vector<int> from;
    if (const HRESULT hr = ArgumentSources(*f, *params, &from, argErr); FAILED(hr))
        return hr;
    Arguments args;
    if (const HRESULT hr = PrepareArguments(*f, *params, from, &args, argErr); FAILED(hr))
        return hr;

    HRESULT hr = E_UNEXPECTED;
    // No exception crosses the dispatch boundary; one is recorded as error information, which
    // MethodFailed then reports.
    try {
        hr = bound->call(self, args.cells.data());
    } catch (...) {
        SetErrorInfo(source, QStringLiteral("Unexpected failure"));
        hr = E_UNEXPECTED;
    }
    // Stored back before the result is checked, so that what a failing method did to by-reference
    // arguments still reaches the caller.
    const HRESULT backHr = WriteBack(args, *params, from, argErr);

    // The method's own failure outranks a failed write-back.
    if (FAILED(hr))
        return MethodFailed(hr, excepInfo, source);
    if (FAILED(backHr))
        return backHr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    if (result) {
        VariantClear(result);
        if (f->HasRetval()) {
            *static_cast<VARIANT*>(result) = args.temps.back();
            VariantInit(&args.temps.back());
        }
    }
    return S_OK;
}

void ClearExcepInfo(EXCEPINFO* info)
{
    // Frees the three strings and zeroes every field, so a filled-in EXCEPINFO can be cleared
    // before reuse; null is ignored.
    if (!info)
        return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

// ---- Type info ------------------------------------------------------------

namespace {

class TypeInfo final : public UnknownObject<ITypeInfo> {
public:
    // The shared library reference keeps the library, and so iface_, which points into it, alive
    // for as long as this object exists.
    TypeInfo(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface) : lib_(std::move(lib)), iface_(iface) {}

    HRESULT GetInterfaceDesc(const InterfaceDesc** desc) override
    {
        if (!desc)
            return E_POINTER;
        *desc = iface_;
        return S_OK;
    }
    HRESULT GetTypeLibDesc(const TypeLibDesc** lib) override
    {
        if (!lib)
            return E_POINTER;
        *lib = lib_.get();
        return S_OK;
    }

private:
    // The private destructor means it cannot be deleted directly or made on the stack from
    // outside.
    ~TypeInfo() override = default;
    std::shared_ptr<const TypeLibDesc> lib_;
    const InterfaceDesc* iface_;
};

}  // namespace

HRESULT CreateTypeInfo(std::shared_ptr<const TypeLibDesc> lib, REFIID iid, ITypeInfo** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // TYPE_E_ELEMENTNOTFOUND both when there is no library and when the iid is not in it; out
    // stays null on every failure.
    const InterfaceDesc* iface = lib ? lib->FindInterface(iid) : nullptr;
    if (!iface)
        return TYPE_E_ELEMENTNOTFOUND;
    *out = new TypeInfo(std::move(lib), iface);
    return S_OK;
}

// ---- Client side ----------------------------------------------------------

HRESULT CallByName(IDispatch* object, const QString& name, std::vector<Variant> args, Variant* result,
                   EXCEPINFO* excepInfo, WORD flags)
{
    if (!object)
        return E_POINTER;
    BStr text(name);
    LPOLESTR names[] = {text.Get()};
    DISPID id = DISPID_UNKNOWN;
    // Only the member name is resolved, with locale 0, so arguments are passed by position only.
    if (HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id); FAILED(hr))
        return hr;
    // Reversed because dispatch takes the last argument first. args is a by-value parameter, so
    // the Variants the shallow copies point at live until the call returns.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // shallow: args keeps ownership
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    // A method updates the by-reference variables; plain arguments it may
    // not change, so copies of their storage are fine.
    Variant local;
    UINT argErr = 0;
    // A local receives the return value when the caller wants none, so the method always has a
    // place to put it. argErr is read by no one.
    const HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &local, excepInfo, &argErr);
    return hr;
}

}  // namespace plat
