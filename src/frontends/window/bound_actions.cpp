/*
 * Works out the keys and controller inputs of each action, saves changes to them, and renders them
 * as help rows and markdown. The vectors run parallel to the table, entry i belonging to row i,
 * and the lookups by index depend on that. loadBindings() starts from defaultBindings() and
 * replaces single slots, and it shares bindingKey() with saveBinding() so that both use the same
 * names in the store.
 */
#include "frontends/window/bound_actions.h"

#include <SDL.h>

#include <stdexcept>

namespace bc {

std::vector<BoundAction> defaultBindings(std::span<const Binding> table) {
    std::vector<BoundAction> out;
    for (const Binding& row : table) {
        BoundAction b;
        b.keys = row.keys;
        for (int i = 0; i < 2; ++i) {
            try {
                b.pad[i] = parsePadInput(row.pad[i]);
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument("input bindings: " + std::string(row.id) + ": " + e.what());
            }
        }
        out.push_back(b);
    }
    return out;
}

// Slots count from 0 in code and from 1 in the store: slot 0 of a row with id "jump" is
// "Binding.jump.Key1" or "Binding.jump.Pad1". Changing this format would cut players off from
// their saved bindings.
std::string bindingKey(const Binding& row, bool pad, int slot) {
    return "Binding." + std::string(row.id) + (pad ? ".Pad" : ".Key") + std::to_string(slot + 1);
}

std::string keyLabel(int scancode) {
    if (scancode <= 0) return "";
    // SDL returns an empty name for a scancode it has no name for, which loadBindings() uses to
    // tell real keys from stray numbers.
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

std::vector<BoundAction> loadBindings(std::span<const Binding> table, const SettingsStore& store,
                                      std::vector<std::string>& warnings) {
    std::vector<BoundAction> out = defaultBindings(table);
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (int slot = 0; slot < 2; ++slot) {
            const std::string keyName = bindingKey(table[r], false, slot);
            if (store.hasKey(keyName)) {
                // Text under a key's name rules the entry out, whatever the number reads as. On
                // rejection the slot is left alone, so the warning can quote the default from it.
                const auto text = store.getString(keyName);
                const int code = store.getInt(keyName);
                // 0 unbinds; a real key has a name.
                if (!text && (code == 0 || (code > 0 && code < SDL_NUM_SCANCODES && !keyLabel(code).empty())))
                    out[r].keys[slot] = code;
                else
                    warnings.push_back("settings: " + keyName + " holds " + (text ? "'" + *text + "'" : std::to_string(code)) +
                                       ", no key; using " + (out[r].keys[slot] ? keyLabel(out[r].keys[slot]) : "none"));
            }
            const std::string padName = bindingKey(table[r], true, slot);
            if (store.hasKey(padName)) {
                const auto text = store.getString(padName);
                try {
                    // Sends a stored number down the same path as text that does not parse, so
                    // both end in one warning.
                    if (!text) throw std::invalid_argument("a number");
                    // "none" is how saveBinding() writes an empty slot; it turns back into the
                    // empty text here and so replaces the table's default.
                    out[r].pad[slot] = parsePadInput(*text == "none" ? "" : *text);
                } catch (const std::invalid_argument&) {
                    const std::string held = text ? "'" + *text + "'" : std::to_string(store.getInt(padName));
                    warnings.push_back("settings: " + padName + " holds " + held + ", no controller input; using " +
                                       (out[r].pad[slot].none() ? "none" : padInputText(out[r].pad[slot])));
                }
            }
        }
    }
    return out;
}

// Unbound slots are written too, as 0 and "none". Without an entry the next load would bring the
// default back.
void saveBinding(const Binding& row, const BoundAction& bound, SettingsStore& store) {
    for (int slot = 0; slot < 2; ++slot) {
        store.setInt(bindingKey(row, false, slot), bound.keys[slot]);
        const std::string pad = padInputText(bound.pad[slot]);
        store.setString(bindingKey(row, true, slot), pad.empty() ? "none" : pad);
    }
}

std::vector<std::string> conflictsOf(std::span<const Binding> table, std::span<const BoundAction> bound, std::size_t index) {
    std::vector<std::string> out;
    const BoundAction& me = bound[index];
    for (std::size_t i = 0; i < bound.size(); ++i) {
        if (i == index) continue;
        bool shared = false;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                // Slots are compared crosswise, so one action's first key clashes with another's
                // second. The tests for 0 and none() keep two empty slots from counting as shared.
                shared |= me.keys[a] != 0 && me.keys[a] == bound[i].keys[b];
                shared |= !me.pad[a].none() && me.pad[a] == bound[i].pad[b];
            }
        if (shared) out.emplace_back(table[i].label);
    }
    return out;
}

}  // namespace bc

namespace bc {

namespace {

std::string joined(const std::array<std::string, 2>& parts) {
    // With one part empty, plain concatenation gives the other without a stray comma, and "" when
    // both are.
    if (parts[0].empty() || parts[1].empty()) return parts[0] + parts[1];
    return parts[0] + ", " + parts[1];
}

std::string keysText(const BoundAction& b) { return joined({keyLabel(b.keys[0]), keyLabel(b.keys[1])}); }
std::string padText(const BoundAction& b) { return joined({padInputLabel(b.pad[0]), padInputLabel(b.pad[1])}); }

}  // namespace

std::vector<HelpRow> bindingHelpRows(std::span<const Binding> table, std::span<const BoundAction> bound) {
    std::vector<HelpRow> rows;
    // Stops at the shorter of the two spans, so a length mismatch drops rows instead of reading
    // past the end.
    for (std::size_t i = 0; i < table.size() && i < bound.size(); ++i)
        rows.push_back({std::string(table[i].label), keysText(bound[i]), padText(bound[i]), table[i].controls, ""});
    return rows;
}

std::string bindingsMarkdown(std::span<const Binding> table) {
    // Works from the defaults alone, so a player's rebindings never show up in the text.
    const std::vector<BoundAction> defaults = defaultBindings(table);
    std::string out = "| action | keys (by place on the keyboard) | game controller |\n|---|---|---|\n";
    for (std::size_t i = 0; i < table.size(); ++i)
        out += "| " + std::string(table[i].label) + " | " + keysText(defaults[i]) + " | " + padText(defaults[i]) + " |\n";
    return out;
}

}  // namespace bc
