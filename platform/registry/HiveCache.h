#pragma once
// What the hive store keeps of each hive file between calls: the version
// last read, parsed as far as something needed it, and the last write that
// failed. Reading and changing a hive both go through it, under cacheMutex.

#include "platform/files/FileStamp.h"
#include "platform/registry/Hive.h"
#include "platform/registry/HiveStore.h"
#include "platform/registry/Registry.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace plat::registry {

// The file a parsed hive came from, kept open: while it is open its inode
// cannot be given to another file, so an unchanged stamp means the same file.
class Pin {
public:
    Pin() = default;
    explicit Pin(int fd) : fd_(fd) {}
    Pin(Pin&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Pin& operator=(Pin&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Pin() { Reset(); }
    int Fd() const { return fd_; }

private:
    void Reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

struct Loaded {
    QString path;
    FileStamp stamp;
    Pin pin;
    std::shared_ptr<Hive> hive;              // the whole tree, once something needed it
    std::shared_ptr<const HiveIndex> index;  // until then, where each key is in the file
    QString problem;                         // why it reads as empty and is never written
    std::int32_t refusal = ERROR_SUCCESS;    // what an edit returns then

    bool Read() const { return hive || index; }  // whether the file has been looked at
};

struct WriteFailure {
    QString path;
    QString why;
};

// Guards every Loaded and WriteFailure of the process.
extern std::mutex cacheMutex;

int Slot(HiveId id);
// The hive's entry as last read or written. Caller holds cacheMutex.
Loaded& Cached(HiveId id);
// Until a write of the hive succeeds, the last one that failed. Caller holds cacheMutex.
WriteFailure& LastWriteFailure(HiveId id);

// Reads `length` bytes at `offset` of the pinned file; false when they cannot all be read.
bool ReadAt(int fd, qint64 offset, qint64 length, char* into, int* error);

// The hive as the file holds it now, read again only when the file changed.
// A reader of single keys is served by an index of the file; `tree` asks for
// the whole tree, which is then built from the same version of the file.
// Caller holds cacheMutex.
Loaded& Current(HiveId id, bool tree);

}  // namespace plat::registry
