/*
 * Answers the game's input queries from the wrapped source, notes the answers, and turns them into
 * events once a frame. Readings the game did not ask for are not recorded. takeEvents has to
 * follow each frame that ran, because it empties the notes for the next one.
 */
#include "app/replay/watched_input.h"

#include <algorithm>

namespace bc {
namespace {

template <class M, class K, class V>
void note(M& read, const K& key, V value) {
    // Looked up without building a string; one is made only for a new name. A later reading in the
    // same frame replaces the earlier one.
    auto it = read.find(key);
    if (it == read.end()) read.emplace(K(key), value);
    else it->second = value;
}

// Appends an event for each reading that differs from what was given, and gives it.
template <class M, class Make>
void settle(M& given, M& read, Make make) {
    for (auto& [k, v] : read) {
        auto it = given.find(k);
        // What no event has set yet counts as 0 or false, so an axis that reads 0, 1, 1, 0 over
        // four frames gives two events, 1 and 0.
        const bool same = it == given.end() ? v == typename M::mapped_type{} : it->second == v;
        if (!same) {
            make(k, v);
            given[k] = v;
        }
    }
    read.clear();
}

}  // namespace

float WatchedInput::axis(std::string_view name) const {
    const float v = input_->axis(name);
    note(axes_.read, name, v);
    return v;
}

bool WatchedInput::buttonHeld(std::string_view name) const {
    const bool v = input_->buttonHeld(name);
    note(buttons_.read, name, v);
    return v;
}

bool WatchedInput::keyHeld(int keyCode) const {
    const bool v = input_->keyHeld(keyCode);
    note(held_.read, keyCode, v);
    return v;
}

bool WatchedInput::keyDown(int keyCode) const {
    const bool v = input_->keyDown(keyCode);
    // The game may ask for the same key several times in a frame; the press is noted once.
    if (v && std::find(down_.begin(), down_.end(), keyCode) == down_.end()) down_.push_back(keyCode);
    return v;
}

void WatchedInput::takeEvents(double t, Json& events) {
    settle(axes_.given, axes_.read, [&](const std::string& k, float v) {
        events.push_back({{"t", t}, {"axis", k}, {"value", v}});
    });
    settle(buttons_.given, buttons_.read, [&](const std::string& k, bool v) {
        events.push_back({{"t", t}, {"button", k}, {"held", v}});
    });
    settle(held_.given, held_.read, [&](int k, bool v) { events.push_back({{"t", t}, {"key", k}, {"held", v}}); });
    // A press lasts its frame only, in scripted input as here.
    for (int k : down_) events.push_back({{"t", t}, {"key", k}, {"press", true}});
    down_.clear();
}

}  // namespace bc
