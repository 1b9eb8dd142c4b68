// A fixed-size table of positions seen during one decision, with a value each.
//
// Open addressing over a power-of-two array allocated once; clear() only
// advances a stamp, so starting a new search costs nothing. When the table is
// three-quarters full it stops taking new positions: callers then simply
// recompute, so a full table never changes a result. Positions that differ
// only in the stale owner byte of an empty point have the same key.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/position.h"

namespace kv2 {

struct PositionKey {
    uint64_t w[4];
    bool operator==(const PositionKey& o) const
    {
        return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
    }
};

// The key of a position plus a small tag (for example the search level).
inline PositionKey positionKey(const Position& pos, uint8_t tag = 0)
{
    static_assert(sizeof(pos.pointCount) == 25 && sizeof(pos.pointOwner) == 25, "point arrays 0..24");
    PositionKey k;
    uint64_t count[3], owner[3];
    std::memcpy(count, pos.pointCount + 1, 24);
    std::memcpy(owner, pos.pointOwner + 1, 24);
    for (int i = 0; i < 3; ++i) {
        // A count is at most 15, so adding 0x7F sets bit 7 of a byte exactly
        // when its count is not 0 (and never carries into the next byte).
        const uint64_t occupied = (count[i] + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull;
        k.w[i] = count[i] | ((owner[i] << 7) & occupied);
    }
    k.w[3] = static_cast<uint64_t>(pos.barWhite) | static_cast<uint64_t>(pos.barBlack) << 8 |
             static_cast<uint64_t>(pos.offWhite) << 16 | static_cast<uint64_t>(pos.offBlack) << 24 |
             static_cast<uint64_t>(tag) << 32;
    return k;
}

template <int Size>
class PositionTable {
    static_assert((Size & (Size - 1)) == 0, "Size must be a power of two");

public:
    PositionTable() : entries_(new Entry[Size]()) {}

    void clear()
    {
        stored_ = 0;
        if (++stamp_ == 0) {  // after 2^32 clears: wipe once so no old stamp can match
            for (int i = 0; i < Size; ++i) entries_[i].stamp = 0;
            stamp_ = 1;
        }
    }

    // True (and the value) if the key is in the table.
    bool find(const PositionKey& key, int32_t& value) const
    {
        for (uint32_t i = slotOf(key);; i = (i + 1) & (Size - 1)) {
            const Entry& e = entries_[i];
            if (e.stamp != stamp_) return false;
            if (e.key == key) {
                value = e.value;
                return true;
            }
        }
    }

    // Adds the key; false if it was already there (its value is kept) or the table is full.
    bool insert(const PositionKey& key, int32_t value)
    {
        if (stored_ >= Size * 3 / 4) return false;
        uint32_t i = slotOf(key);
        for (; entries_[i].stamp == stamp_; i = (i + 1) & (Size - 1))
            if (entries_[i].key == key) return false;
        entries_[i] = Entry{key, value, stamp_};
        ++stored_;
        return true;
    }

    // True if the key was already there; otherwise adds it (when there is room).
    bool seenBefore(const PositionKey& key)
    {
        if (stored_ >= Size * 3 / 4) {
            int32_t ignored;
            return find(key, ignored);
        }
        uint32_t i = slotOf(key);
        for (; entries_[i].stamp == stamp_; i = (i + 1) & (Size - 1))
            if (entries_[i].key == key) return true;
        entries_[i] = Entry{key, 0, stamp_};
        ++stored_;
        return false;
    }

private:
    struct Entry {
        PositionKey key;
        int32_t value;
        uint32_t stamp;
    };

    static uint32_t slotOf(const PositionKey& k)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint64_t x : k.w) {
            h ^= x;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        return static_cast<uint32_t>(h) & (Size - 1);
    }

    std::unique_ptr<Entry[]> entries_;
    uint32_t stamp_ = 1;
    int stored_ = 0;
};

}  // namespace kv2
