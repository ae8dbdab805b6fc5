/*
 * Implements the key tree. Each key keeps its values in a vector in first-set order, and builds a
 * hash index by case-folded name once it holds 16 values. Subkeys live in a case-insensitive map
 * inside a separately allocated block that leaf keys do without. Copying and destroying walk the
 * tree with an explicit list instead of recursion, so depth costs heap rather than stack.
 * ValuePosition is the one lookup that FindValue, SetValue and RemoveValue share, and IndexValues
 * rebuilds the index whenever positions shift.
 */
#include "platform/registry/Key.h"

#include <algorithm>
#include <utility>

namespace plat::registry {

namespace {

// Below this many values a key is searched in order; from it on, by a hash.
constexpr std::size_t IndexedValues = 16;

}  // namespace

Key::Key() = default;
Key::Key(Key&& other) noexcept = default;
Key& Key::operator=(Key&& other) noexcept = default;

// Only this key's values are copied here; each copied key gets its block of subkeys and index when
// the loop reaches it.
Key::Key(const Key& other) : values_(other.values_)
{
    // Level by level from a list of keys still to fill, so that depth costs no stack.
    std::vector<std::pair<const Key*, Key*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (!from->more_)
            continue;
        to->more_ = std::make_unique<More>();
        to->more_->valueIndex = from->more_->valueIndex;
        SubkeyMap& copies = to->more_->subkeys;
        for (const auto& [name, child] : from->more_->subkeys) {
            // The source map has the same order, so each copy is placed at the end with the hint.
            // The copy takes its values now and its own subkeys when it is popped.
            Key& copy = copies.emplace_hint(copies.end(), name, Key())->second;
            copy.values_ = child.values_;
            pending.emplace_back(&child, &copy);
        }
    }
}

Key& Key::operator=(const Key& other)
{
    if (this != &other) {
        // Building the copy first leaves this key unchanged if copying throws; the move then frees
        // the old subtree through the destructor.
        Key copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Key::~Key()
{
    // The subkeys of every key below are moved out before it goes, so that
    // no destructor finds anything below it: no recursion however deep.
    if (!more_ || more_->subkeys.empty())
        return;
    // Each block popped here is destroyed at the end of its iteration, after its children's blocks
    // were moved out, so the children's destructors return at once.
    std::vector<std::unique_ptr<More>> pending;
    pending.push_back(std::move(more_));
    while (!pending.empty()) {
        std::unique_ptr<More> level = std::move(pending.back());
        pending.pop_back();
        for (auto& entry : level->subkeys)
            if (entry.second.more_)
                pending.push_back(std::move(entry.second.more_));
    }
}

Key::More& Key::EnsureMore()
{
    if (!more_)
        more_ = std::make_unique<More>();
    return *more_;
}

std::optional<std::size_t> Key::ValuePosition(const QString& n) const
{
    // Without an index, meaning fewer than 16 values, this is a linear scan with the
    // case-insensitive compare.
    if (!more_ || more_->valueIndex.isEmpty()) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (SameName(values_[i].name, n))
                return i;
        return std::nullopt;
    }
    const auto it = more_->valueIndex.constFind(n.toCaseFolded());
    return it == more_->valueIndex.cend() ? std::nullopt : std::optional<std::size_t>(*it);
}

void Key::IndexValues()
{
    if (values_.size() < IndexedValues) {
        if (more_)
            more_->valueIndex.clear();
        return;
    }
    // The index stores positions, so any change of order needs a full rebuild rather than a patch.
    auto& index = EnsureMore().valueIndex;
    index.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        index.insert(values_[i].name.toCaseFolded(), i);
}

const Value* Key::FindValue(const QString& n) const
{
    const auto at = ValuePosition(n);
    return at ? &values_[*at] : nullptr;
}

void Key::SetValue(Value value)
{
    if (const auto at = ValuePosition(value.name)) {
        values_[*at].type = value.type;
        values_[*at].data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
    // An existing index is extended in place. Otherwise IndexValues builds it when this push
    // reaches 16 values: adding the 16th value indexes all 16 at once.
    if (more_ && !more_->valueIndex.isEmpty())
        more_->valueIndex.insert(values_.back().name.toCaseFolded(), values_.size() - 1);
    else
        IndexValues();
}

bool Key::RemoveValue(const QString& n)
{
    const auto at = ValuePosition(n);
    if (!at)
        return false;
    // Erasing shifts every later position down by one, so the index is rebuilt, or dropped when
    // fewer than 16 values remain.
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(*at));
    IndexValues();
    return true;
}

const Key::SubkeyMap& Key::Subkeys() const
{
    // Keys without a block share this empty map, so callers can iterate without a null check.
    static const SubkeyMap none;
    return more_ ? more_->subkeys : none;
}

Key* Key::FindSubkey(const QString& n)
{
    if (!more_)
        return nullptr;
    const auto it = more_->subkeys.find(n);
    return it == more_->subkeys.end() ? nullptr : &it->second;
}

const Key* Key::FindSubkey(const QString& n) const
{
    return const_cast<Key*>(this)->FindSubkey(n);
}

Key& Key::Subkey(const QString& n, bool* created)
{
    SubkeyMap& subkeys = EnsureMore().subkeys;
    // A file lists sibling keys in order, so a new one usually goes last.
    auto at = subkeys.end();
    // When the map is empty or the new name sorts after the last one, it goes at the end without a
    // search. Otherwise, with subkeys {a, c}, adding B finds c by lower_bound; that is not the
    // same name, so B is inserted before it.
    if (!subkeys.empty() && !NameLess{}(subkeys.rbegin()->first, n)) {
        at = subkeys.lower_bound(n);
        if (at != subkeys.end() && SameName(at->first, n)) {
            if (created)
                *created = false;
            return at->second;
        }
    }
    if (created)
        *created = true;
    return subkeys.emplace_hint(at, n, Key())->second;
}

bool Key::RemoveSubkey(const QString& n)
{
    // Erasing by name ignores case through the map's comparator; a key without a block has no
    // subkeys to remove.
    return more_ && more_->subkeys.erase(n) > 0;
}

void Key::Clear()
{
    values_.clear();
    // Dropping the block frees every subkey; each subkey's own destructor flattens the levels
    // below it.
    more_.reset();
}

}  // namespace plat::registry
