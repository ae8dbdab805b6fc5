#pragma once
// A key of a hive: its typed values, in the order they were first set, and
// its subkeys. Names compare without regard to case.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plat::registry {

struct Value {
    QString name;  // "" is the key's default value
    std::uint32_t type = 0;
    QByteArray data;
};

// Orders names without regard to case, as keys and values are told apart.
struct NameLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// Whether two names are the same key's or value's.
inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

class Key {
public:
    // Subkeys by name, in case-insensitive order. A key's name is its entry's.
    using SubkeyMap = std::map<QString, Key, NameLess>;

    Key();
    Key(const Key& other);  // copies the whole subtree
    Key& operator=(const Key& other);
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    ~Key();

    // Values in the order they were first set.
    const std::vector<Value>& Values() const { return values_; }
    const Value* FindValue(const QString& name) const;
    // A value of the same name keeps its spelling and place and takes the new type and data.
    void SetValue(Value value);
    bool RemoveValue(const QString& name);

    const SubkeyMap& Subkeys() const;
    Key* FindSubkey(const QString& name);
    const Key* FindSubkey(const QString& name) const;
    Key& Subkey(const QString& name, bool* created = nullptr);  // found or added
    bool RemoveSubkey(const QString& name);

    void Clear();  // every value and subkey

private:
    // What most keys lack: subkeys, and the index of a key with many values.
    // Kept apart so that the many leaf keys of a big hive stay small.
    struct More;

    std::optional<std::size_t> ValuePosition(const QString& name) const;
    void IndexValues();
    More& EnsureMore();

    std::vector<Value> values_;
    std::unique_ptr<More> more_;
};

struct Key::More {
    SubkeyMap subkeys;
    QHash<QString, std::size_t> valueIndex;  // by folded name, once a key holds many values
};

}  // namespace plat::registry
