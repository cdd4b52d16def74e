#pragma once
// Containers for the physics system's records, keyed by their component's address. Both are
// sorted vectors that keep their capacity, so that regrouping the records when a collider
// comes or goes does not reach the heap; neither is ever iterated in address order by
// anything the simulation depends on.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bc::detail {

// A lookup from component to record.
template <class Rec>
class RecordIndex {
public:
    void clear() { entries_.clear(); }
    // Adds without keeping the order; `seal` sorts once all are in.
    void add(const void* comp, Rec* rec) { entries_.emplace_back(comp, rec); }
    void seal() { std::sort(entries_.begin(), entries_.end(), less); }
    Rec* find(const void* comp) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{comp, nullptr}, less);
        return it != entries_.end() && it->first == comp ? it->second : nullptr;
    }
    void erase(const void* comp) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{comp, nullptr}, less);
        if (it != entries_.end() && it->first == comp) entries_.erase(it);
    }

private:
    using Entry = std::pair<const void*, Rec*>;
    static bool less(const Entry& a, const Entry& b) { return std::less<const void*>()(a.first, b.first); }
    std::vector<Entry> entries_;
};

// Records set aside while they are matched to components again; what is not claimed goes
// with `clear`.
template <class Rec>
class SpareRecords {
public:
    void take(std::vector<std::unique_ptr<Rec>>& from) {
        for (auto& r : from) {
            const void* comp = r->comp;
            recs_.emplace_back(comp, std::move(r));
        }
        from.clear();
        std::sort(recs_.begin(), recs_.end(), [](const Slot& a, const Slot& b) { return std::less<const void*>()(a.first, b.first); });
    }
    std::unique_ptr<Rec> claim(const void* comp) {
        Slot* s = locate(comp);
        return s ? std::move(s->second) : nullptr;
    }
    // The record of `comp` while nobody has claimed it.
    Rec* unclaimed(const void* comp) {
        Slot* s = locate(comp);
        return s ? s->second.get() : nullptr;
    }
    void clear() { recs_.clear(); }

private:
    using Slot = std::pair<const void*, std::unique_ptr<Rec>>;  // the key stays when claimed
    Slot* locate(const void* comp) {
        auto it = std::partition_point(recs_.begin(), recs_.end(),
                                       [&](const Slot& s) { return std::less<const void*>()(s.first, comp); });
        return it != recs_.end() && it->first == comp && it->second ? &*it : nullptr;
    }
    std::vector<Slot> recs_;
};

}  // namespace bc::detail
