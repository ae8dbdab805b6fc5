/*
 * Emulates registry calls over two hive files. HKEY_CURRENT_USER reads and writes the user hive,
 * and HKEY_LOCAL_MACHINE the machine hive. HKEY_CLASSES_ROOT is a merged view of Software\Classes
 * in both hives, where reads prefer the user key and writes go to the user hive. Opened keys are
 * small integers mapped, in a table under a mutex, to a view, a path and access rights; the path
 * is looked up again on each call, so a key removed by another writer shows up then as an error.
 * Every change goes through EditHive with a lambda that finds the key in the hive as read under
 * the lock and reports whether anything changed.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/Hive.h"
#include "platform/registry/HiveStore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace plat {

using registry::HiveId;
using registry::Key;
using registry::SplitPath;

QString UserHivePath()
{
    return registry::HivePath(HiveId::User);
}

QString MachineHivePath()
{
    return registry::HivePath(HiveId::Machine);
}

void ReadRegistryAhead()
{
    // Only the user hive is read ahead.
    registry::ReadAhead(HiveId::User);
}

namespace {

enum class View { User, Machine, Classes };

// What a handle stands for; the key itself is found again by path on every use and never held.
struct Handle {
    View view;
    QString path;  // below the view's root
    REGSAM access;
};

// Guards both the handle table and nextHandle.
std::mutex handleMutex;
std::map<HKEY, Handle> handles;
HKEY nextHandle = 1;

const QString ClassesKey = QStringLiteral("Software\\Classes");

std::optional<Handle> Resolve(HKEY key)
{
    switch (key) {
    // The predefined roots need no table entry and always carry full access with an empty path.
    case HKEY_CLASSES_ROOT: return Handle{View::Classes, {}, KEY_ALL_ACCESS};
    case HKEY_CURRENT_USER: return Handle{View::User, {}, KEY_ALL_ACCESS};
    case HKEY_LOCAL_MACHINE: return Handle{View::Machine, {}, KEY_ALL_ACCESS};
    default: break;
    }
    std::lock_guard lock(handleMutex);
    auto it = handles.find(key);
    if (it == handles.end())
        return std::nullopt;
    // A copy is returned, so a concurrent RegCloseKey cannot remove the entry out from under the
    // caller.
    return it->second;
}

HKEY NewHandle(const Handle& h)
{
    std::lock_guard lock(handleMutex);
    // Skips 0, any value at or above HKEY_CLASSES_ROOT (wrapping back to 1) and any number still
    // in use, so closed numbers come back once the counter wraps.
    while (nextHandle == 0 || nextHandle >= HKEY_CLASSES_ROOT || handles.count(nextHandle))
        nextHandle = nextHandle >= HKEY_CLASSES_ROOT ? 1 : nextHandle + 1;
    handles[nextHandle] = h;
    return nextHandle++;
}

QString Join(const QString& a, const QString& b)
{
    return (SplitPath(a) + SplitPath(b)).join(u'\\');
}

QString Below(const QString& prefix, const QString& path)
{
    return path.isEmpty() ? prefix : prefix + u'\\' + path;
}

REGSAM Expand(REGSAM sam)
{
    // Generic rights stand for the key-specific sets, so later tests of KEY_QUERY_VALUE,
    // KEY_SET_VALUE or KEY_WRITE_RIGHTS see them.
    if (sam & GENERIC_ALL)
        sam |= KEY_ALL_ACCESS;
    if (sam & GENERIC_WRITE)
        sam |= KEY_WRITE;
    if (sam & GENERIC_READ)
        sam |= KEY_READ;
    return sam;
}

HiveId WriteHive(View v)
{
    // The classes view writes to the user hive, like the user view.
    return v == View::Machine ? HiveId::Machine : HiveId::User;
}

QString WritePath(const Handle& h)
{
    return h.view == View::Classes ? Below(ClassesKey, h.path) : h.path;
}

// The key a handle reads from, with its values: in the classes view the
// per-user key hides the machine's.
std::shared_ptr<const Key> FindForRead(View view, const QString& path)
{
    switch (view) {
    case View::User: return registry::ReadKey(HiveId::User, path);
    case View::Machine: return registry::ReadKey(HiveId::Machine, path);
    case View::Classes: {
        auto key = registry::ReadKey(HiveId::User, Below(ClassesKey, path));
        return key ? key : registry::ReadKey(HiveId::Machine, Below(ClassesKey, path));
    }
    }
    return nullptr;
}

bool Exists(View view, const QString& path)
{
    // The root of each view always exists, even in an empty or missing hive.
    if (path.isEmpty())
        return true;
    switch (view) {
    case View::User: return registry::KeyExists(HiveId::User, path);
    case View::Machine: return registry::KeyExists(HiveId::Machine, path);
    case View::Classes:
        return registry::KeyExists(HiveId::User, Below(ClassesKey, path)) ||
               registry::KeyExists(HiveId::Machine, Below(ClassesKey, path));
    }
    return false;
}

LONG Open(const Handle& base, const QString& subKey, REGSAM samDesired, HKEY* result)
{
    const QString path = Join(base.path, subKey);
    if (!Exists(base.view, path))
        return ERROR_FILE_NOT_FOUND;
    const REGSAM access = Expand(samDesired);
    // Write rights are refused up front when the hive that would take the writes (the user hive
    // for the classes view) cannot be changed; read rights need no such check.
    if ((access & KEY_WRITE_RIGHTS) && !registry::HiveWritable(WriteHive(base.view)))
        return ERROR_ACCESS_DENIED;
    *result = NewHandle(Handle{base.view, path, access});
    return ERROR_SUCCESS;
}

// The value named in the key a handle reads.
LONG ReadValue(const Handle& h, const QString& valueName, registry::Value* value)
{
    const auto found = FindForRead(h.view, h.path);
    if (!found)
        return h.path.isEmpty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    const registry::Value* v = found->FindValue(valueName);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    *value = *v;
    return ERROR_SUCCESS;
}

// A name or text that cannot be stored exactly (a lone half of a surrogate
// pair has no UTF-8 form) is refused rather than changed on the way.
bool Storable(const QString& text)
{
    return text.isValidUtf16();
}

// The key to change in a hive being edited; in the classes view a key seen
// only in the machine hive is copied into the per-user hive by creating it.
Key* KeyToChange(registry::Hive& hive, const Handle& h)
{
    // Other views change only a key already in the hive; null means it was removed since the
    // handle was opened, which the caller turns into ERROR_KEY_DELETED.
    return h.view == View::Classes ? &hive.Create(WritePath(h)) : hive.Find(h.path);
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD /*options*/, REGSAM samDesired, HKEY* result)
{
    // Once result is known to be non-null, it is cleared before anything else, so every failing
    // path below leaves it 0.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    const auto base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    return Open(*base, subKey, samDesired, result);
}

LONG RegCreateKeyEx(HKEY key, const QString& subKey, DWORD /*options*/, REGSAM samDesired, HKEY* result,
                    DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    const auto base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    if (!Storable(subKey))
        return ERROR_INVALID_PARAMETER;
    const QString path = Join(base->path, subKey);
    // An existing key goes through Open's existence and write-right checks. Only a new key needs
    // KEY_CREATE_SUB_KEY on the parent handle.
    if (Exists(base->view, path)) {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return Open(*base, subKey, samDesired, result);
    }
    if (!(base->access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    const Handle target{base->view, path, Expand(samDesired)};
    // Create sets changed only when it adds a key. If another process created the key between the
    // Exists check and the lock, nothing is written and the call still succeeds.
    const LONG rc = registry::EditHive(WriteHive(base->view), [&](registry::Hive& hive, bool& changed) {
        hive.Create(WritePath(target), &changed);
        return LONG(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = REG_CREATED_NEW_KEY;
    *result = NewHandle(target);
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const QString& valueName, DWORD* type, std::uint8_t* data, DWORD* size)
{
    const auto h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (!(h->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    // A size query passes null data with a size. Data without a size has nowhere to report its
    // length.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    registry::Value v;
    if (const LONG rc = ReadValue(*h, valueName, &v); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = v.type;
    const auto needed = static_cast<DWORD>(v.data.size());
    if (data) {
        // A short buffer gets the needed length and no bytes. With a 10-byte value and *size 4,
        // *size becomes 10 and ERROR_MORE_DATA is returned; type has already been filled.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed)
            std::memcpy(data, v.data.constData(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const QString& valueName, DWORD type, const std::uint8_t* data, DWORD size)
{
    const auto h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (!(h->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // Null data with size 0 stores an empty value; null data with a nonzero size is refused.
    if ((!data && size) || !Storable(valueName))
        return ERROR_INVALID_PARAMETER;
    // The bytes are copied here, outside the lock the edit runs under.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return registry::EditHive(WriteHive(h->view), [&](registry::Hive& hive, bool& changed) {
        Key* k = KeyToChange(hive, *h);
        if (!k)
            return LONG(ERROR_KEY_DELETED);
        k->SetValue(registry::Value{valueName, type, bytes});
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegDeleteValue(HKEY key, const QString& valueName)
{
    const auto h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (!(h->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return registry::EditHive(WriteHive(h->view), [&](registry::Hive& hive, bool& changed) {
        // Only the hive that takes writes is searched. In the classes view, a value held by the
        // machine hive alone cannot be deleted and reads as not found, because the user key is
        // missing.
        Key* k = hive.Find(WritePath(*h));
        if (!k)
            return LONG(h->view == View::Classes ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED);
        if (!k->RemoveValue(valueName))
            return LONG(ERROR_FILE_NOT_FOUND);
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

namespace {

LONG DeleteKey(HKEY key, const QString& subKey, bool tree)
{
    const auto base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    // Access 0: this handle exists only to build the write path.
    const Handle target{base->view, Join(base->path, subKey), 0};
    const QString path = WritePath(target);
    return registry::EditHive(WriteHive(base->view), [&](registry::Hive& hive, bool& changed) {
        Key* k = hive.Find(path);
        if (!k)
            return LONG(ERROR_FILE_NOT_FOUND);
        // With an empty subKey, a tree delete empties the opened key instead of removing it, and
        // writes only if there was something to remove.
        if (tree && subKey.isEmpty()) {  // empties the key itself
            changed = !k->Subkeys().empty() || !k->Values().empty();
            k->Clear();
            return LONG(ERROR_SUCCESS);
        }
        // A view's root is never removed, and a plain delete refuses a key that still has subkeys.
        if (target.path.isEmpty() || (!tree && !k->Subkeys().empty()))
            return LONG(ERROR_ACCESS_DENIED);
        changed = hive.Remove(path);
        return LONG(ERROR_SUCCESS);
    });
}

}  // namespace

LONG RegDeleteKey(HKEY key, const QString& subKey)
{
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteTree(HKEY key, const QString& subKey)
{
    return DeleteKey(key, subKey, true);
}

namespace {

// The sorted subkey names of the key last enumerated on this thread, kept
// while the hives they came from are unchanged, so that walking every
// subkey by index costs one listing, not one per index.
struct Enumeration {
    HKEY key = 0;
    View view = View::User;
    QString path;
    // The hives the names were listed from. ReadHive hands out the same pointer while its file is
    // unchanged, so equal pointers mean the list is still current.
    std::shared_ptr<const registry::Hive> user, machine;
    QStringList names;
};
// Per thread, so no lock is needed. A reference returned by SubkeyNames stays valid only until the
// next call on the same thread.
thread_local Enumeration lastEnumeration;

const QStringList& SubkeyNames(HKEY key, const Handle& h)
{
    const bool classes = h.view == View::Classes;
    const QString path = classes ? Below(ClassesKey, h.path) : h.path;
    // A view that cannot see a hive leaves it null, so that hive takes no part in the match or the
    // merge.
    auto user = h.view == View::Machine ? nullptr : registry::ReadHive(HiveId::User);
    auto machine = h.view == View::User ? nullptr : registry::ReadHive(HiveId::Machine);
    Enumeration& e = lastEnumeration;
    // Handle numbers are reused after closing, so the view and path are matched as well as the
    // number.
    if (e.key == key && e.view == h.view && e.path == h.path && e.user == user && e.machine == machine)
        return e.names;

    // In case-insensitive order; where both hives hold a name, the per-user
    // spelling wins.
    std::set<QString, registry::NameLess> merged;
    // The user hive comes first, and a set keeps the first of equal names: with Foo in the user
    // hive and FOO in the machine hive, Foo is listed once.
    for (const auto& hive : {user, machine}) {
        const Key* k = hive ? hive->Find(path) : nullptr;
        if (!k)
            continue;
        for (const auto& entry : k->Subkeys())
            merged.insert(merged.end(), entry.first);
    }
    e = Enumeration{key, h.view, h.path, std::move(user), std::move(machine), {}};
    e.names.reserve(static_cast<qsizetype>(merged.size()));
    for (const QString& name : merged)
        e.names << name;
    return e.names;
}

}  // namespace

LONG RegEnumKeyEx(HKEY key, DWORD index, QString* name)
{
    const auto h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    const QStringList& names = SubkeyNames(key, *h);
    // An index past the end ends the walk; a key removed in the meantime simply lists no names.
    if (index >= static_cast<DWORD>(names.size()))
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = names[static_cast<qsizetype>(index)];
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // The predefined roots are never in the table, and closing them always succeeds. Closing any
    // other number a second time gives ERROR_INVALID_HANDLE.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    std::lock_guard lock(handleMutex);
    return handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---- Conveniences -------------------------------------------------------

LONG RegSetStringValue(HKEY key, const QString& valueName, const QString& text)
{
    // Checked here as well because the text is converted to UTF-8 before RegSetValueEx sees it.
    if (!Storable(text))
        return ERROR_INVALID_PARAMETER;
    // Stored as UTF-8 with its final NUL. The hive writer puts this form out as quoted text when
    // it holds no control characters.
    const QByteArray bytes = text.toUtf8() + '\0';
    return RegSetValueEx(key, valueName, REG_SZ, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         static_cast<DWORD>(bytes.size()));
}

LONG RegSetDwordValue(HKEY key, const QString& valueName, DWORD value)
{
    std::uint8_t bytes[4];
    // Least significant byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return RegSetValueEx(key, valueName, REG_DWORD, bytes, 4);
}

namespace {

// What opening the key for reading and querying the value would give, read
// from the hive once: asking for the size first and then the data would
// read the key twice, and a handle would be made only to be closed.
std::optional<QByteArray> ReadRaw(HKEY root, const QString& subKey, const QString& valueName, DWORD* type)
{
    const auto base = Resolve(root);
    if (!base)
        return std::nullopt;
    registry::Value v;
    // ReadValue does not look at access; KEY_READ only fills the Handle. Any failure, an unknown
    // root included, becomes nullopt, so callers cannot tell a missing key from a missing value.
    if (ReadValue(Handle{base->view, Join(base->path, subKey), KEY_READ}, valueName, &v) != ERROR_SUCCESS)
        return std::nullopt;
    *type = v.type;
    return v.data;
}

}  // namespace

std::optional<QString> RegGetStringValue(HKEY root, const QString& subKey, const QString& valueName)
{
    DWORD type = 0;
    auto data = ReadRaw(root, subKey, valueName, &type);
    // REG_EXPAND_SZ text is returned as stored, without expansion.
    if (!data || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // Text ends at the first NUL; data without one is taken whole.
    const qsizetype nul = data->indexOf('\0');
    return registry::TextFromUtf8(nul >= 0 ? data->left(nul) : *data);
}

std::optional<DWORD> RegGetDwordValue(HKEY root, const QString& subKey, const QString& valueName)
{
    DWORD type = 0;
    auto data = ReadRaw(root, subKey, valueName, &type);
    // Only exactly 4 bytes count. They are put together least significant first, matching the
    // order RegSetDwordValue stores.
    if (!data || type != REG_DWORD || data->size() != 4)
        return std::nullopt;
    DWORD n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>((*data)[i]);
    return n;
}

QString RegHiveProblem(HKEY key, bool forWriting)
{
    const auto h = Resolve(key);
    if (!h)
        return {};
    // For writing, this reports on the hive that takes the writes. For reading in the classes
    // view, a user hive with no problem leads on to the machine hive, which reads fall back to.
    const QString mine = registry::HiveProblem(WriteHive(h->view), forWriting);
    if (forWriting || h->view != View::Classes || !mine.isEmpty())
        return mine;
    return registry::HiveProblem(HiveId::Machine, false);
}

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    if (this != &other) {
        // The current handle is closed before taking over the other's; the self-check keeps a
        // self-move from closing the handle it would keep.
        Reset();
        handle_ = other.Detach();
    }
    return *this;
}

HKEY* RegKey::ReleaseAndGetAddressOf()
{
    // Closes any held handle first, so an API that fills the returned address does not leak it.
    Reset();
    return &handle_;
}

HKEY RegKey::Detach()
{
    const HKEY h = handle_;
    handle_ = 0;
    return h;
}

void RegKey::Reset()
{
    // Zero means no handle. A predefined root held here is accepted by RegCloseKey, which returns
    // success for it.
    if (handle_)
        RegCloseKey(handle_);
    handle_ = 0;
}

}  // namespace plat
