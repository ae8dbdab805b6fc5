/*
 * Walks the key tree along backslash-separated paths. Find stops at the first missing subkey,
 * Create makes each missing one, and Remove detaches the last part from its parent.
 */
#include "platform/registry/Hive.h"

#include <QStringDecoder>

namespace plat::registry {

const char* const HiveHeader = "Registry Hive Text Version 1.00";

QStringList SplitPath(const QString& path)
{
    // Skipping empty parts ignores doubled, leading and trailing backslashes, so an empty path
    // names the root.
    return path.split(u'\\', Qt::SkipEmptyParts);
}

QString TextFromUtf8(QByteArrayView bytes, bool* wellFormed)
{
    // ConvertInitialBom keeps a leading byte order mark as text, and Stateless makes each call
    // decode on its own.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (wellFormed)
        *wellFormed = !decoder.hasError();
    return text;
}

const Key* Hive::Find(const QString& path) const
{
    return const_cast<Hive*>(this)->Find(path);
}

Key* Hive::Find(const QString& path)
{
    Key* k = &root;
    for (const QString& part : SplitPath(path)) {
        k = k->FindSubkey(part);
        if (!k)
            return nullptr;
    }
    return k;
}

Key& Hive::Create(const QString& path, bool* created)
{
    Key* k = &root;
    bool fresh = false;
    for (const QString& part : SplitPath(path)) {
        bool made = false;
        k = &k->Subkey(part, &made);
        // True when any level was newly made.
        fresh = fresh || made;
    }
    if (created)
        *created = fresh;
    return *k;
}

bool Hive::Remove(const QString& path)
{
    QStringList parts = SplitPath(path);
    // The root itself cannot be removed.
    if (parts.isEmpty())
        return false;
    const QString leaf = parts.takeLast();
    Key* parent = Find(parts.join(u'\\'));
    return parent && parent->RemoveSubkey(leaf);
}

}  // namespace plat::registry
