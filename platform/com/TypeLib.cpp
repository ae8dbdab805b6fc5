/*
 * Describes a type library's interfaces, methods, parameters and classes, writes that description
 * as compact JSON, reads it back with checks, and renders it as indented text. Serialize and
 * Describe walk the same tree of TypeLibDesc, InterfaceDesc, FuncDesc and ParamDesc, and turn
 * flags and types into names through the lookup tables at the top. Deserialize reads the library
 * header first, then every interface, then every class, so a class can name any interface of the
 * library. One ClaimedNames instance, shared across these steps, rejects a name used twice by
 * interfaces and classes together. Each reading helper reports a problem by throwing Bad, which
 * only Deserialize catches, so the first problem found ends the read.
 */
#include "platform/com/TypeLib.h"

#include "platform/com/Interfaces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace plat {

namespace {

// A variant type with up to three accepted spellings, with unused slots left nullptr;
// VarTypeFromName accepts any of them, so "long" and "Long" both read as VT_I4, and either is
// written back as "long".
struct NamedType {
    VARTYPE vt;
    const char* names[3];  // the first one is written
};

// Types missing from this table are written by VarTypeName as "vt" plus the number, a spelling
// that VarTypeFromName does not accept.
const NamedType TypeNames[] = {
    {VT_BSTR, {"BSTR", "String", nullptr}},
    {VT_BOOL, {"VARIANT_BOOL", "Boolean", nullptr}},
    {VT_I2, {"short", "Integer", nullptr}},
    {VT_I4, {"long", "Long", nullptr}},
    {VT_UI1, {"unsigned char", "Byte", nullptr}},
    {VT_R4, {"float", "Single", nullptr}},
    {VT_R8, {"double", "Double", nullptr}},
    {VT_VARIANT, {"VARIANT", "Variant", nullptr}},
    {VT_DISPATCH, {"IDispatch*", "Object", nullptr}},
    {VT_UNKNOWN, {"IUnknown*", nullptr, nullptr}},
    {VT_ERROR, {"SCODE", nullptr, nullptr}},
};

struct NamedFlag {
    std::uint32_t flag;
    const char* name;
};

// The order here is the order in which flag names are written and listed; FlagsToJson drops any
// bit that has no entry here.
const NamedFlag TypeFlagNames[] = {
    {TYPEFLAG_FAPPOBJECT, "appobject"},       {TYPEFLAG_FCANCREATE, "cancreate"},
    {TYPEFLAG_FHIDDEN, "hidden"},             {TYPEFLAG_FDUAL, "dual"},
    {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"}, {TYPEFLAG_FOLEAUTOMATION, "oleautomation"},
    {TYPEFLAG_FDISPATCHABLE, "dispatchable"},
};

const NamedFlag ParamFlagNames[] = {{PARAMFLAG_FIN, "in"}, {PARAMFLAG_FOUT, "out"}, {PARAMFLAG_FRETVAL, "retval"}};

// Invoke kinds are read and written through the same helpers as the real flag sets; FuncFrom only
// ever produces a single one of these values.
const NamedFlag KindNames[] = {{INVOKE_FUNC, "method"},
                            {INVOKE_PROPERTYGET, "propget"},
                            {INVOKE_PROPERTYPUT, "propput"},
                            {INVOKE_PROPERTYPUTREF, "propputref"}};

// Turns a bit set into the names of the entries whose bit is set, in table order rather than bit
// order; for example, TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN gives ["hidden", "dual"].
template <size_t N>
QJsonArray FlagsToJson(std::uint32_t flags, const NamedFlag (&table)[N])
{
    QJsonArray out;
    for (const auto& f : table)
        if (flags & f.flag)
            out.append(QString::fromLatin1(f.name));
    return out;
}

// The exception that the reading helpers throw, carrying the message that Deserialize hands back
// through its error argument.
struct Bad {
    QString what;
};

// The reverse of FlagsToJson: each array item must name a table entry, and a repeated item does no
// harm because the bits are ORed. A value that is not an array reads as no flags, and a non-text
// item reads as empty text, so it is reported as unknown.
template <size_t N>
std::uint32_t FlagsFromJson(const QJsonValue& v, const NamedFlag (&table)[N], const QString& where)
{
    std::uint32_t flags = 0;
    for (const QJsonValue& item : v.toArray()) {
        bool found = false;
        for (const auto& f : table)
            if (item.toString() == QLatin1String(f.name)) {
                flags |= f.flag;
                found = true;
            }
        if (!found)
            throw Bad{QStringLiteral("%1: unknown flag \"%2\"").arg(where, item.toString())};
    }
    return flags;
}

// The text must parse as a GUID; a missing value reads as empty text and fails in the same way, so
// every identifier is required.
GUID GuidFrom(const QJsonValue& v, const QString& where)
{
    const auto g = GUID::Parse(v.toString());
    if (!g)
        throw Bad{QStringLiteral("%1: bad identifier \"%2\"").arg(where, v.toString())};
    return *g;
}

// A missing, non-text or empty name is rejected, so every described item has a name.
QString NameFrom(const QJsonObject& o, const QString& where)
{
    const QString name = o.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        throw Bad{where + QStringLiteral(": missing name")};
    return name;
}

// Accepts a JSON number, or text in decimal or with a 0x prefix for hex. The allowed range is
// INT32_MIN..UINT32_MAX, so both the signed and the unsigned spelling are taken: -1, 4294967295
// and "0xFFFFFFFF" all yield -1. NaN fails the range test because every comparison with it is
// false.
DISPID DispIdFrom(const QJsonValue& v, const QString& where)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!(d >= INT32_MIN && d <= UINT32_MAX) || d != std::trunc(d))
            throw Bad{QStringLiteral("%1: bad dispatch identifier %2").arg(where).arg(d)};
        // Going through int64 and then uint32 keeps the low 32 bits, so a value above INT32_MAX
        // lands on the negative range; for example, 4294967294 becomes -2.
        return static_cast<DISPID>(static_cast<std::uint32_t>(static_cast<std::int64_t>(d)));
    }
    QString t = v.toString();
    bool ok = false;
    const qlonglong n = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16)
                                                                               : t.toLongLong(&ok, 10);
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        throw Bad{QStringLiteral("%1: bad dispatch identifier \"%2\"").arg(where, t)};
    return static_cast<DISPID>(static_cast<std::uint32_t>(n));
}

// Interface names by identifier (the first interface of an identifier wins,
// as FindInterface finds it), so that listing many classes stays linear.
std::unordered_map<IID, QString> NamesByIid(const std::vector<InterfaceDesc>& interfaces)
{
    std::unordered_map<IID, QString> names;
    for (const InterfaceDesc& i : interfaces)
        names.emplace(i.iid, i.name);
    return names;
}

// Falls back to the given text when the identifier names no interface of the library.
QString NameOf(const std::unordered_map<IID, QString>& names, const IID& iid, const QString& otherwise)
{
    const auto it = names.find(iid);
    return it != names.end() ? it->second : otherwise;
}

}  // namespace

// Writes the first spelling of a known type; otherwise it writes "vt" followed by the decimal
// value.
QString VarTypeName(VARTYPE vt)
{
    for (const auto& t : TypeNames)
        if (t.vt == vt)
            return QString::fromLatin1(t.names[0]);
    return QStringLiteral("vt%1").arg(vt);
}

// Matches case-sensitively against every spelling of every type, skipping nullptr slots.
std::optional<VARTYPE> VarTypeFromName(const QString& name)
{
    for (const auto& t : TypeNames)
        for (const char* n : t.names)
            if (n && name == QLatin1String(n))
                return t.vt;
    return std::nullopt;
}

// Returns the first method, in declaration order, that has this dispatch identifier and whose kind
// shares a bit with kindMask. A property's get and put may share one identifier, and the mask
// picks between them.
const FuncDesc* InterfaceDesc::Find(DISPID memid, std::uint16_t kindMask) const
{
    for (const FuncDesc& f : funcs)
        if (f.memid == memid && (f.kind & kindMask))
            return &f;
    return nullptr;
}

// The match ignores case and the first one wins; when a property has get and put entries with the
// same name, the one declared first is returned.
const FuncDesc* InterfaceDesc::Find(const QString& n) const
{
    for (const FuncDesc& f : funcs)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const InterfaceDesc* TypeLibDesc::FindInterface(const IID& iid) const
{
    for (const InterfaceDesc& i : interfaces)
        if (i.iid == iid)
            return &i;
    return nullptr;
}

// Ignores case, and the interface declared first wins.
const InterfaceDesc* TypeLibDesc::FindInterface(const QString& n) const
{
    for (const InterfaceDesc& i : interfaces)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const CoClassDesc* TypeLibDesc::FindCoClass(const CLSID& clsid) const
{
    for (const CoClassDesc& c : coclasses)
        if (c.clsid == clsid)
            return &c;
    return nullptr;
}

// Writes major and minor as plain decimals, so 1 and 0 give "1.0", which is the form LibraryFrom
// reads back.
QString TypeLibDesc::VersionText() const
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

// Writes the library in the shape that Deserialize reads: doc fields appear only when non-empty,
// dispatch identifiers as eight hex digits, types by their first spelling, and class interfaces by
// name.
QByteArray TypeLibDesc::Serialize() const
{
    QJsonObject lib;
    lib[QLatin1String("name")] = name;
    lib[QLatin1String("libid")] = libid.ToString();
    lib[QLatin1String("version")] = VersionText();
    if (!doc.isEmpty())
        lib[QLatin1String("doc")] = doc;
    lib[QLatin1String("imports")] = QJsonArray::fromStringList(imports);
    QJsonArray ifaces;
    for (const InterfaceDesc& i : interfaces) {
        QJsonObject o;
        o[QLatin1String("name")] = i.name;
        o[QLatin1String("iid")] = i.iid.ToString();
        o[QLatin1String("flags")] = FlagsToJson(i.flags, TypeFlagNames);
        if (!i.doc.isEmpty())
            o[QLatin1String("doc")] = i.doc;
        QJsonArray methods;
        for (const FuncDesc& f : i.funcs) {
            QJsonObject m;
            m[QLatin1String("name")] = f.name;
            // Writes eight zero-padded hex digits of the unsigned value, so memid -1 becomes
            // "0xffffffff", which DispIdFrom reads back as -1.
            m[QLatin1String("dispid")] = QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(f.memid), 8, 16,
                                                                     QLatin1Char('0'));
            // The kind is written as a single text rather than an array; FuncFrom wraps it back
            // into an array before reading it.
            m[QLatin1String("kind")] = FlagsToJson(f.kind, KindNames).first();
            if (!f.doc.isEmpty())
                m[QLatin1String("doc")] = f.doc;
            QJsonArray params;
            for (const ParamDesc& p : f.params) {
                QJsonObject po;
                po[QLatin1String("name")] = p.name;
                po[QLatin1String("type")] = VarTypeName(p.vt);
                po[QLatin1String("byref")] = p.byRef;
                po[QLatin1String("flags")] = FlagsToJson(p.flags, ParamFlagNames);
                params.append(po);
            }
            m[QLatin1String("params")] = params;
            methods.append(m);
        }
        o[QLatin1String("methods")] = methods;
        ifaces.append(o);
    }
    lib[QLatin1String("interfaces")] = ifaces;
    // Built once, so that each class lookup below is a hash find rather than a scan of the
    // interfaces.
    const auto names = NamesByIid(interfaces);
    QJsonArray classes;
    for (const CoClassDesc& c : coclasses) {
        QJsonObject o;
        o[QLatin1String("name")] = c.name;
        o[QLatin1String("clsid")] = c.clsid.ToString();
        o[QLatin1String("flags")] = FlagsToJson(c.flags, TypeFlagNames);
        if (!c.doc.isEmpty())
            o[QLatin1String("doc")] = c.doc;
        QJsonArray list;
        // An interface that is not described in this library is written as its identifier text
        // instead of a name.
        for (const IID& iid : c.interfaces)
            list.append(NameOf(names, iid, iid.ToString()));
        o[QLatin1String("interfaces")] = list;
        o[QLatin1String("default")] = NameOf(names, c.defaultInterface, c.defaultInterface.ToString());
        classes.append(o);
    }
    lib[QLatin1String("coclasses")] = classes;
    return QJsonDocument(lib).toJson(QJsonDocument::Compact);
}

namespace {

// Interfaces and classes share one space of names, compared without regard
// to case.
class ClaimedNames {
public:
    // The library name is used only as the prefix of the error message.
    explicit ClaimedNames(QString library) : library_(std::move(library)) {}
    void Claim(const QString& name)
    {
        // Names are stored in lower case, so "IFoo" and "ifoo" collide; a failed set insert marks
        // the repeat.
        if (!names_.insert(name.toLower()).second)
            throw Bad{QStringLiteral("%1: the name %2 is used twice").arg(library_, name)};
    }

private:
    QString library_;
    std::set<QString> names_;
};

ParamDesc ParamFrom(const QJsonObject& po, const QString& where)
{
    // The type may be given in any accepted spelling. Flags are optional; when they are absent,
    // p.flags keeps its initial value. A parameter flagged retval must also be marked byref.
    ParamDesc p;
    p.name = NameFrom(po, where);
    const auto vt = VarTypeFromName(po.value(QLatin1String("type")).toString());
    if (!vt)
        throw Bad{QStringLiteral("%1(%2): unknown type \"%3\"")
                      .arg(where, p.name, po.value(QLatin1String("type")).toString())};
    p.vt = *vt;
    p.byRef = po.value(QLatin1String("byref")).toBool();
    if (po.contains(QLatin1String("flags")))
        p.flags = static_cast<std::uint16_t>(FlagsFromJson(po.value(QLatin1String("flags")), ParamFlagNames, where));
    if ((p.flags & PARAMFLAG_FRETVAL) && !p.byRef)
        throw Bad{where + QStringLiteral(": a retval parameter is passed by reference")};
    return p;
}

// A method's parameters, of which only the last can be the retval.
std::vector<ParamDesc> ParamsFrom(const QJsonValue& v, const QString& where)
{
    std::vector<ParamDesc> params;
    for (const QJsonValue& pv : v.toArray())
        params.push_back(ParamFrom(pv.toObject(), where));
    // The loop stops before the last entry, and writing the test as k + 1 < size keeps an empty
    // list from underflowing: with no parameters the loop does not run, and with three it checks
    // indices 0 and 1.
    for (std::size_t k = 0; k + 1 < params.size(); ++k)
        if (params[k].flags & PARAMFLAG_FRETVAL)
            throw Bad{where + QStringLiteral(": only the last parameter can be retval")};
    return params;
}

// Builds "Interface.Method" for error messages, for example "IFoo.Bar".
QString MethodPlace(const QString& interfaceName, const FuncDesc& f)
{
    return interfaceName + u'.' + f.name;
}

// A method's name, dispatch identifier, kind and description.
FuncDesc FuncFrom(const QJsonObject& mo, const QString& interfaceName)
{
    FuncDesc f;
    // The name is read first because it forms the place named in every later error of this method.
    f.name = NameFrom(mo, interfaceName);
    const QString where = MethodPlace(interfaceName, f);
    f.memid = DispIdFrom(mo.value(QLatin1String("dispid")), where);
    const QJsonValue kind = mo.value(QLatin1String("kind"));
    // An absent kind means a plain method. A present kind is wrapped in an array so FlagsFromJson
    // can read it, and a kind text not in KindNames throws.
    f.kind = kind.isUndefined() ? INVOKE_FUNC
                                : static_cast<InvokeKind>(FlagsFromJson(QJsonArray{kind}, KindNames, where));
    f.doc = mo.value(QLatin1String("doc")).toString();
    return f;
}

// An interface's methods, each dispatch identifier and each name used once
// per kind.
InterfaceDesc InterfaceFrom(const QJsonObject& io, ClaimedNames& names)
{
    InterfaceDesc i;
    i.name = NameFrom(io, QStringLiteral("interface"));
    // The name is claimed before anything else is read, so a repeated name is reported even when
    // the rest of the entry is also bad.
    names.Claim(i.name);
    i.iid = GuidFrom(io.value(QLatin1String("iid")), i.name);
    i.flags = FlagsFromJson(io.value(QLatin1String("flags")), TypeFlagNames, i.name);
    i.doc = io.value(QLatin1String("doc")).toString();
    // Both sets are keyed by kind, so a propget and a propput may share a dispatch identifier and
    // a name, while two entries of the same kind may not.
    std::set<std::pair<DISPID, int>> ids;
    std::set<std::pair<QString, int>> declared;  // lower-case name and kind
    for (const QJsonValue& mv : io.value(QLatin1String("methods")).toArray()) {
        const QJsonObject mo = mv.toObject();
        FuncDesc f = FuncFrom(mo, i.name);
        const QString where = MethodPlace(i.name, f);
        if (!ids.insert({f.memid, f.kind}).second)
            throw Bad{where + QStringLiteral(": dispatch identifier used twice")};
        if (!declared.insert({f.name.toLower(), f.kind}).second)
            throw Bad{where + QStringLiteral(": declared twice")};
        // Parameters are read only after both duplicate checks have passed.
        f.params = ParamsFrom(mo.value(QLatin1String("params")), where);
        i.funcs.push_back(std::move(f));
    }
    return i;
}

// The interfaces a class names are found by name among the library's own.
CoClassDesc CoClassFrom(const QJsonObject& co, ClaimedNames& names, const std::map<QString, IID>& interfaceByName)
{
    CoClassDesc c;
    c.name = NameFrom(co, QStringLiteral("coclass"));
    names.Claim(c.name);
    c.clsid = GuidFrom(co.value(QLatin1String("clsid")), c.name);
    c.flags = FlagsFromJson(co.value(QLatin1String("flags")), TypeFlagNames, c.name);
    c.doc = co.value(QLatin1String("doc")).toString();
    // Looks up the lower-cased name, matching how Deserialize fills interfaceByName; a missing or
    // non-text value reads as empty and is reported as no such interface.
    auto interfaceNamed = [&](const QJsonValue& v) {
        const auto it = interfaceByName.find(v.toString().toLower());
        if (it == interfaceByName.end())
            throw Bad{QStringLiteral("%1: no interface \"%2\" in the library").arg(c.name, v.toString())};
        return it->second;
    };
    for (const QJsonValue& v : co.value(QLatin1String("interfaces")).toArray())
        c.interfaces.push_back(interfaceNamed(v));
    // The default is required, but nothing here checks that it is among the listed interfaces.
    c.defaultInterface = interfaceNamed(co.value(QLatin1String("default")));
    return c;
}

// The library's name, identifier, version, description and imports.
TypeLibDesc LibraryFrom(const QJsonObject& o)
{
    TypeLibDesc lib;
    lib.name = NameFrom(o, QStringLiteral("library"));
    lib.libid = GuidFrom(o.value(QLatin1String("libid")), lib.name);
    // The version must have exactly two dot-separated parts, each from 0 to 65535: "1.0" passes,
    // while "1", "1.2.3" and "1.70000" are rejected.
    const QStringList version = o.value(QLatin1String("version")).toString().split(u'.');
    bool okMajor = false, okMinor = false;
    if (version.size() != 2)
        throw Bad{lib.name + QStringLiteral(": version must read major.minor")};
    lib.major = version[0].toUShort(&okMajor);
    lib.minor = version[1].toUShort(&okMinor);
    if (!okMajor || !okMinor)
        throw Bad{lib.name + QStringLiteral(": bad version")};
    lib.doc = o.value(QLatin1String("doc")).toString();
    // Non-text imports become empty strings.
    for (const QJsonValue& v : o.value(QLatin1String("imports")).toArray())
        lib.imports << v.toString();
    return lib;
}

}  // namespace

std::optional<TypeLibDesc> TypeLibDesc::Deserialize(const QByteArray& bytes, QString* error)
{
    QJsonParseError parseError;
    // Invalid JSON and a document that is not an object both fail at the check below, which
    // includes Qt's parse message.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    try {
        if (!document.isObject())
            throw Bad{QStringLiteral("not a type library: %1").arg(parseError.errorString())};
        const QJsonObject o = document.object();
        TypeLibDesc lib = LibraryFrom(o);
        ClaimedNames names(lib.name);
        std::map<QString, IID> interfaceByName;  // by lower-case name
        // All interfaces are read before any class, so a class may name an interface at any
        // position in the array.
        for (const QJsonValue& iv : o.value(QLatin1String("interfaces")).toArray()) {
            InterfaceDesc i = InterfaceFrom(iv.toObject(), names);
            // emplace never meets a repeated name here, because ClaimedNames has already thrown on
            // it.
            interfaceByName.emplace(i.name.toLower(), i.iid);
            lib.interfaces.push_back(std::move(i));
        }
        for (const QJsonValue& cv : o.value(QLatin1String("coclasses")).toArray())
            lib.coclasses.push_back(CoClassFrom(cv.toObject(), names, interfaceByName));
        return lib;
    } catch (const Bad& bad) {
        if (error)
            *error = bad.what;
        return std::nullopt;
    }
}

// Renders a readable listing with one line each for the library, its imports, each interface, each
// method and each class, indented by nesting.
QString TypeLibDesc::Describe() const
{
    // Works like FlagsToJson but joins the names with commas for display.
    auto flagText = [](std::uint32_t flags) {
        QStringList names;
        for (const auto& f : TypeFlagNames)
            if (flags & f.flag)
                names << QString::fromLatin1(f.name);
        return names.join(QLatin1String(", "));
    };
    QString out;
    out += QStringLiteral("library %1 %2 version %3\n").arg(name, libid.ToString(), VersionText());
    if (!imports.isEmpty())
        out += QStringLiteral("  imports %1\n").arg(imports.join(QLatin1String(", ")));
    for (const InterfaceDesc& i : interfaces) {
        out += QStringLiteral("  interface %1 %2 [%3]\n").arg(i.name, i.iid.ToString(), flagText(i.flags));
        for (const FuncDesc& f : i.funcs) {
            QStringList params;
            for (const ParamDesc& p : f.params) {
                QString flags;
                for (const auto& pf : ParamFlagNames)
                    if (p.flags & pf.flag)
                        flags += (flags.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(pf.name);
                // Each parameter reads like "[in, out] long* count": the flags in table order,
                // then the first type spelling, a star when the parameter is by reference, and
                // then the name.
                params << QStringLiteral("[%1] %2%3 %4").arg(flags, VarTypeName(p.vt), QString(p.byRef ? "*" : ""), p.name);
            }
            out += QStringLiteral("    %1 0x%2 %3(%4)\n")
                       .arg(FlagsToJson(f.kind, KindNames).first().toString())
                       .arg(static_cast<std::uint32_t>(f.memid), 8, 16, QLatin1Char('0'))
                       .arg(f.name, params.join(QLatin1String(", ")));
        }
    }
    const auto names = NamesByIid(interfaces);
    for (const CoClassDesc& c : coclasses)
        out += QStringLiteral("  coclass %1 %2 [%3] default %4\n")
                   .arg(c.name, c.clsid.ToString(), flagText(c.flags), NameOf(names, c.defaultInterface, QString()));
    return out;
}

}  // namespace plat
